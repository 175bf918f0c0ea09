// Number texts as the user sees and stores them: locale-aware parsing and formatting of the
// settings' numbers, and the rounding rules of scroll-bar positions and file sizes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kordava {

// What the user's locale says about writing numbers. The separator is UTF-8 text (Windows allows
// up to three characters).
struct NumberFormat {
  std::string decimalSeparator = ".";
};

// A text that is not a number (a type mismatch) or a number too large for its type (an overflow).
class ConversionError : public std::runtime_error {
 public:
  enum class Kind { TypeMismatch, Overflow };
  ConversionError(Kind kind, std::string text);
  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  std::string text_;
};

// Text to number: blanks around, an optional sign, digits with at most one locale decimal
// separator, an optional exponent (E or D, sign, digits). Anything else, the empty text included,
// throws TypeMismatch; a finite value beyond the target type's range throws Overflow.
double TextToDouble(std::string_view text, const NumberFormat& format);
float TextToSingle(std::string_view text, const NumberFormat& format);

// Number to text: shortest form with at most 7 (Single) or 15 (Double) significant digits, no
// grouping, no trailing zeros, the locale's separator, exponent form ("1,677722E+07") from
// 10 000 000 up and below 0.0001.
std::string SingleToText(float value, const NumberFormat& format);
std::string DoubleToText(double value, const NumberFormat& format);

// To the nearest 16-bit integer, a half going to the even neighbour (12.5 -> 12, 13.5 -> 14).
// Throws Overflow outside -32768..32767 (NaN included).
std::int16_t SingleToInteger(float value);

// To `decimals` decimal places, a half going to the even digit (0.125 -> 0.12, 0.375 -> 0.38).
double RoundHalfEven(double value, int decimals);

}  // namespace kordava
