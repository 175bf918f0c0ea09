// MappedFile for the native build, over mmap.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/MappedFile.h"

namespace kordava {
namespace {

// Owns one mapping, which Open makes and the destructor unmaps, so spans from Bytes are valid only
// while the object lives. Size 0 stands for an empty file with no mapping behind it.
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

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(std::string_view path, std::size_t maxBytes,
                                             bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  // The copy adds the terminating null that a string_view need not have.
  const int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::unique_ptr<MappedFile> result;
  // Only a regular file passes; a directory or pipe gives nullptr with `tooLarge` still false.
  const bool sized = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
  if (sized && static_cast<unsigned long long>(info.st_size) > maxBytes && tooLarge)
    *tooLarge = true;
  // The limit is inclusive: with `maxBytes` 100, a file of 100 bytes is mapped and one of 101 is
  // refused.
  if (sized && static_cast<unsigned long long>(info.st_size) <= maxBytes) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap rejects a length of zero.
    if (size == 0) {
      result = std::make_unique<PosixMappedFile>(nullptr, 0);
    } else {
      // Read from start to end: populate the mapping at once.
      void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (data != MAP_FAILED) result = std::make_unique<PosixMappedFile>(data, size);
    }
  }
  // The mapping outlives its descriptor, so every outcome can close it here.
  close(fd);
  return result;
}

}  // namespace kordava
