// The program's own window classes, and the window procedure that hands a window's messages to
// the object it was made for.
#pragma once

#include <windows.h>

#include "platform/win32/HostWin32.h"

namespace kordava {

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

// Destroys a window made for an object through ObjectWindowProc without a message reaching the
// object: for a set-up that fails after the window exists, whose object then goes with its owner.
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

// The window procedure of a window made for an object of class `Self`, which CreateWindowExW is
// given as its last argument. WM_NCCREATE attaches the object to the window (GWLP_USERDATA) and
// sets its `hwnd_`; from then on each message goes to its `Handle(message, wParam, lParam)` inside
// Guarded, until the object detaches itself by setting GWLP_USERDATA to 0. Messages before and
// after go to DefWindowProcW. A class keeps those two members private by befriending it:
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
  return Guarded([&] { return self->Handle(message, wParam, lParam); });
}

}  // namespace kordava
