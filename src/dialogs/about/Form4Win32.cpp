// Form4's window: the twelve controls as real child windows, their clicks routed to the form.
#include "dialogs/about/Form4Win32.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "base/UnicodeWin32.h"
#include "dialogs/ControlsWin32.h"
#include "dialogs/about/Form4.h"
#include "dialogs/about/Form4Ids.h"
#include "platform/SystemErrorWin32.h"
#include "platform/WindowWin32.h"
#include "resource.h"

namespace kordava {
namespace {

using namespace form4;

// Puts the state held in Form4 on screen as a window of static controls and hands the user's
// clicks back to it. ShowAboutBox either activates an open box or builds one; Create makes the
// child windows from the form's places and texts, then runs Form_Load and Refresh while the window
// is still hidden. Some controls sit on a black panel whose procedure passes their messages up, so
// Handle deals with clicks and colours for both containers. After a click Handle calls the form
// first and Refresh second, which carries a changed picture to the screen. The window object owns
// the fonts and banners the controls use, so it has to outlive them.
constexpr wchar_t kPanelClass[] = L"KordavaAboutPanel";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

class Form4Win32 {
 public:
  Form4Win32(HINSTANCE instance, Host& host) : instance_(instance), form_(host) {}
  // A copy would delete the same banners a second time, and its labels_ would still point into the
  // first object's form_.
  Form4Win32(const Form4Win32&) = delete;
  Form4Win32& operator=(const Form4Win32&) = delete;
  ~Form4Win32() {
    // A static control does not own a bitmap set with STM_SETIMAGE, so the banners are deleted
    // here. An entry is null when Create stopped before loading it or the load failed. The icon
    // needs no such step because it is loaded as shared.
    for (HBITMAP banner : banners_)
      if (banner) DeleteObject(banner);
  }

  void Create(HWND owner);
  bool IsOpen() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }

 private:
  // Ties a label's state in form_ to its child window. `window` stays null until Create has made
  // the control; `onFrame` picks the black panel as parent instead of the box itself.
  struct LabelView {
    int id;
    Label* state;
    bool onFrame;
    HWND window = nullptr;
  };

  // Gives the shared window procedure access to the private members, Handle among them.
  template <typename>
  friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND CreateLabel(LabelView& label, UINT dpi);
  HWND CreateImage(int id, const Image& image, HWND parent, POINT origin, DWORD kind, UINT dpi);
  void Refresh();

