// The settings dialog's window: builds the child windows from Form2's state, routes their
// messages to Form2's handlers and pushes the state back after each handler.
#include "dialogs/settings/Form2Win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "base/UnicodeWin32.h"
#include "dialogs/ControlsWin32.h"
#include "dialogs/settings/Form2Ids.h"
#include "platform/HostWin32.h"
#include "platform/SystemErrorWin32.h"
#include "resource.h"

namespace kordava {

using namespace form2;

namespace {

// A fixed tool window with a close box only: no task-bar button, no minimise, maximise or sizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// Labels take the pointer (for their clicks, moves and tooltips) but never the focus.
constexpr DWORD kLabelStyle = SS_NOTIFY | SS_NOPREFIX | WS_CLIPSIBLINGS;

// How often the dialog looks whether the window that owns it is still there.
constexpr UINT_PTR kOwnerCheckTimer = 1;
constexpr UINT kOwnerCheckMilliseconds = 500;

// The height of the etched lines, in pixels at 96 DPI.
constexpr int kLineHeight = 2;

DWORD AlignmentStyle(const Label& label) {
  switch (label.alignment) {
    case Alignment::Center:
      return SS_CENTER;
    case Alignment::Right:
      return SS_RIGHT;
    case Alignment::Left:
      break;
  }
  return label.autoSize ? SS_LEFTNOWORDWRAP : SS_LEFT;
}

int IconOf(int picture) {
  switch (picture) {
    case kPicturePoints:
      return IDI_FORM2_POINTS;
    case kPictureWire:
      return IDI_FORM2_WIRE;
    case kPictureSolid:
      return IDI_FORM2_SOLID;
    case kPictureBackHidden:
      return IDI_FORM2_BACK_HIDDEN;
    case kPictureBackShown:
      return IDI_FORM2_BACK_SHOWN;
  }
  return 0;
}

// One callable from several lambdas, for std::visit over a control's kind.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The control behind a state; a line is none.
const Control* ControlOf(const std::variant<Label*, ScrollBar*, CheckBox*, TextBox*, Image*, Shape*,
                                            Frame*, const Line*>& state) {
  return std::visit(Overloaded{[](const Line*) -> const Control* { return nullptr; },
                               [](const Control* control) { return control; }},
                    state);
}

bool operator!=(const RECT& a, const RECT& b) {
  return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

}  // namespace

void Form2Win32::Create(HINSTANCE instance, HWND owner) {
  instance_ = instance;

  RegisterWindowClass(instance, {.name = form2::kClassName,
                                 .procedure = ObjectWindowProc<Form2Win32>,
                                 .background = ClassBackground::ButtonFace,
                                 .icon = IDI_KORDAVA});

  // Made at the system's default place; its size follows once the monitor's DPI is known.
  hwnd_ = CreateWindowExW(kExStyle, form2::kClassName, Widen(Form2::kCaption).c_str(), kStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner, nullptr, instance, this);
  if (!hwnd_) throw SystemErrorWin32("Okno nastavení nelze vytvořit", "CreateWindowExW");
  SetPropW(hwnd_, kDialogNavigationProp, reinterpret_cast<HANDLE>(1));

  for (int picture = kPicturePoints; picture <= kPictureBackShown; ++picture)
    pictures_[picture] = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IconOf(picture)), IMAGE_ICON, 24, 24, 0));

  toolTips_.Create(hwnd_);
  DescribeControls();
  CreateControls();
  ApplyDpi(WindowDpi(hwnd_));
  owner_ = owner;
  if (owner_) SetTimer(hwnd_, kOwnerCheckTimer, kOwnerCheckMilliseconds, nullptr);
}

void Form2Win32::LoadAndShow() {
  form_.Form_Load();
  Refresh();
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  if (Item* first = Find(IDC_HScroll1)) SetFocus(first->hwnd);
}

