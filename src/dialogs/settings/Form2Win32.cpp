// The settings dialog's window: builds the child windows from Form2's state, routes their
// messages to Form2's handlers and pushes the state back after each handler.
#include "dialogs/settings/Form2Win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "dialogs/ControlsWin32.h"
#include "dialogs/settings/Form2Ids.h"
#include "platform/win32/HostWin32.h"
#include "base/win32/Unicode.h"
#include "resource.h"

namespace kordava {
namespace {

// A fixed tool window with a close box only: no task-bar button, no minimise, maximise or sizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// Labels take the pointer (for their clicks, moves and tooltips) but never the focus.
constexpr DWORD kLabelStyle = SS_NOTIFY | SS_NOPREFIX | WS_CLIPSIBLINGS;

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

bool operator!=(const RECT& a, const RECT& b) {
  return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

}  // namespace

void Form2Win32::Create(HINSTANCE instance, Form2& form) {
  instance_ = instance;
  form_ = &form;

  RegisterWindowClass(instance, {.name = kForm2Class,
                                 .procedure = ObjectWindowProc<Form2Win32>,
                                 .background = ClassBackground::ButtonFace,
                                 .icon = IDI_KORDAVA});

  // Made at the system's default place; its size follows once the monitor's DPI is known.
  hwnd_ = CreateWindowExW(kExStyle, kForm2Class, Widen(Form2::kCaption).c_str(), kStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  if (!hwnd_) throw std::runtime_error("CreateWindowExW failed (Form2)");
  SetPropW(hwnd_, kDialogNavigationProp, reinterpret_cast<HANDLE>(1));

  for (int picture = kPicturePoints; picture <= kPictureBackShown; ++picture)
    pictures_[picture] = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IconOf(picture)), IMAGE_ICON, 24, 24, 0));

  toolTips_.Create(hwnd_);
  DescribeControls();
  CreateControls();
  ApplyDpi(WindowDpi(hwnd_));
}

void Form2Win32::Show() {
  Refresh();
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  if (Item* first = Find(IDC_HScroll1)) SetFocus(first->hwnd);
}

