// The Linux saver's Host on X11.
#include "platform/HostX11.h"

namespace kordava {

void HostX11::PumpEvents() {
  const WindowEvents events = window_.Pump();
  if (events.closed) {
    if (onClose) onClose();
  } else if (events.input && onInput) {
    onInput();
  }
}

// The engine is released by now, so the display can be closed.
void HostX11::DoEndProcess(int exitCode) {
  window_.Disconnect();
  EndNow(exitCode);
}

}  // namespace kordava
