// The saver window on X11: Form1's window operations over the platform's X window.
#pragma once

#include "platform/HostX11.h"
#include "platform/WindowX11.h"
#include "saver/Form1.h"

namespace kordava {

class Form1X11 final : public Form1Window {
 public:
  explicit Form1X11(WindowX11& window) : window_(window) {}
  // Routes the host's events to `form`: a key or click on our own window is Form1's key press,
  // the window going away (or a stop signal) is its unload.
  void Connect(HostX11& host, Form1& form);

  // The daemon's window covers its monitor already; a window of our own keeps its size.
  void SetMaximized() override {}
  void Show() override { window_.Show(); }
  void Hide() override { window_.Hide(); }
  void Unload() override;
  // The daemon keeps its windows above the others.
  bool SetTopmost() override { return true; }
  WindowHandle Handle() override { return window_.Handle(); }

 private:
  WindowX11& window_;
  Form1* form_ = nullptr;
};

}  // namespace kordava
