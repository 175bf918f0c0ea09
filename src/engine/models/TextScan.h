// Reading numbers and words from the text model formats (OBJ, ASCII STL), over a byte range
// without copies. Every step checks the end; nothing here allocates.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace kordava::text {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

inline bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// The decimal digits from `p` on, which is left past them, appended to `value` (times ten a
// digit, wrapping beyond 19 digits); returns their number. Where the machine keeps a word's first
// byte lowest, eight bytes are looked at together, their digits turned into a number in a few
// products.
[[gnu::always_inline]] inline std::ptrdiff_t ReadDigits(const char*& p, const char* end,
                                                        std::uint64_t& value) {
  const char* first = p;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // Eight digits' values, the first in the lowest byte, as one number.
    const auto eight = [](std::uint64_t digits) {
      digits = digits * 10 + (digits >> 8);
      return (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
              (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
             32;
    };
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // A digit is a byte 0x30 to 0x39: its value after the 3 is taken away is below ten. The
      // high bit of each byte that is not a digit (the sums stay within their bytes).
      const std::uint64_t values = word ^ (kOnes * '0');
      const std::uint64_t others =
          (((values & (kOnes * 0x7F)) + kOnes * 0x76) | values) & (kOnes * 0x80);
      if (others == 0) {
        value = value * 100000000 + eight(values);
        continue;
      }
      const int n = std::countr_zero(others) / 8;
      // The n digits moved to the top bytes: those below them read as leading zeros.
      if (n > 0) value = value * kTens[n] + eight(values << (64 - 8 * n));
      p += n;
      return p - first;
    }
  }
  for (; p != end && IsDigit(*p); ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
  return p - first;
}

// std::from_chars for a float, bit for bit, faster for the usual forms ("-12.3456", "1e-3"): up to
// 19 digits make an integer, which with its power of ten up to 22 gives a double within two units
// of its last place; the float nearest to that is the nearest to the number unless the double
// lies that close to halfway between two floats. Everything else (more digits, larger exponents,
// "nan", "inf", a number at a halfway point) is left to std::from_chars.
inline std::from_chars_result FloatAt(const char* from, const char* end, float& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = from;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // The digits before and after the point as one integer (it wraps beyond 19 digits, which are
  // then left to the standard reader).
  std::uint64_t mantissa = 0;
  const std::ptrdiff_t whole = ReadDigits(p, end, mantissa);
  std::ptrdiff_t fraction = 0;
  if (p != end && *p == '.') {
    ++p;
    fraction = ReadDigits(p, end, mantissa);
  }
  if (whole + fraction == 0 || whole + fraction > 19) return std::from_chars(from, end, value);
  int exponent = -static_cast<int>(fraction);
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool down = q != end && *q == '-';
    if (q != end && (*q == '-' || *q == '+')) ++q;
    const char* digits = q;
    int written = 0;
    for (; q != end && IsDigit(*q) && q - digits < 4; ++q) written = written * 10 + (*q - '0');
    if (q == digits || (q != end && IsDigit(*q))) return std::from_chars(from, end, value);
    exponent += down ? -written : written;
    p = q;
  }
  if (mantissa == 0) {
    value = negative ? -0.0f : 0.0f;
    return {p, std::errc()};
  }
  if (exponent < -22 || exponent > 22) return std::from_chars(from, end, value);
  const double scaled = exponent >= 0 ? static_cast<double>(mantissa) * kPowers[exponent]
                                      : static_cast<double>(mantissa) / kPowers[-exponent];
  // The 29 bits a float has fewer than a double: halfway between two floats is 1 then zeros.
  std::uint64_t bits;
  std::memcpy(&bits, &scaled, sizeof bits);
  const std::int64_t fromHalfway = static_cast<std::int64_t>(bits & 0x1FFFFFFF) - 0x10000000;
  const float rounded = static_cast<float>(scaled);
  if ((fromHalfway >= -4 && fromHalfway <= 4) || rounded > std::numeric_limits<float>::max())
    return std::from_chars(from, end, value);
  value = negative ? -rounded : rounded;
  return {p, std::errc()};
}

// std::from_chars for a 64-bit integer, faster for up to 18 digits.
inline std::from_chars_result IntAt(const char* from, const char* end, std::int64_t& value) {
  const char* p = from;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t n = 0;
  if (const std::ptrdiff_t digits = ReadDigits(p, end, n); digits == 0 || digits > 18)
    return std::from_chars(from, end, value);
  value = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
  return {p, std::errc()};
}

// A cursor over one line or a whole text.
struct Cursor {
  const char* at;
  const char* end;

  bool AtEnd() const { return at == end; }
  void SkipSpace() {
    while (at != end && IsSpace(*at)) ++at;
  }
  // Spaces and line breaks.
  void SkipBlank() {
    while (at != end && (IsSpace(*at) || *at == '\n')) ++at;
  }
  // The next word (up to a space or line break), after spaces.
  std::string_view Word() {
    SkipSpace();
    const char* start = at;
    while (at != end && !IsSpace(*at) && *at != '\n') ++at;
    return {start, static_cast<std::size_t>(at - start)};
  }
  // A number in C form ("-1.5e3", a leading "+" allowed); false, leaving the cursor, when there
  // is none. "nan" and "inf" read as what they say.
  bool Float(float& value) {
    SkipSpace();
    const char* from = at;
    if (from != end && *from == '+') ++from;
    const auto [next, error] = FloatAt(from, end, value);
    if (error != std::errc() && error != std::errc::result_out_of_range) return false;
    at = next;
    return true;
  }
  // A decimal integer, a sign allowed; false when there is none or it overflows.
  bool Int(std::int64_t& value) {
    const char* from = at;
    if (from != end && *from == '+') ++from;
    const auto [next, error] = IntAt(from, end, value);
    if (error != std::errc()) return false;
    at = next;
    return true;
  }
};

// The lines of a text, each without its line break (LF or CR LF); a last line without a break
// counts.
class Lines {
 public:
  Lines(const char* begin, const char* end) : at_(begin), end_(end) {}
  bool Next(Cursor& line) {
    if (at_ == end_) return false;
    const void* found = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
    const char* stop = found ? static_cast<const char*>(found) : end_;
    line = {at_, stop};
    if (stop != at_ && stop[-1] == '\r') --line.end;
    at_ = found ? stop + 1 : end_;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

// Whether `word` is `keyword`, ignoring the letter case of ASCII letters.
inline bool Is(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

}  // namespace kordava::text
