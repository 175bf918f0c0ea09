// Win32 helpers shared by the windows of the forms: twips to pixels at the monitor's DPI, child
// controls with ids, the forms' fonts and colours, tooltips, label backgrounds, the
// arrow-with-question-mark cursor, and scroll notifications onto the portable scroll bar.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "dialogs/ControlState.h"

namespace kordava {

// 1440 twips an inch: 15 twips a pixel at 96 DPI. Rounds to the nearest pixel.
int TwipsToPixels(int twips, UINT dpi);
// `place` (twips, inside a container whose top-left corner lies at `origin` twips in the window's
// client area) as a client rectangle in pixels. Each edge is rounded on its own, so controls that
// meet in twips also meet in pixels.
RECT PlaceToPixels(const Place& place, UINT dpi, POINT origin = {0, 0});
// The DPI of the monitor that shows `window` (96 when the system cannot say).
UINT WindowDpi(HWND window);
// The outer size of a window whose client area is `clientWidth` x `clientHeight` pixels.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// Creates a child window of `parent` (WS_CHILD is added to `style`) with control id `id`, its
// window text and its place in client pixels. Throws std::runtime_error when Windows refuses.
HWND CreateChild(HWND parent, int id, const wchar_t* windowClass, std::string_view text,
                 DWORD style, DWORD exStyle, const RECT& pixels);
// The window text of `control` (UTF-8), set only when it differs, so an unchanged label neither
// flickers nor raises EN_CHANGE.
void SetControlText(HWND control, std::string_view text);

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
// FontKind::Standard: "MS Sans Serif" 8 pt; FontKind::Bold: "MS Sans Serif" 9.75 pt bold; both in
// the Central European character set (238). Sized for `dpi`, at which a DPI other than 96 takes
// the scalable "Microsoft Sans Serif"; throws std::runtime_error on failure.
FontHandle CreateFormFont(FontKind kind, UINT dpi);

// A form colour as a COLORREF, system colours resolved now.
COLORREF ToColorRef(Color color);

// Background of a label for WM_CTLCOLORSTATIC: with `opaque` the label's own `back` colour,
// otherwise the parent's background shows through (its class brush, the dialog face by default).
// Sets the text colour and mode on `dc`; the brush returned is not to be deleted.
HBRUSH LabelBackground(HDC dc, HWND parent, Color fore, bool opaque, Color back);

// One tooltip window serving the controls of one top-level window. Controls that should show a
// tooltip must receive mouse messages (a STATIC needs SS_NOTIFY).
class ToolTips {
 public:
  ToolTips() = default;
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;
  ~ToolTips();

  // Throws std::runtime_error when the tooltip window cannot be made.
  void Create(HWND owner);
  // Shows `text` over `control` from now on; an empty text adds nothing.
  void Add(HWND control, std::string_view text);

 private:
  HWND tips_ = nullptr;
  HWND owner_ = nullptr;
};

// The system's arrow with a question mark (IDC_HELP).
HCURSOR ArrowQuestionCursor();
// For the parent's WM_SETCURSOR: when the pointer stands over the client area of `control`, sets
// `cursor` and returns true (the window procedure then returns TRUE).
bool SetCursorOver(HWND control, WPARAM wParam, LPARAM lParam, HCURSOR cursor);

// Moves `bar` as the notification code and thumb position of a WM_HSCROLL / WM_VSCROLL `wParam`
// ask: arrows and track clicks step it, Home and End go to the ends, a thumb drag follows with
// Drag and ends with EndDrag. Returns false for a code that moves nothing (SB_ENDSCROLL).
bool ApplyScroll(ScrollBar& bar, WPARAM wParam);

}  // namespace kordava
