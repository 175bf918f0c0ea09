// The saver window on Wayland: Form1's window operations over a surface per output.
#pragma once

#include "platform/HostWayland.h"
#include "platform/SaverSurfacesWayland.h"
#include "saver/Form1.h"

namespace kordava {

class Form1Wayland final : public Form1Window {
 public:
  explicit Form1Wayland(SaverSurfacesWayland& surfaces) : surfaces_(surfaces) {}
  // Routes the host's events to `form`: a key, button or touch is Form1's key press, a pointer
  // move its mouse move, a stop signal or the compositor's close its unload.
  void Connect(HostWayland& host, Form1& form);

  // The surfaces take their outputs' size.
  void SetMaximized() override {}
  void Show() override { surfaces_.Show(); }
  void Hide() override { surfaces_.Close(); }
  void Unload() override;
  // The overlay layer is above every window (a fullscreen window is, while it has the focus).
  bool SetTopmost() override { return true; }
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(&surfaces_); }

 private:
  SaverSurfacesWayland& surfaces_;
  Form1* form_ = nullptr;
};

}  // namespace kordava