void Form2Win32::DescribeControls() {
  Form2& f = form_;
  auto add = [&](int id, State state, const Control* container = nullptr,
                 void(Form2::*click)() = nullptr, void(Form2::*mouseMove)() = nullptr) {
    items_.push_back(Item{id, state, container, click, mouseMove, nullptr, {}});
  };
  // Creation order is the tab order of the bars, check boxes and text boxes, and puts the frames
  // beneath everything they hold.
  add(IDC_Label3, &f.Label3, nullptr, &Form2::Label3_Click);
  add(IDC_Label4, &f.Label4, &f.Frame1, &Form2::Label4_Click);
  add(IDC_HScroll1, &f.HScroll1, &f.Frame1);
  add(IDC_Label5, &f.Label5, &f.Frame1);
  add(IDC_Label6, &f.Label6, &f.Frame1, &Form2::Label6_Click);
  add(IDC_HScroll2, &f.HScroll2, &f.Frame1);
  add(IDC_Label7, &f.Label7, &f.Frame1);
  add(IDC_Label8, &f.Label8, &f.Frame1, &Form2::Label8_Click);
  add(IDC_HScroll3, &f.HScroll3, &f.Frame1);
  add(IDC_Label9, &f.Label9, &f.Frame1);
  add(IDC_Check1, &f.Check1, nullptr, &Form2::Check1_Click);
  add(IDC_Check2, &f.Check2, nullptr, &Form2::Check2_Click);
  add(IDC_Image4, &f.Image4, nullptr, &Form2::Image4_Click);
  add(IDC_Image5, &f.Image5);
  add(IDC_Image6, &f.Image6);
  add(IDC_Shape1, &f.Shape1, &f.Frame2);
  add(IDC_Image1, &f.Image1, &f.Frame2, &Form2::Image1_Click);
  add(IDC_Image2, &f.Image2, &f.Frame2, &Form2::Image2_Click);
  add(IDC_Image3, &f.Image3, &f.Frame2, &Form2::Image3_Click);
  add(IDC_Label10, &f.Label10, nullptr, &Form2::Label10_Click, &Form2::Label10_MouseMove);
  add(IDC_Label12, &f.Label12, nullptr, &Form2::Label12_Click, &Form2::Label12_MouseMove);
  add(IDC_Text1, &f.Text1);
  add(IDC_Label11, &f.Label11, nullptr, &Form2::Label11_Click, &Form2::Label11_MouseMove);
  add(IDC_Label20, &f.Label20);
  add(IDC_Text2, &f.Text2);
  add(IDC_Label13, &f.Label13);
  add(IDC_Line1, &f.Line1);
  add(IDC_Line2, &f.Line2);
  add(IDC_Label15, &f.Label15, nullptr, &Form2::Label15_Click);
  add(IDC_HScroll4, &f.HScroll4);
  add(IDC_Label14, &f.Label14);
  add(IDC_Label16, &f.Label16, nullptr, &Form2::Label16_Click);
  add(IDC_HScroll5, &f.HScroll5);
  add(IDC_Label17, &f.Label17);
  add(IDC_Label18, &f.Label18, nullptr, &Form2::Label18_Click);
  add(IDC_HScroll6, &f.HScroll6);
  add(IDC_Label19, &f.Label19);
  add(IDC_Label2, &f.Label2, nullptr, &Form2::Label2_Click, &Form2::Label2_MouseMove);
  add(IDC_Label1, &f.Label1, nullptr, &Form2::Label1_Click, &Form2::Label1_MouseMove);
  add(IDC_Frame2, &f.Frame2);
  add(IDC_Frame1, &f.Frame1);
}

