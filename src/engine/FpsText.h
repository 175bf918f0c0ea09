// The frames-per-second figure: its counting and its pixels, in a small font of our own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kordava {

// Counts presented frames and gives the rate over the last whole second or more.
class FpsCounter {
 public:
  using Clock = std::chrono::steady_clock;
  // Counts one frame presented at `now`.
  void Frame(Clock::time_point now);
  // "FPS: 60", or "FPS: --" until a first second has passed.
  const std::string& Text() const { return text_; }

 private:
  Clock::time_point start_{};
  bool started_ = false;
  int frames_ = 0;
  std::string text_ = "FPS: --";
};

// Quads (four x, y corners each, in pixels from the top left) covering the lit pixels of `text`
// in a 5 x 7 font, each font pixel `scale` pixels wide, the text's top left at (x, y). Characters
// outside "0-9 F P S : - ." leave a gap.
std::vector<float> TextQuads(const std::string& text, float x, float y, float scale);

}  // namespace kordava
