// Form3's window: decodes messages into the form's handlers and shows the form's state.
#include "dialogs/viewer/Form3Win32.h"

#include <memory>
#include <stdexcept>

#include "base/UnicodeWin32.h"
#include "dialogs/ControlsWin32.h"
#include "dialogs/viewer/Form3.h"
#include "dialogs/viewer/Form3Ids.h"
#include "platform/HostWin32.h"
#include "platform/SystemErrorWin32.h"
#include "platform/WindowWin32.h"
#include "resource.h"

namespace kordava {
namespace {

using namespace form3;

constexpr wchar_t kViewportClass[] = L"KordavaViewerViewport";
constexpr wchar_t kCanvasClass[] = L"KordavaViewerCanvas";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;
// The client area as designed: 9600 x 7200 twips.
constexpr int kClientWidthTwips = 9600;
constexpr int kClientHeightTwips = 7200;

RECT ToRect(const Place& place) {
  return RECT{place.left, place.top, place.left + place.width, place.top + place.height};
}

void MoveTo(HWND window, const Place& place) {
  RECT now{};
  GetWindowRect(window, &now);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
  const RECT wanted = ToRect(place);
  if (EqualRect(&now, &wanted)) return;
  SetWindowPos(window, nullptr, place.left, place.top, place.width, place.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The picture as a device-independent bitmap selected into a memory DC, ready to copy out.
class CanvasBitmap {
 public:
  // None when the system has no room for the picture's pixels.
  static std::unique_ptr<CanvasBitmap> Make(const Picture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // rows top to bottom, as decoded
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
      const SystemErrorWin32 error("Texturu nelze připravit k zobrazení", "CreateCompatibleDC");
      DeleteObject(bitmap);
      throw error;
    }
    // RGBA to the DIB's BGRA.
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::uint8_t* in = picture.rgba.data();
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 0;
    }
    return std::unique_ptr<CanvasBitmap>(new CanvasBitmap(bitmap, dc));
  }
  CanvasBitmap(const CanvasBitmap&) = delete;
  CanvasBitmap& operator=(const CanvasBitmap&) = delete;
  ~CanvasBitmap() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }

 private:
  CanvasBitmap(HBITMAP bitmap, HDC dc) : bitmap_(bitmap), dc_(dc), old_(SelectObject(dc, bitmap)) {}

  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

constexpr char kTooLarge[] =
    "Textura je příliš velká, prohlížeč ji nemůže zobrazit: pro její obrazové body nestačí paměť.";

class Form3Win32 {
 public:
  Form3Win32(HINSTANCE instance, Host& host) : instance_(instance), form_(host, Nastaveni) {}
  Form3Win32(const Form3Win32&) = delete;
  Form3Win32& operator=(const Form3Win32&) = delete;

  // Runs the load steps and makes the picture ready to show; false when the viewer closes
  // before it is shown.
  bool Load(Host& host) {
    if (!form_.Form_Load()) return false;
    canvas_ = CanvasBitmap::Make(*form_.Picture2Picture);
    if (!canvas_) host.ShowMessage(kTooLarge, "", MessageIcon::Critical, MessageButtons::Ok);
    return canvas_ != nullptr;
  }
  void Create();
  void Show() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // The resize steps run at the first showing whether or not the showing reports a size.
    RECT client{};
    GetClientRect(hwnd_, &client);
    form_.Form_Resize(client.right, client.bottom);
    Refresh();
    UpdateWindow(hwnd_);
    SetFocus(picture1_);
  }
  bool IsOpen() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }

 private:
  template <typename>
  friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintCanvas();
  // Shows what the form's state holds now.
  void Refresh();
  static void RefreshScrollBar(HWND window, const ScrollBar& bar);

  HINSTANCE instance_;
  Form3 form_;
  HWND hwnd_ = nullptr;
  HWND picture1_ = nullptr, picture2_ = nullptr, hScroll1_ = nullptr, vScroll1_ = nullptr,
       image1_ = nullptr;
  HICON informationIcon_ = nullptr;  // shared resource icon, not destroyed
  std::unique_ptr<CanvasBitmap> canvas_;
  // Picture1, Picture2, HScroll1, VScroll1: the viewport and the canvas inside it both take the
  // focus, which the dialog manager's own Tab order cannot give.
  TabOrder tabOrder_;
};

void RegisterClasses(HINSTANCE instance, WNDPROC windowProc, WNDPROC canvasProc) {
  static bool registered = false;
  if (registered) return;
  RegisterWindowClass(instance, {.name = form3::kClassName,
                                 .procedure = windowProc,
                                 .background = ClassBackground::ButtonFace,
                                 .icon = IDI_KORDAVA});
  // The viewport is a plain surface that clips the canvas; the canvas paints the picture.
  RegisterWindowClass(instance, {.name = kViewportClass,
                                 .procedure = DefWindowProcW,
                                 .background = ClassBackground::ButtonFace});
  RegisterWindowClass(instance, {.name = kCanvasClass, .procedure = canvasProc});
  registered = true;
}

