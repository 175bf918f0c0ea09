// The Linux saver's Host on X11.
#include "platform/linux/HostX11.h"

#include <cstdio>
#include <cstdlib>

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
  std::fflush(nullptr);
  StopSignalsHandled();
  std::exit(exitCode);
}

// A fatal error ends the process by itself: a stop signal no longer cuts it short.
void HostX11::DoFatal(std::string_view message) {
  StopSignalsHandled();
  HostLinux::DoFatal(message);
}

}  // namespace kordava
