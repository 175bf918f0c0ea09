// The saver window on X11.
#include "saver/Form1X11.h"

namespace kordava {

void Form1X11::Connect(HostX11& host, Form1& form) {
  form_ = &form;
  host.onInput = [&form] { form.Form_KeyPress(); };
  host.onClose = [this] { Unload(); };
}

void Form1X11::Unload() {
  window_.Close();
  if (form_) form_->Form_Unload();
}

}  // namespace kordava
