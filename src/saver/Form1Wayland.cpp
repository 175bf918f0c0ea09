// The saver window on Wayland.
#include "saver/Form1Wayland.h"

namespace kordava {

void Form1Wayland::Connect(HostWayland& host, Form1& form) {
  form_ = &form;
  host.onInput = [&form] { form.Form_KeyPress(); };
  host.onMove = [&form] { form.Form_MouseMove(); };
  host.onClose = [this] { Unload(); };
}

void Form1Wayland::Unload() {
  surfaces_.Close();
  // Before Connect there is no form to tell; afterwards this sets the flag that ends the frame
  // loop, and repeat calls change nothing there.
  if (form_) form_->Form_Unload();
}

}  // namespace kordava