void Form2Win32::DescribeControls() {
  Form2& f = *form_;
  auto add = [&](int id, Kind kind, Control& state, const Control* container = nullptr,
                 void(Form2::*click)() = nullptr, void(Form2::*mouseMove)() = nullptr) {
    items_.push_back(Item{id, kind, &state, container, click, mouseMove, nullptr, nullptr, {}});
  };
  auto line = [&](int id, const Line& line) {
    items_.push_back(Item{id, Kind::Line, nullptr, nullptr, nullptr, nullptr, &line, nullptr, {}});
  };
  // Creation order is the tab order of the bars, check boxes and text boxes, and puts the frames
  // beneath everything they hold.
  add(IDC_Label3, Kind::Label, f.Label3, nullptr, &Form2::Label3_Click);
  add(IDC_Label4, Kind::Label, f.Label4, &f.Frame1, &Form2::Label4_Click);
  add(IDC_HScroll1, Kind::ScrollBar, f.HScroll1, &f.Frame1);
  add(IDC_Label5, Kind::Label, f.Label5, &f.Frame1);
  add(IDC_Label6, Kind::Label, f.Label6, &f.Frame1, &Form2::Label6_Click);
  add(IDC_HScroll2, Kind::ScrollBar, f.HScroll2, &f.Frame1);
  add(IDC_Label7, Kind::Label, f.Label7, &f.Frame1);
  add(IDC_Label8, Kind::Label, f.Label8, &f.Frame1, &Form2::Label8_Click);
  add(IDC_HScroll3, Kind::ScrollBar, f.HScroll3, &f.Frame1);
  add(IDC_Label9, Kind::Label, f.Label9, &f.Frame1);
  add(IDC_Check1, Kind::CheckBox, f.Check1);
  add(IDC_Check2, Kind::CheckBox, f.Check2);
  add(IDC_Image4, Kind::Image, f.Image4, nullptr, &Form2::Image4_Click);
  add(IDC_Image5, Kind::Image, f.Image5);
  add(IDC_Image6, Kind::Image, f.Image6);
  add(IDC_Shape1, Kind::Shape, f.Shape1, &f.Frame2);
  add(IDC_Image1, Kind::Image, f.Image1, &f.Frame2, &Form2::Image1_Click);
  add(IDC_Image2, Kind::Image, f.Image2, &f.Frame2, &Form2::Image2_Click);
  add(IDC_Image3, Kind::Image, f.Image3, &f.Frame2, &Form2::Image3_Click);
  add(IDC_Label10, Kind::Label, f.Label10, nullptr, &Form2::Label10_Click,
      &Form2::Label10_MouseMove);
  add(IDC_Label12, Kind::Label, f.Label12, nullptr, &Form2::Label12_Click,
      &Form2::Label12_MouseMove);
  add(IDC_Text1, Kind::TextBox, f.Text1);
  add(IDC_Label11, Kind::Label, f.Label11, nullptr, &Form2::Label11_Click,
      &Form2::Label11_MouseMove);
  add(IDC_Label20, Kind::Label, f.Label20);
  add(IDC_Text2, Kind::TextBox, f.Text2);
  add(IDC_Label13, Kind::Label, f.Label13);
  line(IDC_Line1, f.Line1);
  line(IDC_Line2, f.Line2);
  add(IDC_Label15, Kind::Label, f.Label15, nullptr, &Form2::Label15_Click);
  add(IDC_HScroll4, Kind::ScrollBar, f.HScroll4);
  add(IDC_Label14, Kind::Label, f.Label14);
  add(IDC_Label16, Kind::Label, f.Label16, nullptr, &Form2::Label16_Click);
  add(IDC_HScroll5, Kind::ScrollBar, f.HScroll5);
  add(IDC_Label17, Kind::Label, f.Label17);
  add(IDC_Label18, Kind::Label, f.Label18, nullptr, &Form2::Label18_Click);
  add(IDC_HScroll6, Kind::ScrollBar, f.HScroll6);
  add(IDC_Label19, Kind::Label, f.Label19);
  add(IDC_Label2, Kind::Label, f.Label2, nullptr, &Form2::Label2_Click, &Form2::Label2_MouseMove);
  add(IDC_Label1, Kind::Label, f.Label1, nullptr, &Form2::Label1_Click, &Form2::Label1_MouseMove);
  add(IDC_Frame2, Kind::Frame, f.Frame2);
  add(IDC_Frame1, Kind::Frame, f.Frame1);
}