void Form2Win32::CreateControls() {
  const RECT nowhere{0, 0, 1, 1};  // placed by the first refresh
  for (Item& item : items_) {
    const wchar_t* windowClass = WC_STATICW;
    DWORD style = WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    std::string text;
    std::visit(Overloaded{
                   [&](const Label* label) {
                     style |= kLabelStyle | AlignmentStyle(*label);
                     text = label->text;
                   },
                   [&](const ScrollBar*) {
                     windowClass = WC_SCROLLBARW;
                     style |= SBS_HORZ | WS_TABSTOP;
                   },
                   [&](const CheckBox* check) {
                     // Not an automatic check box: a click goes to the form, which sets the state.
                     windowClass = WC_BUTTONW;
                     style |= BS_CHECKBOX | WS_TABSTOP;
                     text = check->text;
                   },
                   [&](const TextBox* box) {
                     windowClass = WC_EDITW;
                     style |= ES_AUTOHSCROLL | WS_TABSTOP | (box->readOnly ? ES_READONLY : 0);
                     exStyle = WS_EX_CLIENTEDGE;
                   },
                   [&](const Image*) { style |= SS_OWNERDRAW | SS_NOTIFY; },
                   // Only its outline belongs to the window (a region, set with its size), so the
                   // picture inside stays visible and clickable.
                   [&](const Shape*) {},
                   [&](const Frame* frame) {
                     if (frame->bordered) {
                       windowClass = WC_BUTTONW;
                       style |= BS_GROUPBOX;
                       text = frame->text;
                     }
                   },
                   [&](const Line*) { style |= SS_ETCHEDHORZ; },
               },
               item.state);
    item.hwnd = CreateChild(hwnd_, item.id, windowClass, text, style, exStyle, nowhere);
    item.shown.text = text;
    if (item.mouseMove)
      SetWindowSubclass(item.hwnd, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
    const bool takesToolTip = std::holds_alternative<Label*>(item.state) ||
                              std::holds_alternative<Image*>(item.state) ||
                              std::holds_alternative<CheckBox*>(item.state) ||
                              std::holds_alternative<TextBox*>(item.state);
    if (takesToolTip) toolTips_.Add(item.hwnd, ControlOf(item.state)->toolTip);
    if (const auto* bar = std::get_if<ScrollBar*>(&item.state)) {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_PAGE;
      info.nMin = 0;
      info.nMax = (*bar)->TrackLength();
      SetScrollInfo(item.hwnd, SB_CTL, &info, FALSE);
    }
  }
  // The marker lies over the pictures it surrounds.
  if (Item* shape = Find(IDC_Shape1))
    SetWindowPos(shape->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form2Win32::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  standardFont_ = CreateFormFont(FontKind::Standard, dpi);
  boldFont_ = CreateFormFont(FontKind::Bold, dpi);
  for (Item& item : items_) {
    SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(item)), FALSE);
    item.shown.rect = RECT{-1, -1, -1, -1};
    item.shown.measured.clear();  // measured again in the new font
  }
  const SIZE size =
      WindowSizeForClient(TwipsToPixels(Form2::kClientWidth, dpi),
                          TwipsToPixels(Form2::kClientHeight, dpi), kStyle, kExStyle, dpi);
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refresh();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT Form2Win32::FontOf(const Item& item) const {
  const FontKind kind = std::visit(Overloaded{[](const Label* label) { return label->font; },
                                              [](const CheckBox* check) { return check->font; },
                                              [](const TextBox* box) { return box->font; },
                                              [](const auto*) { return FontKind::Standard; }},
                                   item.state);
  return kind == FontKind::Bold ? boldFont_.get() : standardFont_.get();
}

RECT Form2Win32::PixelsOf(Item& item) {
  if (const auto* line = std::get_if<const Line*>(&item.state)) {
    const int top = TwipsToPixels((*line)->y1, dpi_);
    return RECT{TwipsToPixels((*line)->x1, dpi_), top, TwipsToPixels((*line)->x2, dpi_),
                top + MulDiv(kLineHeight, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI)};
  }
  POINT origin{0, 0};
  if (item.container) origin = {item.container->place.left, item.container->place.top};
  RECT rect = PlaceToPixels(ControlOf(item.state)->place, dpi_, origin);
  if (const auto* label = std::get_if<Label*>(&item.state)) FitToText(item, **label, rect);
  return rect;
}

SIZE Form2Win32::TextSize(Item& item, const Label& label) {
  // Measured only when the text or the font changed.
  Shown& shown = item.shown;
  if (shown.measured != label.text || shown.measuredSize.cy == 0) {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, FontOf(item));
    RECT text{0, 0, 0, 0};
    const std::wstring wide = Widen(label.text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    shown.measured = label.text;
    shown.measuredSize = {text.right + 1, text.bottom};
  }
  return shown.measuredSize;
}

void Form2Win32::FitToText(Item& item, const Label& label, RECT& rect) {
  // Where the system lacks the dialog's font in Central European letters it substitutes another,
  // which may be wider than the one the dialog was laid out in: a label then grows to its text
  // rather than cut it. An auto-sized label takes its text's size in any case.
  const SIZE text = TextSize(item, label);
  const int width = rect.right - rect.left;
  const int grow = label.autoSize ? text.cx - width : std::max(0, int{text.cx} - width);
  switch (label.alignment) {
    case Alignment::Left:
      rect.right += grow;
      break;
    case Alignment::Right:
      // Keeps its right edge, so a longer text grows into the free space on its left.
      rect.left -= grow;
      break;
    case Alignment::Center:
      rect.left -= grow / 2;
      rect.right += grow - grow / 2;
      break;
  }
  if (label.autoSize) rect.bottom = rect.top + text.cy;
  // Nor does a label run past the dialog's right edge: it moves left instead.
  const int overflow = rect.right - TwipsToPixels(Form2::kClientWidth, dpi_);
  if (overflow > 0) OffsetRect(&rect, -std::min<int>(overflow, rect.left), 0);
}

void Form2Win32::Refresh() {
  for (Item& item : items_) RefreshItem(item);
}

void Form2Win32::RefreshItem(Item& item) {
  Shown& shown = item.shown;
  const RECT rect = PixelsOf(item);
  if (rect != shown.rect) {
    SetWindowPos(item.hwnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (std::holds_alternative<Shape*>(item.state)) {
      const int w = rect.right - rect.left, h = rect.bottom - rect.top;
      const int edge = std::max(1, MulDiv(1, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI));
      HRGN ring = CreateRectRgn(0, 0, w, h);
      HRGN inside = CreateRectRgn(edge, edge, w - edge, h - edge);
      CombineRgn(ring, ring, inside, RGN_DIFF);
      DeleteObject(inside);
      SetWindowRgn(item.hwnd, ring, TRUE);  // the window owns the region from here on
    }
    shown.rect = rect;
  }
  const Control* state = ControlOf(item.state);
  if (!state) {  // a line: placed and shown, nothing else
    if (!shown.visible) ShowWindow(item.hwnd, SW_SHOWNA);
    shown.visible = true;
    return;
  }

  std::string text = shown.text;
  Color fore = shown.fore, back = shown.back;
  int picture = shown.picture;
  std::visit(Overloaded{
                 [&](const Label* label) {
                   text = label->text;
                   fore = label->foreColor;
                   back = label->backColor;
                 },
                 [&](const TextBox* box) {
                   text = box->text;
                   fore = box->foreColor;
                   back = box->backColor;
                 },
                 [&](const CheckBox* check) {
                   text = check->text;
                   const int checked = check->checked ? BST_CHECKED : BST_UNCHECKED;
                   if (checked != shown.checked) Button_SetCheck(item.hwnd, checked);
                   shown.checked = checked;
                 },
                 [&](const ScrollBar* bar) {
                   const int track = bar->TrackOf(bar->value());
                   if (track != shown.track) {
                     SCROLLINFO info{};
                     info.cbSize = sizeof info;
                     info.fMask = SIF_POS;
                     info.nPos = track;
                     SetScrollInfo(item.hwnd, SB_CTL, &info, TRUE);
                   }
                   shown.track = track;
                 },
                 [&](const Image* image) { picture = image->picture; },
                 [&](const Shape* shape) { fore = shape->borderColor; },
                 [&](const auto*) {},
             },
             item.state);
  if (text != shown.text) {
    SetControlText(item.hwnd, text);
    shown.text = text;
  }
  if (fore != shown.fore || back != shown.back || picture != shown.picture)
    InvalidateRect(item.hwnd, nullptr, TRUE);
  shown.fore = fore;
  shown.back = back;
  shown.picture = picture;
  if (state->enabled != shown.enabled) EnableWindow(item.hwnd, state->enabled);
  shown.enabled = state->enabled;
  if (state->visible != shown.visible) ShowWindow(item.hwnd, state->visible ? SW_SHOWNA : SW_HIDE);
  shown.visible = state->visible;
}

Form2Win32::Item* Form2Win32::Find(HWND child) {
  for (Item& item : items_)
    if (item.hwnd == child) return &item;
  return nullptr;
}

Form2Win32::Item* Form2Win32::Find(int id) {
  for (Item& item : items_)
    if (item.id == id) return &item;
  return nullptr;
}

void Form2Win32::Run(void (Form2::*handler)()) {
  (form_.*handler)();
  Refresh();
}

void Form2Win32::OnCommand(int id, int code, HWND child) {
  // IDOK / IDCANCEL from Enter and Escape come without a control: the dialog has no buttons.
  if (!child) return;
  // STN_CLICKED and BN_CLICKED are the same code: a click on a label, picture or check box.
  if (Item* item = Find(id); item && item->click && code == BN_CLICKED) Run(item->click);
}

LRESULT Form2Win32::OnControlColour(HDC dc, HWND child) {
  const Item* item = Find(child);
  auto background = [&](Color fore, bool opaque, Color back) {
    return reinterpret_cast<LRESULT>(LabelBackground(dc, hwnd_, fore, opaque, back));
  };
  if (!item) return background(kButtonTextColor, false, 0);
  return std::visit(
      Overloaded{
          [&](const Label* label) {
            return background(label->foreColor, label->opaque, label->backColor);
          },
          [&](const TextBox* box) { return background(box->foreColor, true, box->backColor); },
          [&](const Shape* shape) {
            return background(shape->borderColor, true, shape->borderColor);
          },
          [&](const auto*) { return background(kButtonTextColor, false, 0); },
      },
      item->state);
}

void Form2Win32::OnDrawItem(const DRAWITEMSTRUCT& draw) {
  const Item* item = Find(draw.hwndItem);
  const auto* image = item ? std::get_if<Image*>(&item->state) : nullptr;
  if (!image) return;
  FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const int picture = (*image)->picture;
  if (picture >= kPicturePoints && picture <= kPictureBackShown && pictures_[picture]) {
    // 24 x 24 at 96 DPI; scaled with the dialog at other DPIs.
    const int size = MulDiv(24, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    DrawIconEx(draw.hDC, draw.rcItem.left, draw.rcItem.top, pictures_[picture], size, size, 0,
               nullptr, DI_NORMAL);
  }
}

LRESULT CALLBACK Form2Win32::ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR subclass, DWORD_PTR data) {
  auto* self = reinterpret_cast<Form2Win32*>(data);
  if (message == WM_MOUSEMOVE) {
    Guarded([&] {
      if (Item* item = self->Find(hwnd); item && item->mouseMove) self->Run(item->mouseMove);
    });
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, ChildProc, subclass);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Form2Win32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      if (Item* item = Find(reinterpret_cast<HWND>(lParam))) {
        if (auto* bar = std::get_if<ScrollBar*>(&item->state); bar && ApplyScroll(**bar, wParam))
          Refresh();
      }
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MOUSEMOVE: {
      // Only the dialog's own surface, outside every control (frames included), restores the
      // hover colours.
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (ChildWindowFromPointEx(hwnd_, point, CWP_SKIPINVISIBLE) == hwnd_)
        Run(&Form2::Form_MouseMove);
      return 0;
    }
    case WM_SETCURSOR:
      if (Item* about = Find(IDC_Label3);
          about && form_.Label3.pointer == Pointer::ArrowQuestion &&
          SetCursorOver(about->hwnd, wParam, lParam, ArrowQuestionCursor()))
        return TRUE;
      break;
    case WM_DPICHANGED: {
      // Moved to a monitor with another DPI: the same layout at the new scale, where Windows
      // suggests.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyDpi(HIWORD(wParam));
      return 0;
    }
    case WM_CLOSE:
      Run(&Form2::Form_Unload);
      return 0;
    case WM_TIMER:
      // The owner is another program's window, which closes without destroying the dialog.
      if (wParam == kOwnerCheckTimer && owner_ && !IsWindow(owner_)) Disown();
      return 0;
    case WM_DESTROY:
      // Every way out of the dialog ends the process before its window goes, so only something
      // outside destroys it; the process then ends with it.
      Run(&Form2::WindowDestroyed);
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Form2Win32::Disown() {
  // The dialog stays open, with whatever the user has changed, as one started without an owner.
  KillTimer(hwnd_, kOwnerCheckTimer);
  owner_ = nullptr;
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, 0);
}

void ShowSettingsDialog(HINSTANCE instance, Host& host, PolygonCounter& counter, HWND owner) {
  if (OpenView<Form2Win32>()) return;  // one dialog a process
  auto dialog = std::make_unique<Form2Win32>(host, counter);
  dialog->Create(instance, owner);
  auto& view = TheView<Form2Win32>();
  view = std::move(dialog);
  view->LoadAndShow();
}

}  // namespace kordava
