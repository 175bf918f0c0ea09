// What ends the Linux saver from outside: SIGTERM (the screen saver daemon sends it and nothing
// after) and SIGINT, on X11 and on Wayland alike.
#pragma once

namespace kordava {

// SIGTERM and SIGINT end the saver at its next frame, or a quarter of a second after the signal
// when a load keeps the saver from that frame.
void InstallStopSignals();
bool StopSignalled();
// The process is ending by itself: from here on a stop signal no longer cuts it short (its
// last steps, and the sanitizer's leak check after them, run to the end).
void StopSignalsHandled();
// A stop signal also writes a byte to `fd` (a pipe's end), so that a wait on the other end
// wakes at once.
void WakeOnStopSignal(int fd);

}  // namespace kordava
