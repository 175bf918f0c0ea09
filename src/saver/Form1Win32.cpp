// Form1's window: decodes messages into the form's handlers.
#include "saver/Form1Win32.h"

#include "platform/win32/SystemError.h"
#include "resource.h"
#include "saver/Form1Ids.h"

namespace kordava {
namespace {

RECT PrimaryMonitorRect() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

}  // namespace

void Form1Win32::Create(HINSTANCE instance) {
  // CS_OWNDC: the 3D layer keeps one device context for the window's life.
  RegisterWindowClass(instance, {.name = form1::kClassName,
                                 .procedure = ObjectWindowProc<Form1Win32>,
                                 .background = ClassBackground::Black,
                                 .icon = IDI_KORDAVA,
                                 .style = CS_OWNDC});

  const RECT screen = PrimaryMonitorRect();
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, form1::kClassName, L"Form1", WS_POPUP | WS_CLIPCHILDREN,
                          screen.left, screen.top, screen.right - screen.left,
                          screen.bottom - screen.top, nullptr, nullptr, instance, this);
  if (!hwnd_) throw SystemError("Okno spořiče nelze vytvořit", "CreateWindowExW");
  TheHost().SetFullScreenWindow(Handle());
}

void Form1Win32::Show() {
  ShowWindow(hwnd_, maximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  UpdateWindow(hwnd_);
}

void Form1Win32::Hide() {
  ShowWindow(hwnd_, SW_HIDE);
}

void Form1Win32::Unload() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Form1Win32::SetTopmost() {
  return SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) != 0;
}

LRESULT Form1Win32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      form_.Form_KeyPress();
      return 0;
    case WM_MOUSEMOVE:
      form_.Form_MouseMove();
      return 0;
    case WM_GETMINMAXINFO: {
      // Maximised means the whole monitor, task bar included.
      const RECT screen = PrimaryMonitorRect();
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMaxPosition = {screen.left, screen.top};
      info->ptMaxSize = {screen.right - screen.left, screen.bottom - screen.top};
      return 0;
    }
    case WM_DESTROY:
      TheHost().SetFullScreenWindow(0);
      form_.Form_Unload();
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void StartForm1(HINSTANCE instance, Host& host) {
  auto& view = TheView<Form1Win32>();
  view = std::make_unique<Form1Win32>(host);
  view->Create(instance);
  view->form().Form_Load();
}

}  // namespace kordava
