// The saver window: a black, borderless popup over the whole primary monitor, without a
// task-bar button.
#pragma once

#include <windows.h>

#include "platform/win32/Window.h"
#include "saver/Form1.h"

namespace kordava {

class Form1Win32 final : public Form1Window {
 public:
  // Creates the (hidden) window; `form` receives its events.
  void Create(HINSTANCE instance, Form1& form);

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

  HWND hwnd_ = nullptr;
  Form1* form_ = nullptr;
  bool maximized_ = false;
};

}  // namespace kordava
