// Reading numbers and words from the text model formats (OBJ, ASCII STL), over a byte range
// without copies. Every step checks the end; nothing here allocates.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kordava::text {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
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
    const auto [next, error] = std::from_chars(from, end, value);
    if (error != std::errc() && error != std::errc::result_out_of_range) return false;
    at = next;
    return true;
  }
  // A decimal integer, a sign allowed; false when there is none or it overflows.
  bool Int(std::int64_t& value) {
    const char* from = at;
    if (from != end && *from == '+') ++from;
    const auto [next, error] = std::from_chars(from, end, value);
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
