// Win32 helpers shared by the forms' windows.
#include "dialogs/ControlsWin32.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "base/UnicodeWin32.h"
#include "platform/SystemErrorWin32.h"

namespace kordava {
namespace {

constexpr int kTwipsPerInch = 1440;

// Font heights in hundredths of a point, as the forms give them.
constexpr int kStandardPoints100 = 800;
constexpr int kBoldPoints100 = 975;

}  // namespace

int TwipsToPixels(int twips, UINT dpi) {
  return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch);
}

RECT PlaceToPixels(const Place& place, UINT dpi, POINT origin) {
  const int left = origin.x + place.left;
  const int top = origin.y + place.top;
  return RECT{TwipsToPixels(left, dpi), TwipsToPixels(top, dpi),
              TwipsToPixels(left + place.width, dpi), TwipsToPixels(top + place.height, dpi)};
}

UINT WindowDpi(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  RECT rect{0, 0, clientWidth, clientHeight};
  if (!AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi))
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HWND CreateChild(HWND parent, int id, const wchar_t* windowClass, std::string_view text,
                 DWORD style, DWORD exStyle, const RECT& pixels) {
  HWND child = CreateWindowExW(
      exStyle, windowClass, Widen(text).c_str(), style | WS_CHILD, pixels.left, pixels.top,
      pixels.right - pixels.left, pixels.bottom - pixels.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (!child)
    throw SystemErrorWin32("Ovládací prvek " + std::to_string(id) + " nelze vytvořit",
                           "CreateWindowExW");
  return child;
}

void SetControlText(HWND control, std::string_view text) {
  const std::wstring wanted = Widen(text);
  std::wstring current(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  current.resize(static_cast<size_t>(
      GetWindowTextW(control, current.data(), static_cast<int>(current.size()))));
  if (current != wanted) SetWindowTextW(control, wanted.c_str());
}

FontHandle CreateFormFont(FontKind kind, UINT dpi) {
  const bool bold = kind == FontKind::Bold;
  LOGFONTW font{};
  font.lfHeight = -MulDiv(bold ? kBoldPoints100 : kStandardPoints100, static_cast<int>(dpi), 7200);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  // Czech letters whatever the system's code page: where the face lacks them in that code page,
  // the system substitutes one that has them rather than draw bars.
  font.lfCharSet = EASTEUROPE_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  // "MS Sans Serif" is a bitmap font drawn at its own sizes for 96 DPI; at any other DPI its
  // scalable successor keeps the text in proportion with the controls.
  wcscpy_s(font.lfFaceName,
           dpi == USER_DEFAULT_SCREEN_DPI ? L"MS Sans Serif" : L"Microsoft Sans Serif");
  HFONT handle = CreateFontIndirectW(&font);
  if (!handle) throw SystemErrorWin32("Písmo oken nelze vytvořit", "CreateFontIndirectW");
  return FontHandle(handle);
}

COLORREF ToColorRef(Color color) {
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color & 0x00FFFFFF);
}

HBRUSH LabelBackground(HDC dc, HWND parent, Color fore, bool opaque, Color back) {
  SetTextColor(dc, ToColorRef(fore));
  if (opaque) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ToColorRef(back));
    if (IsSystemColor(back)) return GetSysColorBrush(static_cast<int>(back & 0xFF));
    SetDCBrushColor(dc, ToColorRef(back));
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  }
  // The label sits on its parent's plain surface: painting with the parent's own background
  // brush shows that surface, and a changed text leaves no trace of the old one.
  SetBkMode(dc, TRANSPARENT);
  const auto classBrush = static_cast<INT_PTR>(GetClassLongPtrW(parent, GCLP_HBRBACKGROUND));
  if (classBrush > 0 && classBrush <= COLOR_MENUBAR + 1)  // a system colour index + 1
    return GetSysColorBrush(static_cast<int>(classBrush - 1));
  if (classBrush) return reinterpret_cast<HBRUSH>(classBrush);
  return GetSysColorBrush(COLOR_BTNFACE);
}

ToolTips::~ToolTips() {
  if (tips_) DestroyWindow(tips_);
}

void ToolTips::Create(HWND owner) {
  owner_ = owner;
  tips_ = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
  if (!tips_) throw SystemErrorWin32("Okno nápovědy nelze vytvořit", "CreateWindowExW");
}

void ToolTips::Add(HWND control, std::string_view text) {
  if (!tips_ || text.empty()) return;
  std::wstring wide = Widen(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = wide.data();  // copied by the tooltip window
  SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HCURSOR ArrowQuestionCursor() {
  return LoadCursorW(nullptr, IDC_HELP);
}

bool SetCursorOver(HWND control, WPARAM wParam, LPARAM lParam, HCURSOR cursor) {
  if (reinterpret_cast<HWND>(wParam) != control || LOWORD(lParam) != HTCLIENT || !cursor)
    return false;
  SetCursor(cursor);
  return true;
}

bool ApplyScroll(ScrollBar& bar, WPARAM wParam) {
  // The 16-bit thumb position carries every track: a range of 16-bit values spans at most 65535.
  const std::int16_t thumb = bar.ValueAtTrack(HIWORD(wParam));
  switch (LOWORD(wParam)) {
    case SB_LINELEFT:
      bar.SetValue(bar.Stepped(-bar.smallChange));
      return true;
    case SB_LINERIGHT:
      bar.SetValue(bar.Stepped(bar.smallChange));
      return true;
    case SB_PAGELEFT:
      bar.SetValue(bar.Stepped(-bar.largeChange));
      return true;
    case SB_PAGERIGHT:
      bar.SetValue(bar.Stepped(bar.largeChange));
      return true;
    case SB_LEFT:
      bar.SetValue(bar.ValueAtTrack(0));
      return true;
    case SB_RIGHT:
      bar.SetValue(bar.ValueAtTrack(bar.TrackLength()));
      return true;
    case SB_THUMBTRACK:
      bar.Drag(thumb);
      return true;
    case SB_THUMBPOSITION:
      bar.EndDrag(thumb);
      return true;
  }
  return false;
}

}  // namespace kordava
