// Locale-aware number texts; see Numbers.h for the rules.
#include "settings/Numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kordava {
namespace {

// Converts number texts to floating point and back with the user's decimal separator. Parsing goes
// through Normalise, which checks the whole text and rewrites it for strtod; formatting lets
// snprintf write the digits and then swaps the separator in. Both library calls follow the
// process's C locale, and this code counts on '.' being the point there. Failures leave as
// ConversionError with the text as given.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string KindText(ConversionError::Kind kind) {
  return kind == ConversionError::Kind::TypeMismatch ? "type mismatch" : "overflow";
}

// Rewrites `text` into the C locale's notation ("-12.5e3"), or returns false when it is not a
// number in the user's notation.
bool Normalise(std::string_view text, std::string_view separator, std::string& out) {
  // `out` is only appended to, so it must come in empty; after a false return it may hold part of
  // a number.
  size_t pos = 0;
  const size_t end = text.size();
  while (pos < end && IsBlank(text[pos])) ++pos;
  size_t last = end;
  while (last > pos && IsBlank(text[last - 1])) --last;
  text = text.substr(0, last);

  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) out += text[pos++];
  // Counts digits on both sides of the separator, so ".5" and "5." pass but a lone "." does not.
  size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) out += text[pos++], ++digits;
  // An empty separator would match anywhere and put a '.' into whole numbers, hence the first
  // test.
  if (!separator.empty() && text.substr(pos, separator.size()) == separator) {
    pos += separator.size();
    out += '.';
    while (pos < text.size() && IsDigit(text[pos])) out += text[pos++], ++digits;
  }
  if (digits == 0) return false;
  if (pos < text.size() &&
      (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
    ++pos;
    // strtod knows no 'd' exponent, so "1D3" becomes "1e3".
    out += 'e';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) out += text[pos++];
    size_t expDigits = 0;
    while (pos < text.size() && IsDigit(text[pos])) out += text[pos++], ++expDigits;
    if (expDigits == 0) return false;
  }
  // Leftovers reject the text: with ',' as the separator, "1.5" stops at the '.'.
  return pos == text.size();
}

std::string Format(double value, int digits, const NumberFormat& format) {
  if (value == 0) return "0";  // also turns -0 into "0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  std::string text;
  for (const char* p = buffer; *p; ++p) {
    if (*p == '.')
      text += format.decimalSeparator;
    else
      text += *p;
  }
  return text;
}

}  // namespace

// The base class is built first, so the message copies `text` before it is moved into text_.
ConversionError::ConversionError(Kind kind, std::string text)
    : std::runtime_error(KindText(kind) + ": \"" + text + "\""),
      kind_(kind),
      text_(std::move(text)) {}

double TextToDouble(std::string_view text, const NumberFormat& format) {
  std::string normal;
  if (!Normalise(text, format.decimalSeparator, normal))
    throw ConversionError(ConversionError::Kind::TypeMismatch, std::string(text));
  const double value = std::strtod(normal.c_str(), nullptr);
  // Normalise lets no "inf" through, so an infinity here means the number was too large for a
  // double.
  if (std::isinf(value)) throw ConversionError(ConversionError::Kind::Overflow, std::string(text));
  return value;
}

float TextToSingle(std::string_view text, const NumberFormat& format) {
  const double value = TextToDouble(text, format);
  // Must come before the cast, which is undefined for a value out of float's range; "1e39" fits a
  // double but not a float.
  if (std::fabs(value) > FLT_MAX)
    throw ConversionError(ConversionError::Kind::Overflow, std::string(text));
  return static_cast<float>(value);
}

std::string SingleToText(float value, const NumberFormat& format) {
  return Format(value, 7, format);
}

std::string DoubleToText(double value, const NumberFormat& format) {
  return Format(value, 15, format);
}

std::int16_t SingleToInteger(float value) {
  const double rounded = RoundHalfEven(value, 0);
  // Tested after rounding, so 32767.5, which rounds to 32768, overflows. The negated form also
  // catches NaN, for which both comparisons are false.
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    throw ConversionError(ConversionError::Kind::Overflow, SingleToText(value, {}));
  return static_cast<std::int16_t>(rounded);
}

double RoundHalfEven(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // Floor keeps `rest` from 0 up to 1 for negative values too: -2.5 gives -3 and 0.5, and as -3 is
  // odd the result is -2.
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole / scale;
}

}  // namespace kordava
