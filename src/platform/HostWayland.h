// The Host of the Linux saver on Wayland: the compositor's events as the saver's input.
#pragma once

#include <functional>
#include <string>

#include "platform/ConnectionWayland.h"
#include "platform/HostLinux.h"
#include "platform/SaverSurfacesWayland.h"

namespace kordava {

class HostWayland final : public HostLinux {
 public:
  HostWayland(SettingsStore& store, ConnectionWayland& client, SaverSurfacesWayland& surfaces,
              std::string programFolder)
      : HostLinux(store, std::move(programFolder)), client_(client), surfaces_(surfaces) {}

  // What the saver window does with a key, button or touch; with one pointer move; and with a
  // stop signal or the compositor closing its window.
  std::function<void()> onInput;
  std::function<void()> onMove;
  std::function<void()> onClose;

  void PumpEvents() override;
  void WaitForEvents(std::chrono::steady_clock::duration timeout) override;
  // The cursor is hidden over every surface of the saver from the moment the pointer enters.
  void SetCursorShown(bool) override {}

 protected:
  void DoEndProcess(int exitCode) override;

 private:
  ConnectionWayland& client_;
  SaverSurfacesWayland& surfaces_;
};

}  // namespace kordava
