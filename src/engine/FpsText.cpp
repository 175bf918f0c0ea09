// The frames-per-second figure.
#include "engine/FpsText.h"

#include <cmath>
#include <cstdint>

namespace kordava {
namespace {

// Seven rows of five bits, the leftmost pixel in the highest bit.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

// The null for a character without a glyph lets TextQuads skip it; the match is exact, so 'f'
// finds nothing.
const Glyph* Find(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// The first call only starts the clock, so frames_ counts the intervals between presents: 61 calls
// spaced 1/60 s apart make 60 frames in one second.
void FpsCounter::Frame(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    start_ = now;
    frames_ = 0;
    return;
  }
  ++frames_;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (seconds >= 1.0) {
    // Divides by the time that really passed, which may exceed a second: 45 frames over 1.5 s give
    // 30.
    text_ = "FPS: " + std::to_string(static_cast<long>(std::lround(frames_ / seconds)));
    start_ = now;
    frames_ = 0;
  }
}

std::vector<float> TextQuads(const std::string& text, float x, float y, float scale) {
  std::vector<float> quads;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = Find(text[i]);
    if (!glyph) continue;
    // Six font pixels a character are five columns and a blank one. Counting by i keeps the gap of
    // a skipped character: with x 10 and scale 2 the third one starts at 34.
    const float left = x + static_cast<float>(i) * 6 * scale;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        // 0x10 is the highest of the five bits, so column 0 is the left edge: a row of 0x11 lights
        // columns 0 and 4.
        if (!(glyph->rows[row] & (0x10 >> col))) continue;
        const float x0 = left + col * scale, y0 = y + row * scale;
        const float x1 = x0 + scale, y1 = y0 + scale;
        quads.insert(quads.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
      }
  }
  return quads;
}

}  // namespace kordava