  HINSTANCE instance_;
  Form4 form_;
  HWND hwnd_ = nullptr;
  HWND frame1_ = nullptr;
  HWND image1_ = nullptr, image2_ = nullptr, image3_ = nullptr;
  // Declared after form_, whose labels it points to. The order counts too: WM_SETCURSOR takes
  // Label4 from index 3.
  std::array<LabelView, 8> labels_{{
      {IDC_Label1, &form_.Label1, false},
      {IDC_Label2, &form_.Label2, false},
      {IDC_Label3, &form_.Label3, false},
      {IDC_Label4, &form_.Label4, false},
      {IDC_Label5, &form_.Label5, false},
      {IDC_Label6, &form_.Label6, false},
      {IDC_Label7, &form_.Label7, true},
      {IDC_Label8, &form_.Label8, true},
  }};
  FontHandle standardFont_, boldFont_;
  std::array<HBITMAP, 2> banners_{};
  int shownIcon_ = 0;
};

// Window classes belong to the process and a name can be registered only once, so later boxes skip
// this. The flag is set last, after both registrations have returned.
void RegisterClasses(HINSTANCE instance, WNDPROC windowProc, WNDPROC panelProc) {
  static bool registered = false;
  if (registered) return;
  RegisterWindowClass(instance, {.name = form4::kClassName,
                                 .procedure = windowProc,
                                 .background = ClassBackground::ButtonFace,
                                 .icon = IDI_KORDAVA});
  // Frame1: a black panel without border or caption.
  RegisterWindowClass(
      instance,
      {.name = kPanelClass, .procedure = panelProc, .background = ClassBackground::Black});
  registered = true;
}

void Form4Win32::Create(HWND owner) {
  RegisterClasses(instance_, ObjectWindowProc<Form4Win32>, PanelProc);
  // This one value scales the window, the fonts and every child. A twip is 1/1440 inch, so at 96
  // dpi 15 twips make one pixel.
  const UINT dpi = owner ? WindowDpi(owner) : GetDpiForSystem();
  const SIZE outer = WindowSizeForClient(TwipsToPixels(kClientWidth, dpi),
                                         TwipsToPixels(kClientHeight, dpi), kStyle, kExStyle, dpi);
  // Owned by the settings dialog: it stays in front of it and has no task-bar button.
  hwnd_ = CreateWindowExW(kExStyle, form4::kClassName, Widen(form_.Caption).c_str(), kStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy, owner, nullptr,
                          instance_, this);
  if (!hwnd_) throw SystemErrorWin32("Okno „O programu“ nelze vytvořit", "CreateWindowExW");
  // Until it is shown, a failure takes the window with it; the view then goes.
  SetUpOrDestroy(hwnd_, [&] {
    // The fonts come before the labels, since CreateLabel both assigns and measures with them.
    standardFont_ = CreateFormFont(FontKind::Standard, dpi);
    boldFont_ = CreateFormFont(FontKind::Bold, dpi);

    // The panel must exist before the labels and banners that take it as their parent.
    frame1_ = CreateChild(hwnd_, IDC_Frame1, kPanelClass, "", WS_VISIBLE | WS_CLIPCHILDREN, 0,
                          PlaceToPixels(form_.Frame1.place, dpi));
    for (LabelView& label : labels_) label.window = CreateLabel(label, dpi);
    image1_ = CreateImage(IDC_Image1, form_.Image1, hwnd_, {0, 0}, SS_ICON | SS_REALSIZEIMAGE, dpi);
    image3_ = CreateImage(IDC_Image3, form_.Image3, frame1_, {0, 0}, SS_BITMAP, dpi);
    image2_ = CreateImage(IDC_Image2, form_.Image2, frame1_, {0, 0}, SS_BITMAP, dpi);
    // The banners at their own size, one picture pixel to one screen pixel.
    banners_[0] = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_MAKER_BANNER),
                                                  IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    banners_[1] = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_ENGINE_BANNER),
                                                  IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    SendMessageW(image3_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banners_[0]));
    SendMessageW(image2_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banners_[1]));

    // Refresh runs after Form_Load so that a picture chosen while loading is already in place when
    // the window appears.
    form_.Form_Load();
    Refresh();
  });
}

