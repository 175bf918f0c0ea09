// ReadWholeFile for the native build (narrow paths are UTF-8 there).
#include <cstdio>
#include <string>

#include "engine/Files.h"

namespace kordava {

// Reads the file in 64 KiB chunks until a short read marks its end or an error; an empty file
// gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes) {
  std::FILE* file = std::fopen(std::string(path).c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 16];
  bool ok = true;
  while (true) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    // The subtraction cannot wrap, since bytes never outgrows maxBytes; a file of exactly maxBytes
    // still passes.
    if (got > maxBytes - bytes.size()) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace kordava
