// A file's bytes mapped read-only into memory, for the model readers: a large model is then read
// from the system's file cache without a copy. Only a regular file is read: a folder, a FIFO or
// a device is no file here, and is opened without waiting for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kordava {

class MappedFile {
 public:
  // Maps the file at the UTF-8 `path`; nullptr when it cannot be opened or mapped, is no regular
  // file, or is larger than `maxBytes` (then `tooLarge`, when given, is set). An empty file gives
  // an empty view.
  static std::unique_ptr<MappedFile> Open(std::string_view path, std::size_t maxBytes,
                                          bool* tooLarge = nullptr);
  // Maps `relative` (segments joined by '/', as BufferPathOf gives them) below `folder` (ending
  // in a separator, or empty for the current folder), and only when the file it reaches is
  // inside that folder: on Linux the resolved file must lie in the resolved folder, on Windows
  // no step below the folder may be a link or junction. Nothing outside is opened.
  static std::unique_ptr<MappedFile> OpenInside(std::string_view folder, std::string_view relative,
                                                std::size_t maxBytes);
  virtual ~MappedFile() = default;
  virtual std::span<const std::uint8_t> Bytes() const = 0;
};

}  // namespace kordava
