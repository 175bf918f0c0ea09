// The program's own window classes.
#include "platform/WindowWin32.h"

#include "base/UnicodeWin32.h"
#include "platform/SystemErrorWin32.h"

namespace kordava {
namespace {

// Fills in a window class from a short description and registers it with Windows, throwing with
// the system's error code on failure. The background choice becomes the class brush; None gives a
// null one, so the window has to paint its own background.
HBRUSH BrushOf(ClassBackground background) {
  switch (background) {
    case ClassBackground::ButtonFace:
      // A class brush may be a system colour index plus one; the one keeps index 0 apart from a
      // null brush.
      return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    case ClassBackground::Black:
      return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    case ClassBackground::None:
      break;
  }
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
  if (!RegisterClassExW(&wc))
    throw SystemErrorWin32("Třídu oken „" + Narrow(windowClass.name) + "“ nelze zaregistrovat",
                           "RegisterClassExW");
}

}  // namespace kordava
