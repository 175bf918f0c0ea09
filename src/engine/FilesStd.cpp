// ReadWholeFile for the native build (narrow paths are UTF-8 there).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/Files.h"

namespace kordava {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes,
                                                       bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::FILE* file = std::fopen(std::string(path).c_str(), "rb");
  if (!file) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  struct stat info {};
  // The size is known before anything is read: a file over the limit costs nothing.
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
      if (tooLarge) *tooLarge = true;
    } else {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
      // A file that shrank meanwhile is unreadable; one that grew is read as it was measured.
      if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file))
        result = std::move(bytes);
    }
  }
  std::fclose(file);
  return result;
}

}  // namespace kordava
