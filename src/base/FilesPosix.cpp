// ReadWholeFile on POSIX systems (narrow paths are UTF-8 there).
#include "base/FilesPosix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/Files.h"

namespace kordava {

RegularFile::RegularFile(const char* path, int extraFlags) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer for ever.
  fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags);
  if (fd_ < 0) return;
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  // Reads of a regular file then behave as usual (a lock would otherwise refuse them).
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes,
                                                       bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  const RegularFile file(std::string(path).c_str());
  if (!file.IsOpen()) return std::nullopt;
  // The size is known before anything is read: a file over the limit costs nothing.
  if (file.Size() > maxBytes) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  // A file that shrank meanwhile is unreadable; one that grew is read as it was measured.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = read(file.Descriptor(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace kordava
