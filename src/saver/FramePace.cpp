// Frame pacing and the display-off pause.
#include "saver/FramePace.h"

namespace kordava {

FramePace::Clock::duration FramePace::WaitBefore(Clock::time_point now) const {
  return now < next_ ? next_ - now : Clock::duration::zero();
}

void FramePace::FrameBegins(Clock::time_point now) {
  // Steady steps of one interval keep the rate even when a wait wakes a little late.
  next_ += interval_;
  if (next_ <= now) next_ = now + interval_;
}

bool PausesDrawing(DisplayState state) {
  return state == DisplayState::Off;
}

}  // namespace kordava
