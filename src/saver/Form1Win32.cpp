// Form1's window: decodes messages into the form's handlers.
#include "saver/Form1Win32.h"

#include <algorithm>
#include <cstring>

#include "platform/SystemErrorWin32.h"
#include "resource.h"
#include "saver/Form1Ids.h"

namespace kordava {
namespace {

// The console display's state notification ({6FE69556-704A-47A0-8F24-C28D936FDA47}), defined
// here so the program needs no import library for it.
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

RECT PrimaryMonitorRect() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        {{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

}  // namespace

void Form1Win32::Create(HINSTANCE instance) {
  instance_ = instance;
  // CS_OWNDC: the 3D layer keeps one device context for the window's life.
  RegisterWindowClass(instance, {.name = form1::kClassName,
                                 .procedure = ObjectWindowProc<Form1Win32>,
                                 .background = ClassBackground::Black,
                                 .icon = IDI_KORDAVA,
                                 .style = CS_OWNDC});

  placed_ = PrimaryMonitorRect();
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, form1::kClassName, L"Form1", WS_POPUP | WS_CLIPCHILDREN,
                          placed_.left, placed_.top, placed_.right - placed_.left,
                          placed_.bottom - placed_.top, nullptr, nullptr, instance, this);
  if (!hwnd_) throw SystemErrorWin32("Okno spořiče nelze vytvořit", "CreateWindowExW");
  TheHost().SetFullScreenWindow(Handle());
}

// The window covers the screen by its placement over every monitor (Place), not by the
// maximised state, which Windows keeps to one monitor.
void Form1Win32::SetMaximized() {}

void Form1Win32::Show() {
  // Drawing pauses while the display is off; where the notification never comes (some
  // drivers, wine) the saver simply draws on.
  displayNotification_ =
      RegisterPowerSettingNotification(hwnd_, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  ShowWindow(hwnd_, SW_SHOW);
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

std::vector<Monitor> Form1Win32::Monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

void Form1Win32::Place(const ScreenRect& rect) {
  placed_ = {rect.left, rect.top, rect.right, rect.bottom};
  SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form1Win32::OpenPreview(WindowHandle parent) {
  HWND parentWindow = reinterpret_cast<HWND>(parent);
  RECT client{};
  if (!IsWindow(parentWindow) || !GetClientRect(parentWindow, &client)) return false;
  // Nothing of the preview may show in front of the control panel, not even a fatal error.
  TheHost().SetFailuresQuiet();
  TheHost().SetFullScreenWindow(0);
  DestroyDetached(hwnd_);
  // No WM_PARENTNOTIFY: the parent lives in another process, which need not answer at once.
  hwnd_ = CreateWindowExW(WS_EX_NOPARENTNOTIFY, form1::kClassName, L"Form1",
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                          client.right, client.bottom, parentWindow, nullptr, instance_, this);
  if (!hwnd_) return false;
  parent_ = parentWindow;
  return true;
}

bool Form1Win32::PreviewParentAlive() {
  return parent_ && IsWindow(parent_);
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
      // The window may be as large as every monitor together, task bars included.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const POINT size{placed_.right - placed_.left, placed_.bottom - placed_.top};
      info->ptMaxPosition = {placed_.left, placed_.top};
      info->ptMaxSize = size;
      info->ptMaxTrackSize = {std::max(info->ptMaxTrackSize.x, size.x),
                              std::max(info->ptMaxTrackSize.y, size.y)};
      return 0;
    }
    case WM_DISPLAYCHANGE:
      form_.Form_DisplayChange();
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        if (setting && IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) &&
            setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, setting->Data, sizeof state);
          form_.Form_DisplayState(state == 0   ? DisplayState::Off
                                  : state == 2 ? DisplayState::Dimmed
                                               : DisplayState::On);
        }
        return TRUE;
      }
      break;
    case WM_DESTROY:
      if (displayNotification_) UnregisterPowerSettingNotification(displayNotification_);
      displayNotification_ = nullptr;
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
