// The X connection and the window the Linux saver draws in: one given by the screen saver daemon
// (or --window-id), the root window, or a window of its own for trying the saver out.
#pragma once

#include <stdexcept>
#include <string>

#include "base/WindowHandle.h"
#include "platform/StopSignalsPosix.h"
#include "settings/Flags.h"

struct _XDisplay;  // Xlib's Display

namespace kordava {

class WindowX11Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one turn of the event dispatch saw.
struct WindowEvents {
  bool input = false;   // a key or a click on a window of our own
  bool closed = false;  // the window went away, or SIGTERM / SIGINT arrived
};

class WindowX11 {
 public:
  // Opens the display and picks the window: --window-id, --window, $XSCREENSAVER_WINDOW,
  // --root, else one of its own. Throws WindowX11Error with a sentence for the user.
  explicit WindowX11(const FlagOptions& options);
  ~WindowX11();
  WindowX11(const WindowX11&) = delete;
  WindowX11& operator=(const WindowX11&) = delete;

  _XDisplay* Display() const { return display_; }
  WindowHandle Handle() const { return window_; }
  bool Own() const { return own_; }
  // False once the window is destroyed, by us or by its owner.
  bool Exists() const;

  void Show();  // maps a window of our own; a given window is left as it is
  void Hide();
  void Close();  // destroys a window of our own; from then on the saver draws nowhere
  WindowEvents Pump();
  // Closes the window and the connection to the display; nothing works on it afterwards.
  void Disconnect();

 private:
  _XDisplay* display_ = nullptr;
  WindowHandle window_ = 0;
  bool own_ = false;
  bool closed_ = false;
  unsigned long deleteAtom_ = 0;
};

}  // namespace kordava
