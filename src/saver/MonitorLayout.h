// Where the saver's one window lies and where on it each monitor's picture goes: the window
// covers every monitor (the virtual screen), and each monitor gets a viewport of its own.
#pragma once

#include <vector>

#include "engine/Viewport.h"

namespace kordava {

// A rectangle in virtual-screen pixels; right and bottom are exclusive, as in a Win32 RECT.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

struct Monitor {
  ScreenRect rect;
  bool primary = false;
};

struct MonitorLayout {
  ScreenRect window;                // the union of the monitors
  std::vector<Viewport> viewports;  // in the window's client pixels; the primary's last
};

// The window over `monitors` (which may lie at negative coordinates, overlap or leave gaps) and
// one viewport per monitor, in the order given with the primary moved last, so that where
// monitors overlap the primary's picture is the one on top. Monitors without area are left
// out; with none left, the layout is empty.
MonitorLayout LayOutMonitors(const std::vector<Monitor>& monitors);

}  // namespace kordava
