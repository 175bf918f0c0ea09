// The program's own window classes, and the window procedure that hands a window's messages to
// the object it was made for.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/HostWin32.h"

namespace kordava {

// A top-level window's own Tab order, for focus that IsDialogMessage cannot give: a container and
// the control inside it both taking the focus (the viewer's viewport and its canvas). The window
// points its kTabOrderProp at it; Tab and Shift+Tab then move through `windows` in turn, passing
// over those hidden or disabled.
class TabOrder {
 public:
  std::vector<HWND> windows;
  // True when `msg` is a Tab key for this order, which has then moved the focus.
  bool Handle(const MSG& msg) const;
};
inline constexpr wchar_t kTabOrderProp[] = L"Kordava.TabOrder";

// What a window class paints where its windows paint nothing.
enum class ClassBackground { None, ButtonFace, Black };

// What a window class of the program sets; every one has the arrow cursor.
struct WindowClass {
  const wchar_t* name;
  WNDPROC procedure;
  ClassBackground background = ClassBackground::None;
  int icon = 0;  // the icon resource of its windows, 0 for none
  UINT style = 0;
};

// Registers `windowClass` for `instance`; throws std::runtime_error when Windows refuses.
void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass);

// Destroys a window made for a view through ObjectWindowProc without a message reaching the
// view: for a set-up that fails after the window exists, whose view then goes.
inline void DestroyDetached(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

// Runs `steps`, the set-up of a window that exists already; when a step throws, destroys the
// window (detached from its object) and lets the error go on.
template <typename Steps>
void SetUpOrDestroy(HWND& window, Steps&& steps) {
  try {
    steps();
  } catch (...) {
    DestroyDetached(window);
    window = nullptr;
    throw;
  }
}

// Every window of the program follows one pattern:
// - Its view (Form1Win32 ... Form4Win32) owns the portable form it shows, makes its window in
//   Create(), turns the window's messages into the form's handlers in Handle(), and brings the
//   windows up to date with the form's state in Refresh() after each handler.
// - The one view of each kind is owned by its slot, TheView<View>(), for the life of the
//   process. A view goes only when a new one of its kind takes the slot, after its own window has
//   gone, so no window ever points at a freed view.
// - A set-up step that fails after the window exists destroys the window first (SetUpOrDestroy);
//   the new view then goes, and the slot keeps what it held.
template <typename View>
std::unique_ptr<View>& TheView() {
  static std::unique_ptr<View> view;
  return view;
}

// The view of kind `View` whose window is open, or null.
template <typename View>
View* OpenView() {
  View* view = TheView<View>().get();
  return view && view->IsOpen() ? view : nullptr;
}

// The window procedure of a window made for a view of class `Self`, which CreateWindowExW is
// given as its last argument. WM_NCCREATE attaches the view to the window (GWLP_USERDATA) and
// sets its `hwnd_`; from then on each message goes to its `Handle(message, wParam, lParam)` inside
// Guarded, WM_NCDESTROY last, after which the window is detached and `hwnd_` is null again.
// Messages before and after go to DefWindowProcW. A class keeps those two members private by
// befriending it:
//   template <typename>
//   friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
template <typename Self>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Self*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Self*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = Guarded([&] { return self->Handle(message, wParam, lParam); });
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace kordava