// Turns a label's state into a static control: alignment and pointer become style bits, and an
// auto-sized label is then fitted to its measured text.
HWND Form4Win32::CreateLabel(LabelView& label, UINT dpi) {
  const Label& state = *label.state;
  DWORD style = WS_VISIBLE | SS_NOPREFIX;
  style |= state.alignment == Alignment::Center ? SS_CENTER : SS_LEFTNOWORDWRAP;
  // Without SS_NOTIFY a static control sends no STN_CLICKED, so the question-mark pointer also
  // decides which labels report clicks.
  if (state.pointer == Pointer::ArrowQuestion) style |= SS_NOTIFY;  // clickable
  HWND parent = label.onFrame ? frame1_ : hwnd_;
  RECT pixels = PlaceToPixels(state.place, dpi);
  HWND window = CreateChild(parent, label.id, L"STATIC", state.text, style, 0, pixels);
  HFONT font = state.font == FontKind::Bold ? boldFont_.get() : standardFont_.get();
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (state.autoSize) {
    // Sized to its text on one line, from its top left corner.
    HDC dc = GetDC(window);
    // The text is measured in the label's own font, because a fresh DC holds the system font and
    // would give another width. The old font goes back in before the DC is released.
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = Widen(state.text);
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // The measured rectangle starts at 0,0, so its right and bottom are the width and height: text
    // 120 by 16 pixels gives a control of 120 by 16.
    SetWindowPos(window, nullptr, 0, 0, extent.right, extent.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return window;
}

HWND Form4Win32::CreateImage(int id, const Image& image, HWND parent, POINT origin, DWORD kind,
                             UINT dpi) {
  return CreateChild(parent, id, L"STATIC", "", WS_VISIBLE | SS_NOTIFY | kind, 0,
                     PlaceToPixels(image.place, dpi, origin));
}

// Controls notify their direct parent, which for Label7, Label8, Image2 and Image3 is this panel.
// The message goes on unchanged, so Handle still sees the control's id and window, and the brush
// it returns gets back to the control.
LRESULT CALLBACK Form4Win32::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The panel's labels and banners report to the about box, which holds their state.
  if (message == WM_COMMAND || message == WM_CTLCOLORSTATIC)
    return SendMessageW(GetParent(hwnd), message, wParam, lParam);
  // WM_SETCURSOR needs no case here: the default procedure offers it to the parent first, so it
  // reaches Handle with the banner's window in wParam.
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Form4Win32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == STN_CLICKED) {
        switch (LOWORD(wParam)) {
          case IDC_Image1:
            form_.Image1_Click();
            break;
          case IDC_Label4:
            form_.Label4_Click();
            break;
          case IDC_Image2:
            form_.Image2_Click();
            break;
          case IDC_Image3:
            form_.Image3_Click();
            break;
        }
        Refresh();
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      // Labels are found by window handle. Asking for the control's parent lets a label on the
      // panel take the panel's surface and the others the box's.
      for (const LabelView& label : labels_) {
        if (label.window != control) continue;
        return reinterpret_cast<LRESULT>(
            LabelBackground(reinterpret_cast<HDC>(wParam), GetParent(control),
                            label.state->foreColor, label.state->opaque, label.state->backColor));
      }
      // The pictures stand on their container's surface.
      return reinterpret_cast<LRESULT>(LabelBackground(reinterpret_cast<HDC>(wParam),
                                                       GetParent(control), kButtonTextColor, false,
                                                       kButtonFaceColor));
    }
    case WM_SETCURSOR: {
      const std::pair<HWND, const Control*> clickables[] = {
          {image1_, &form_.Image1},
          {image2_, &form_.Image2},
          {image3_, &form_.Image3},
          {labels_[3].window, &form_.Label4},
      };
      for (auto [window, state] : clickables)
        if (state->pointer == Pointer::ArrowQuestion &&
            SetCursorOver(window, wParam, lParam, ArrowQuestionCursor()))
          return TRUE;
      break;
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Loads the icon only once: shownIcon_ starts at 0 and equals kWindowIcon afterwards, so the calls
// after later clicks do nothing.
void Form4Win32::Refresh() {
  if (form_.Image1.picture == kWindowIcon && shownIcon_ != kWindowIcon) {
    // The window's own icon, unscaled at 32 x 32.
    auto icon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDI_KORDAVA), IMAGE_ICON, 32, 32, LR_SHARED));
    SendMessageW(image1_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    shownIcon_ = kWindowIcon;
  }
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, Host& host, HWND owner) {
  if (Form4Win32* box = OpenView<Form4Win32>()) {
    SetForegroundWindow(box->hwnd());
    SetActiveWindow(box->hwnd());
    return;
  }
  // Nothing of a closed about box is kept: each showing starts afresh.
  auto box = std::make_unique<Form4Win32>(instance, host);
  // The box is still held locally here. If Create throws, it is freed and TheView never receives a
  // half-built one.
  box->Create(owner);
  auto& view = TheView<Form4Win32>();
  view = std::move(box);
  ShowWindow(view->hwnd(), SW_SHOWNORMAL);
  UpdateWindow(view->hwnd());
}

}  // namespace kordava
