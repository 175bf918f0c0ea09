// How POSIX systems open a file for reading, shared by ReadWholeFile and MappedFile.
#pragma once

#include <cstdint>

namespace kordava {

// `path` opened for reading when it is a regular file. The open does not wait (a FIFO without a
// writer, a device), and anything but a regular file is closed again unread.
class RegularFile {
 public:
  explicit RegularFile(const char* path, int extraFlags = 0);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace kordava
