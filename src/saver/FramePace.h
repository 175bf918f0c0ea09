// The pace of a frame loop that must not draw more often than a given interval (the preview),
// and when drawing pauses altogether (the display is off).
#pragma once

#include <chrono>

namespace kordava {

class FramePace {
 public:
  using Clock = std::chrono::steady_clock;

  // At most one frame every `interval`; zero for no limit.
  explicit FramePace(Clock::duration interval) : interval_(interval) {}

  // How long to wait at `now` before the next frame may begin; zero when it may begin now.
  Clock::duration WaitBefore(Clock::time_point now) const;
  // A frame begins at `now`. The next is due one interval later, or at once when the loop fell
  // more than an interval behind (a slow frame, a wait that overslept): late frames are not
  // caught up in a burst.
  void FrameBegins(Clock::time_point now);

 private:
  Clock::duration interval_;
  Clock::time_point next_{};
};

// What Windows says about the console's display.
enum class DisplayState { Off, On, Dimmed };

// Drawing pauses while the display is off: nobody sees it, and the processor rests. A dimmed
// display is still seen.
bool PausesDrawing(DisplayState state);

}  // namespace kordava
