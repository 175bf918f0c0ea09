// The state of a form's controls as the portable forms hold it: plain values that a form's
// handlers change and its Win32 view turns into real child windows. Places are in the form's
// layout unit (twips for the settings dialog and the about box).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace kordava {

// A colour as the forms store it: 0x00BBGGRR for a fixed colour (a COLORREF), or
// kSystemColorFlag | index for one of the system's colours (a GetSysColor index), resolved by the
// view when it draws.
using Color = std::uint32_t;
inline constexpr Color kSystemColorFlag = 0x80000000u;
constexpr Color SystemColor(int index) {
  return kSystemColorFlag | static_cast<Color>(index);
}
constexpr bool IsSystemColor(Color color) {
  return (color & kSystemColorFlag) != 0;
}

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kWindowColor = SystemColor(5);         // COLOR_WINDOW
inline constexpr Color kWindowTextColor = SystemColor(8);     // COLOR_WINDOWTEXT
inline constexpr Color kButtonFaceColor = SystemColor(15);    // COLOR_BTNFACE
inline constexpr Color kButtonShadowColor = SystemColor(16);  // COLOR_BTNSHADOW
inline constexpr Color kButtonTextColor = SystemColor(18);    // COLOR_BTNTEXT

// Left, top, width and height inside the control's container.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Place&) const = default;
};

// The form's standard font, or "MS Sans Serif" 9.75 pt bold in the Central European character
// set (238).
enum class FontKind { Standard, Bold };
enum class Alignment { Left, Center, Right };
// The mouse pointer over a control: the system's arrow, or the arrow with a question mark.
enum class Pointer { Default, ArrowQuestion };

// What every control has.
struct Control {
  Place place;
  std::string toolTip;  // empty: none
  bool enabled = true;
  bool visible = true;
  Pointer pointer = Pointer::Default;
};

struct Label : Control {
  std::string text;
  Color foreColor = kButtonTextColor;
  Color backColor = kButtonFaceColor;
  bool opaque = false;    // false: the surface beneath shows through
  bool autoSize = false;  // sized to its text
  Alignment alignment = Alignment::Left;
  FontKind font = FontKind::Standard;
};

struct TextBox : Control {
  std::string text;
  Color foreColor = kWindowTextColor;
  Color backColor = kWindowColor;
  bool readOnly = false;
  FontKind font = FontKind::Standard;
};

struct CheckBox : Control {
  std::string text;
  bool checked = false;
  FontKind font = FontKind::Standard;
};

// A picture control; `picture` is the form's own number of the picture it shows (0: none).
struct Image : Control {
  int picture = 0;
};

// An outline drawn around a place (the settings dialog's render-mode marker).
struct Shape : Control {
  Color borderColor = kBlack;
};

// A group frame with its caption (none drawn when empty); `bordered` false draws nothing at all.
struct Frame : Control {
  std::string text;
  bool bordered = true;
};

// A straight line from (x1, y1) to (x2, y2), in the container's coordinates.
struct Line {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = kButtonShadowColor;
};

// A scroll bar. Its value runs from `minimum` at the left (top) end to `maximum` at the right
// (bottom) end; `maximum` may lie below `minimum`, and the value then falls from left to right.
//
// Notifications: `Change` after every move of the value, whatever moved it (an arrow, the track,
// a key, the end of a thumb drag, an assignment by the program), and never when an assignment
// leaves the value as it was; `Scroll` each time a thumb drag reaches a position.
class ScrollBar : public Control {
 public:
  ScrollBar() = default;
  ScrollBar(std::int16_t minimum, std::int16_t maximum, std::int16_t value)
      : minimum_(minimum), maximum_(maximum), value_(Clamp(value)) {}

  std::function<void()> Change;
  std::function<void()> Scroll;
  int smallChange = 1;  // an arrow click or arrow key
  int largeChange = 1;  // a click on the track or Page Up/Down

  std::int16_t minimum() const { return minimum_; }
  std::int16_t maximum() const { return maximum_; }
  std::int16_t value() const { return value_; }
  std::int16_t low() const { return std::min(minimum_, maximum_); }
  std::int16_t high() const { return std::max(minimum_, maximum_); }

  // A new range. The value stays where it was when the range holds it, and is pulled to the
  // range's nearer end otherwise, with a Change as for any move.
  void SetRange(std::int16_t minimum, std::int16_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    const std::int16_t next = Clamp(value_);
    if (next == value_) return;
    value_ = next;
    if (Change) Change();
  }

  // The value moves to `value`, kept inside the range; Change follows when it moved.
  void SetValue(std::int16_t value) {
    const std::int16_t next = Clamp(value);
    if (next == value_) return;
    value_ = next;
    if (Change) Change();
  }
  // The thumb is being dragged and stands at `value`: the value follows, then Scroll.
  void Drag(std::int16_t value) {
    value_ = Clamp(value);
    if (Scroll) Scroll();
  }
  // The thumb was let go at `value`: the value goes there and one Change follows.
  void EndDrag(std::int16_t value) {
    value_ = Clamp(value);
    if (Change) Change();
  }

  // Distance and positions along the track, 0 at the left (top) end, as a Win32 scroll bar
  // counts them.
  int TrackLength() const { return high() - low(); }
  int TrackOf(std::int16_t value) const {
    return maximum_ >= minimum_ ? value - minimum_ : minimum_ - value;
  }
  std::int16_t ValueAtTrack(int track) const {
    track = std::clamp(track, 0, TrackLength());
    return static_cast<std::int16_t>(maximum_ >= minimum_ ? minimum_ + track : minimum_ - track);
  }
  // The value `steps` arrow or track steps toward the right (positive) or left (negative) end.
  std::int16_t Stepped(int steps) const { return ValueAtTrack(TrackOf(value_) + steps); }

 private:
  std::int16_t Clamp(std::int16_t value) const { return std::clamp(value, low(), high()); }

  std::int16_t minimum_ = 0;
  std::int16_t maximum_ = 100;
  std::int16_t value_ = 0;
};

}  // namespace kordava
