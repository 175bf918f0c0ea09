// The program's own window classes.
#pragma once

#include <windows.h>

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

}  // namespace kordava
