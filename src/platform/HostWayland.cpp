// The Linux saver's Host on Wayland.
#include "platform/HostWayland.h"

namespace kordava {

void HostWayland::PumpEvents() {
  client_.Dispatch(0);
  const WaylandEvents events = client_.TakeEvents();
  if (events.stop || surfaces_.CloseAsked()) {
    if (onClose) onClose();
    return;
  }
  if (events.input && onInput) onInput();
  for (int i = 0; i < events.moves && onMove; ++i) onMove();
}

void HostWayland::WaitForEvents(std::chrono::steady_clock::duration timeout) {
  client_.Dispatch(
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()));
}

// The engine is released by now: the surfaces go, and the compositor hears it before the end.
void HostWayland::DoEndProcess(int exitCode) {
  surfaces_.Close();
  EndNow(exitCode);
}

}  // namespace kordava
