// The buffer URI check: percent-decoding, then segment by segment.
#include "engine/models/BufferPath.h"

#include <algorithm>
#include <vector>

namespace kordava {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' not followed by two hex digits stays itself, as browsers read it.
std::string PercentDecoded(std::string_view uri) {
  std::string text;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && Hex(uri[i + 1]) >= 0 && Hex(uri[i + 2]) >= 0) {
      text += static_cast<char>(Hex(uri[i + 1]) * 16 + Hex(uri[i + 2]));
      i += 2;
    } else {
      text += uri[i];
    }
  }
  return text;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
    if (length == 0 || length > text.size() - i) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Windows opens these devices whatever the folder before them and whatever extension after them
// ("NUL.bin", "com1.tar.gz"); its rule cuts the name at its first dot and drops blanks before it.
bool IsDeviceName(std::string_view segment) {
  std::string_view name = segment.substr(0, segment.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (SameLetters(name, device)) return true;
  if (name.size() < 4) return false;
  const std::string_view port = name.substr(0, 3), number = name.substr(3);
  if (!SameLetters(port, "COM") && !SameLetters(port, "LPT")) return false;
  // COM0..COM9 and the superscripts ¹ ² ³, which Windows counts as digits here.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

constexpr char kOutside[] = "is outside the model's folder";
constexpr char kFolder[] = "names a folder, not a file";

// Why a segment cannot be a name in the path; nothing when it can.
const char* NameProblem(std::string_view segment) {
  // A ':' makes a drive, a stream or a scheme (as in "http://"), each somewhere else.
  if (segment.find(':') != std::string_view::npos) return kOutside;
  for (const char c : segment)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view("<>\"|?*").find(c) != std::string_view::npos)
      return "has a character that Windows cannot hold in a name";
  // Windows drops a trailing dot or blank, so "..." or ".. " would mean something else there.
  if (segment.back() == '.' || segment.back() == ' ') return "has a name ending in a dot or blank";
  if (IsDeviceName(segment)) return "names a device";
  return nullptr;
}

std::optional<std::string> Refused(std::string* why, const char* text) {
  if (why) *why = text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BufferPathOf(std::string_view uri, std::string* why) {
  const std::string text = PercentDecoded(uri);
  if (text.empty()) return Refused(why, "is empty");
  if (text[0] == '/' || text[0] == '\\') return Refused(why, kOutside);
  if (!IsUtf8(text)) return Refused(why, "is not UTF-8");
  std::vector<std::string_view> segments;
  const std::string_view rest(text);
  std::size_t begin = 0;
  while (begin <= rest.size()) {
    const std::size_t end = std::min(rest.find_first_of("/\\", begin), rest.size());
    const std::string_view segment = rest.substr(begin, end - begin);
    begin = end + 1;
    if (segment.empty() || segment == ".") {
      if (end == rest.size()) return Refused(why, kFolder);
      continue;
    }
    if (segment == "..") {
      if (end == rest.size()) return Refused(why, kFolder);
      if (segments.empty()) return Refused(why, kOutside);
      segments.pop_back();
      continue;
    }
    if (const char* problem = NameProblem(segment)) return Refused(why, problem);
    segments.push_back(segment);
  }
  std::string path;
  for (const std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

}  // namespace kordava
