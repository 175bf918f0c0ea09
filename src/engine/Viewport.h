// A part of the window's client area that the scene is drawn into on its own, with a projection
// for its own aspect: one monitor of the saver's window.
#pragma once

namespace kordava {

struct Viewport {
  int x = 0, y = 0;           // the top left corner, in client-area pixels
  int width = 0, height = 0;  // in pixels
  bool primary = false;       // the one that shows the frames-per-second figure
  bool operator==(const Viewport&) const = default;
};

}  // namespace kordava