void Form2Win32::CreateControls() {
  const RECT nowhere{0, 0, 1, 1};  // placed by the first refresh
  for (Item& item : items_) {
    const wchar_t* windowClass = WC_STATICW;
    DWORD style = WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    std::string text;
    switch (item.kind) {
      case Kind::Label: {
        const auto& label = static_cast<const Label&>(*item.state);
        style |= kLabelStyle | AlignmentStyle(label);
        text = label.text;
        break;
      }
      case Kind::ScrollBar:
        windowClass = WC_SCROLLBARW;
        style |= SBS_HORZ | WS_TABSTOP;
        break;
      case Kind::CheckBox:
        windowClass = WC_BUTTONW;
        style |= BS_AUTOCHECKBOX | WS_TABSTOP;
        text = static_cast<const CheckBox&>(*item.state).text;
        break;
      case Kind::TextBox: {
        const auto& box = static_cast<const TextBox&>(*item.state);
        windowClass = WC_EDITW;
        style |= ES_AUTOHSCROLL | WS_TABSTOP | (box.readOnly ? ES_READONLY : 0);
        exStyle = WS_EX_CLIENTEDGE;
        break;
      }
      case Kind::Image:
        style |= SS_OWNERDRAW | SS_NOTIFY;
        break;
      case Kind::Shape:
        // Only its outline belongs to the window (a region, set with its size), so the picture
        // inside stays visible and clickable.
        break;
      case Kind::Frame: {
        const auto& frame = static_cast<const Frame&>(*item.state);
        if (frame.bordered) {
          windowClass = WC_BUTTONW;
          style |= BS_GROUPBOX;
          text = frame.text;
        }
        break;
      }
      case Kind::Line:
        style |= SS_ETCHEDHORZ;
        break;
    }
    item.hwnd = CreateChild(hwnd_, item.id, windowClass, text, style, exStyle, nowhere);
    item.shown.text = text;
    if (item.mouseMove)
      SetWindowSubclass(item.hwnd, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
    if (item.state && (item.kind == Kind::Label || item.kind == Kind::Image ||
                       item.kind == Kind::CheckBox || item.kind == Kind::TextBox))
      toolTips_.Add(item.hwnd, item.state->toolTip);
    if (item.kind == Kind::ScrollBar) {
      const auto& bar = static_cast<const ScrollBar&>(*item.state);
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_PAGE;
      info.nMin = 0;
      info.nMax = bar.TrackLength();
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
  }
  const SIZE size =
      WindowSizeForClient(TwipsToPixels(Form2::kClientWidth, dpi),
                          TwipsToPixels(Form2::kClientHeight, dpi), kStyle, kExStyle, dpi);
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refresh();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT Form2Win32::FontOf(const Item& item) const {
  FontKind kind = FontKind::Standard;
  if (item.kind == Kind::Label) kind = static_cast<const Label&>(*item.state).font;
  if (item.kind == Kind::CheckBox) kind = static_cast<const CheckBox&>(*item.state).font;
  if (item.kind == Kind::TextBox) kind = static_cast<const TextBox&>(*item.state).font;
  return kind == FontKind::Bold ? boldFont_.get() : standardFont_.get();
}

RECT Form2Win32::PixelsOf(const Item& item) const {
  if (item.kind == Kind::Line) {
    const Line& line = *item.line;
    const int top = TwipsToPixels(line.y1, dpi_);
    return RECT{TwipsToPixels(line.x1, dpi_), top, TwipsToPixels(line.x2, dpi_),
                top + MulDiv(kLineHeight, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI)};
  }
  POINT origin{0, 0};
  if (item.container) origin = {item.container->place.left, item.container->place.top};
  RECT rect = PlaceToPixels(item.state->place, dpi_, origin);
  if (item.kind == Kind::Label) {
    const auto& label = static_cast<const Label&>(*item.state);
    if (label.autoSize) {
      // Sized to its text. A right-aligned label keeps its right edge, so a longer text grows
      // into the free space on its left rather than past the dialog's edge.
      HDC dc = GetDC(hwnd_);
      HGDIOBJ old = SelectObject(dc, FontOf(item));
      RECT text{0, 0, 0, 0};
      const std::wstring wide = Widen(label.text);
      DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      const int width = text.right + 1;
      if (label.alignment == Alignment::Right)
        rect.left = rect.right - width;
      else
        rect.right = rect.left + width;
      rect.bottom = rect.top + text.bottom;
    }
  }
  return rect;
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
    if (item.kind == Kind::Shape) {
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
  if (item.kind == Kind::Line) {
    if (!shown.visible) ShowWindow(item.hwnd, SW_SHOWNA);
    shown.visible = true;
    return;
  }

  const Control& state = *item.state;
  std::string text = shown.text;
  Color fore = shown.fore, back = shown.back;
  int picture = shown.picture;
  switch (item.kind) {
    case Kind::Label: {
      const auto& label = static_cast<const Label&>(state);
      text = label.text;
      fore = label.foreColor;
      back = label.backColor;
      break;
    }
    case Kind::TextBox: {
      const auto& box = static_cast<const TextBox&>(state);
      text = box.text;
      fore = box.foreColor;
      back = box.backColor;
      break;
    }
    case Kind::CheckBox: {
      const auto& check = static_cast<const CheckBox&>(state);
      text = check.text;
      const int checked = check.checked ? BST_CHECKED : BST_UNCHECKED;
      if (checked != shown.checked) Button_SetCheck(item.hwnd, checked);
      shown.checked = checked;
      break;
    }
    case Kind::ScrollBar: {
      const auto& bar = static_cast<const ScrollBar&>(state);
      const int track = bar.TrackOf(bar.value());
      if (track != shown.track) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = track;
        SetScrollInfo(item.hwnd, SB_CTL, &info, TRUE);
      }
      shown.track = track;
      break;
    }
    case Kind::Image:
      picture = static_cast<const Image&>(state).picture;
      break;
    case Kind::Shape:
      fore = static_cast<const Shape&>(state).borderColor;
      break;
    case Kind::Frame:
    case Kind::Line:
      break;
  }
  if (text != shown.text) {
    SetControlText(item.hwnd, text);
    shown.text = text;
  }
  if (fore != shown.fore || back != shown.back || picture != shown.picture)
    InvalidateRect(item.hwnd, nullptr, TRUE);
  shown.fore = fore;
  shown.back = back;
  shown.picture = picture;
  if (state.enabled != shown.enabled) EnableWindow(item.hwnd, state.enabled);
  shown.enabled = state.enabled;
  if (state.visible != shown.visible) ShowWindow(item.hwnd, state.visible ? SW_SHOWNA : SW_HIDE);
  shown.visible = state.visible;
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
  (form_->*handler)();
  Refresh();
}

void Form2Win32::OnCommand(int id, int code, HWND child) {
  // IDOK / IDCANCEL from Enter and Escape come without a control: the dialog has no buttons.
  if (!child) return;
  Item* item = Find(id);
  if (!item) return;
  if (item->kind == Kind::CheckBox && code == BN_CLICKED) {
    static_cast<CheckBox&>(*item->state).checked = Button_GetCheck(child) == BST_CHECKED;
    Refresh();
  } else if (code == STN_CLICKED && item->click) {
    Run(item->click);
  }
}

LRESULT Form2Win32::OnControlColour(HDC dc, HWND child) {
  const Item* item = Find(child);
  if (!item || !item->state)
    return reinterpret_cast<LRESULT>(LabelBackground(dc, hwnd_, kButtonTextColor, false, 0));
  switch (item->kind) {
    case Kind::Label: {
      const auto& label = static_cast<const Label&>(*item->state);
      return reinterpret_cast<LRESULT>(
          LabelBackground(dc, hwnd_, label.foreColor, label.opaque, label.backColor));
    }
    case Kind::TextBox: {
      const auto& box = static_cast<const TextBox&>(*item->state);
      return reinterpret_cast<LRESULT>(
          LabelBackground(dc, hwnd_, box.foreColor, true, box.backColor));
    }
    case Kind::Shape: {
      const auto& shape = static_cast<const Shape&>(*item->state);
      return reinterpret_cast<LRESULT>(
          LabelBackground(dc, hwnd_, shape.borderColor, true, shape.borderColor));
    }
    default:
      return reinterpret_cast<LRESULT>(LabelBackground(dc, hwnd_, kButtonTextColor, false, 0));
  }
}

void Form2Win32::OnDrawItem(const DRAWITEMSTRUCT& draw) {
  const Item* item = Find(draw.hwndItem);
  if (!item || item->kind != Kind::Image) return;
  FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const int picture = static_cast<const Image&>(*item->state).picture;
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
      if (Item* item = Find(reinterpret_cast<HWND>(lParam));
          item && item->kind == Kind::ScrollBar &&
          ApplyScroll(static_cast<ScrollBar&>(*item->state), wParam))
        Refresh();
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
          about && form_->Label3.pointer == Pointer::ArrowQuestion &&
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
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void ShowSettingsDialog(HINSTANCE instance, Host& host, PolygonCounter& counter) {
  static Form2Win32 window;
  static Form2 form(host, Nastaveni, window, counter);
  window.Create(instance, form);
  form.Form_Load();
  window.Show();
}

}  // namespace kordava
