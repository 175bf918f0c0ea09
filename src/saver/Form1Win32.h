// The saver window: a black, borderless popup over every monitor, without a task-bar button; or,
// for the preview, a child window filling the Screen Saver Settings' little monitor.
#pragma once

#include <windows.h>

#include "platform/WindowWin32.h"
#include "saver/Form1Scene.h"

namespace kordava {

class Form1Win32 final : public Form1Window {
 public:
  // The start-up form with its scene, over the process's settings record.
  explicit Form1Win32(Host& host) : form_(host, *this, Nastaveni) {}
  Form1Win32(const Form1Win32&) = delete;
  Form1Win32& operator=(const Form1Win32&) = delete;

  // Creates the (hidden) window.
  void Create(HINSTANCE instance);
  bool IsOpen() const { return hwnd_ != nullptr; }
  Form1Scene& form() { return form_; }

  void SetMaximized() override;
  void Show() override;
  void Hide() override;
  void Unload() override;
  bool SetTopmost() override;
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(hwnd_); }
  std::vector<Monitor> Monitors() override;
  void Place(const ScreenRect& rect) override;
  bool OpenPreview(WindowHandle parent) override;
  bool PreviewParentAlive() override;

 private:
  template <typename>
  friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  Form1Scene form_;
  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;  // the preview's
  RECT placed_{};          // where Place() put the window
  HPOWERNOTIFY displayNotification_ = nullptr;
};

// Makes the saver window and runs Form1's load, which decides the whole course of the process:
// it returns only in settings mode, with the settings dialog shown.
void StartForm1(HINSTANCE instance, Host& host);

}  // namespace kordava