void Form3Win32::Create() {
  RegisterClasses(instance_, ObjectWindowProc<Form3Win32>, CanvasProc);
  const UINT dpi = GetDpiForSystem();
  const SIZE outer =
      WindowSizeForClient(TwipsToPixels(kClientWidthTwips, dpi),
                          TwipsToPixels(kClientHeightTwips, dpi), kStyle, kExStyle, dpi);
  // No owner: the viewer has its own task-bar button and may lie behind the settings dialog.
  hwnd_ = CreateWindowExW(kExStyle, form3::kClassName, Widen(form_.Caption).c_str(), kStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr,
                          instance_, this);
  if (!hwnd_) throw SystemErrorWin32("Okno prohlížeče textury nelze vytvořit", "CreateWindowExW");
  SetPropW(hwnd_, kTabOrderProp, &tabOrder_);
  // Until it is shown, a failure takes the window with it; the view then goes.
  SetUpOrDestroy(hwnd_, [&] {
    picture1_ = CreateChild(hwnd_, IDC_Picture1, kViewportClass, "",
                            WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, WS_EX_CLIENTEDGE,
                            ToRect(form_.Picture1.place));
    picture2_ = CreateChild(picture1_, IDC_Picture2, kCanvasClass, "", WS_VISIBLE | WS_TABSTOP, 0,
                            ToRect(form_.Picture2.place));
    SetWindowLongPtrW(picture2_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    hScroll1_ = CreateChild(hwnd_, IDC_HScroll1, L"SCROLLBAR", "",
                            WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 0, ToRect(form_.HScroll1.place));
    vScroll1_ = CreateChild(hwnd_, IDC_VScroll1, L"SCROLLBAR", "",
                            WS_VISIBLE | WS_TABSTOP | SBS_VERT, 0, ToRect(form_.VScroll1.place));
    image1_ = CreateChild(hwnd_, IDC_Image1, L"STATIC", "",
                          WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE | SS_NOTIFY, 0,
                          ToRect(form_.Image1.place));
    informationIcon_ = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDI_TEXTURE_INFO), IMAGE_ICON, 16, 16, LR_SHARED));
    if (informationIcon_)
      SendMessageW(image1_, STM_SETICON, reinterpret_cast<WPARAM>(informationIcon_), 0);
    tabOrder_.windows = {picture1_, picture2_, hScroll1_, vScroll1_};
    Refresh();
  });
}

LRESULT CALLBACK Form3Win32::CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Form3Win32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == WM_PAINT) {
    Guarded([&] { self->PaintCanvas(); });
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // the picture covers every pixel
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Form3Win32::PaintCanvas() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(picture2_, &paint);
  const RECT& r = paint.rcPaint;
  // One picture pixel to one screen pixel: only the part that needs painting is copied.
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, canvas_->dc(), r.left, r.top,
         SRCCOPY);
  EndPaint(picture2_, &paint);
}

LRESULT Form3Win32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCDESTROY:
      // The picture's memory goes with the window, both its bitmap and its decoded pixels; the
      // next opening starts afresh.
      RemovePropW(hwnd_, kTabOrderProp);
      canvas_.reset();
      form_.Form_Unload();
      break;
    case WM_SIZE:
      // Minimised, the client area reports 0 x 0; the form keeps its layout then.
      if (picture1_) {
        form_.Form_Resize(LOWORD(lParam), HIWORD(lParam));
        Refresh();
      }
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == hScroll1_) ApplyScroll(form_.HScroll1, wParam);
      Refresh();
      return 0;
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lParam) == vScroll1_) ApplyScroll(form_.VScroll1, wParam);
      Refresh();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_Image1 && HIWORD(wParam) == STN_CLICKED) {
        form_.Image1_Click();
        Refresh();
      }
      return 0;
    case WM_SETCURSOR:
      if (SetCursorOver(image1_, wParam, lParam, ArrowQuestionCursor())) return TRUE;
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Form3Win32::RefreshScrollBar(HWND window, const ScrollBar& bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  info.nMin = 0;
  info.nMax = bar.TrackLength();
  info.nPage = 0;
  info.nPos = bar.TrackOf(bar.value());
  SetScrollInfo(window, SB_CTL, &info, TRUE);
  // After the range: setting a range may enable or disable a scroll bar control by itself.
  EnableWindow(window, bar.enabled ? TRUE : FALSE);
}

void Form3Win32::Refresh() {
  SetControlText(hwnd_, form_.Caption);
  MoveTo(picture1_, form_.Picture1.place);
  MoveTo(picture2_, form_.Picture2.place);
  MoveTo(hScroll1_, form_.HScroll1.place);
  MoveTo(vScroll1_, form_.VScroll1.place);
  MoveTo(image1_, form_.Image1.place);
  RefreshScrollBar(hScroll1_, form_.HScroll1);
  RefreshScrollBar(vScroll1_, form_.VScroll1);
}

}  // namespace

void ShowTextureViewer(HINSTANCE instance, Host& host) {
  if (Form3Win32* viewer = OpenView<Form3Win32>()) {
    if (IsIconic(viewer->hwnd())) ShowWindow(viewer->hwnd(), SW_RESTORE);
    SetForegroundWindow(viewer->hwnd());
    return;
  }
  // Each opening reads the texture afresh.
  auto viewer = std::make_unique<Form3Win32>(instance, host);
  if (!viewer->Load(host)) return;
  viewer->Create();
  auto& view = TheView<Form3Win32>();
  view = std::move(viewer);
  view->Show();
}

}  // namespace kordava
