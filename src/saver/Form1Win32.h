// The saver window: a black, borderless popup over the whole primary monitor, without a
// task-bar button.
#pragma once

#include <windows.h>

#include "platform/win32/Window.h"
#include "saver/SaverScene.h"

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

  void SetMaximized() override { maximized_ = true; }
  void Show() override;
  void Hide() override;
  void Unload() override;
  bool SetTopmost() override;
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(hwnd_); }

 private:
  template <typename>
  friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  Form1Scene form_;
  HWND hwnd_ = nullptr;
  bool maximized_ = false;
};

// Makes the saver window and runs Form1's load, which decides the whole course of the process:
// it returns only in settings mode, with the settings dialog shown.
void StartForm1(HINSTANCE instance, Host& host);

}  // namespace kordava
