// The traced MappedFile: no disk, only the files the test put in `traced::files`.
#include "TracedFiles.h"

#include <string_view>

#include "base/MappedFile.h"

namespace kordava {

// Both ways of opening a file end in one lookup in the shared map, which logs the path and wraps
// the stored bytes without copying them.
std::map<std::string, std::vector<std::uint8_t>> traced::files;
std::vector<std::string> traced::asked;

namespace {

class MemoryFile final : public MappedFile {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }

 private:
  // Refers to the map's own entry, so that entry must outlive this object; adding other entries
  // does not move it.
  const std::vector<std::uint8_t>& bytes_;
};

std::unique_ptr<MappedFile> Serve(const std::string& path, std::size_t maxBytes) {
  // Logged before the lookup, so refused paths are listed too.
  traced::asked.push_back(path);
  const auto file = traced::files.find(path);
  if (file == traced::files.end() || file->second.size() > maxBytes) return nullptr;
  return std::make_unique<MemoryFile>(file->second);
}

}  // namespace

// The flag is never written, even when null is returned.
std::unique_ptr<MappedFile> MappedFile::Open(std::string_view path, std::size_t maxBytes, bool*) {
  return Serve(std::string(path), maxBytes);
}

std::unique_ptr<MappedFile> MappedFile::OpenInside(std::string_view folder,
                                                   std::string_view relative,
                                                   std::size_t maxBytes) {
  // No separator is added: "a" and "b" give "ab", so the folder must end in its own slash.
  return Serve(std::string(folder) + std::string(relative), maxBytes);
}

}  // namespace kordava
