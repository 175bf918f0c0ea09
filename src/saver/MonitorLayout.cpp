// The saver window's layout over the monitors.
#include "saver/MonitorLayout.h"

#include <algorithm>

namespace kordava {

MonitorLayout LayOutMonitors(const std::vector<Monitor>& monitors) {
  std::vector<Monitor> shown;
  for (const Monitor& m : monitors)
    if (m.rect.Width() > 0 && m.rect.Height() > 0) shown.push_back(m);
  MonitorLayout layout;
  // front() below needs an element; on empty viewports Form1::LayOut leaves the window unplaced.
  if (shown.empty()) return layout;
  std::stable_partition(shown.begin(), shown.end(), [](const Monitor& m) { return !m.primary; });

  // Starting from a real rectangle keeps the point (0, 0) out of the union when no monitor reaches
  // it.
  layout.window = shown.front().rect;
  for (const Monitor& m : shown) {
    layout.window.left = std::min(layout.window.left, m.rect.left);
    layout.window.top = std::min(layout.window.top, m.rect.top);
    layout.window.right = std::max(layout.window.right, m.rect.right);
    layout.window.bottom = std::max(layout.window.bottom, m.rect.bottom);
  }
  // Subtracting the window's corner keeps offsets from going negative: with one monitor's left at
  // -1280 and the primary's at 0, the primary's viewport starts at 1280.
  for (const Monitor& m : shown)
    layout.viewports.push_back({m.rect.left - layout.window.left, m.rect.top - layout.window.top,
                                m.rect.Width(), m.rect.Height(), m.primary});
  return layout;
}

}  // namespace kordava
