// The program's own window classes.
#include "platform/win32/Window.h"

#include "base/win32/Unicode.h"
#include "platform/win32/SystemError.h"

namespace kordava {
namespace {

HBRUSH BrushOf(ClassBackground background) {
  switch (background) {
    case ClassBackground::ButtonFace:
      // A class background can be a system colour index plus one in place of a brush handle; the
      // one keeps index 0 from reading as null, so COLOR_BTNFACE, 15, goes in as 16.
      return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    case ClassBackground::Black:
      return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    case ClassBackground::None:
      break;
  }
  // With a null brush Windows erases nothing, so a window of such a class has to paint its whole
  // client area.
  return nullptr;
}

}  // namespace

void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = windowClass.style;
  wc.lpfnWndProc = windowClass.procedure;
  wc.hInstance = instance;
  if (windowClass.icon) wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(windowClass.icon));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = BrushOf(windowClass.background);
  wc.lpszClassName = windowClass.name;
  // Registering a name twice for the same instance also fails, so a second call with it throws.
  if (!RegisterClassExW(&wc))
    throw SystemError("Třídu oken „" + Narrow(windowClass.name) + "“ nelze zaregistrovat",
                      "RegisterClassExW");
}

}  // namespace kordava
