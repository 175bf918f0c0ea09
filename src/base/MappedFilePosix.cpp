// MappedFile on POSIX systems, over mmap.
#include <fcntl.h>
#include <sys/mman.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/FilesPosix.h"
#include "base/MappedFile.h"

namespace kordava {
namespace {

class PosixMappedFile final : public MappedFile {
 public:
  PosixMappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  ~PosixMappedFile() override {
    if (size_) munmap(data_, size_);
  }
  std::span<const std::uint8_t> Bytes() const override {
    return {static_cast<const std::uint8_t*>(data_), size_};
  }

 private:
  void* data_;
  std::size_t size_;
};

std::unique_ptr<MappedFile> Map(const char* path, std::size_t maxBytes, bool* tooLarge,
                                int extraFlags = 0) {
  if (tooLarge) *tooLarge = false;
  const RegularFile file(path, extraFlags);
  if (!file.IsOpen()) return nullptr;
  if (file.Size() > maxBytes) {
    if (tooLarge) *tooLarge = true;
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(file.Size());
  if (size == 0) return std::make_unique<PosixMappedFile>(nullptr, 0);
  // Not populated at once: the readers' threads fault their own parts of it in side by side,
  // sooner than one thread could map the whole file before them.
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
  if (data == MAP_FAILED) return nullptr;
  return std::make_unique<PosixMappedFile>(data, size);
}

// The path with every link resolved; empty when some part of it does not exist.
std::string Resolved(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(std::string_view path, std::size_t maxBytes,
                                             bool* tooLarge) {
  return Map(std::string(path).c_str(), maxBytes, tooLarge);
}

std::unique_ptr<MappedFile> MappedFile::OpenInside(std::string_view folder,
                                                   std::string_view relative,
                                                   std::size_t maxBytes) {
  const std::string base = folder.empty() ? std::string("./") : std::string(folder);
  std::string inside = Resolved(base);
  const std::string file = Resolved(base + std::string(relative));
  if (inside.empty() || file.empty()) return nullptr;
  if (inside.back() != '/') inside += '/';
  if (file.compare(0, inside.size(), inside) != 0) return nullptr;
  // The resolved path is opened, so a link put in place meanwhile is not followed at its end.
  return Map(file.c_str(), maxBytes, nullptr, O_NOFOLLOW);
}

}  // namespace kordava
