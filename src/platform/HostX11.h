// The Host of the Linux saver on X11: the event dispatch of its X window.
#pragma once

#include <functional>
#include <string>

#include "platform/HostLinux.h"
#include "platform/WindowX11.h"

namespace kordava {

class HostX11 final : public HostLinux {
 public:
  HostX11(SettingsStore& store, WindowX11& window, std::string programFolder)
      : HostLinux(store, std::move(programFolder)), window_(window) {}

  // What the saver window does with a key or click on its own window, and with the window
  // going away or a stop signal.
  std::function<void()> onInput;
  std::function<void()> onClose;

  void PumpEvents() override;
  // The daemon owns the cursor of its windows; a window of our own keeps it for trying.
  void SetCursorShown(bool) override {}

 protected:
  void DoEndProcess(int exitCode) override;

 private:
  WindowX11& window_;
};

}  // namespace kordava
