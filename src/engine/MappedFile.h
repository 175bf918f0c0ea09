// A file's bytes mapped read-only into memory, for the 3DS reader: a large model is then read
// from the system's file cache without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kordava {

class MappedFile {
 public:
  // Maps the file at the UTF-8 `path`; nullptr when it cannot be opened or mapped, or is larger
  // than `maxBytes` (then `tooLarge`, when given, is set). An empty file gives an empty view.
  static std::unique_ptr<MappedFile> Open(std::string_view path, std::size_t maxBytes,
                                          bool* tooLarge = nullptr);
  virtual ~MappedFile() = default;
  virtual std::span<const std::uint8_t> Bytes() const = 0;
};

}  // namespace kordava
