// MappedFile for Windows: a read-only file mapping, opened through the wide API.
#include <windows.h>

#include <algorithm>

#include "base/FilesWin32.h"
#include "base/MappedFile.h"
#include "base/UnicodeWin32.h"

namespace kordava {
namespace {

class Win32MappedFile final : public MappedFile {
 public:
  Win32MappedFile(const void* view, std::size_t size) : view_(view), size_(size) {}
  ~Win32MappedFile() override {
    if (view_) UnmapViewOfFile(view_);
  }
  std::span<const std::uint8_t> Bytes() const override {
    return {static_cast<const std::uint8_t*>(view_), size_};
  }

 private:
  const void* view_;
  std::size_t size_;
};

std::unique_ptr<MappedFile> Map(const std::wstring& path, std::size_t maxBytes, bool* tooLarge,
                                DWORD flags = 0) {
  if (tooLarge) *tooLarge = false;
  LARGE_INTEGER size{};
  HANDLE file = OpenDiskFile(path, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN | flags, size);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<MappedFile> result;
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    if (tooLarge) *tooLarge = true;
  } else if (size.QuadPart == 0) {
    result = std::make_unique<Win32MappedFile>(nullptr, 0);
  } else if (HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
      result = std::make_unique<Win32MappedFile>(view, static_cast<std::size_t>(size.QuadPart));
    CloseHandle(mapping);  // the view keeps the mapping alive
  }
  CloseHandle(file);
  return result;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(std::string_view path, std::size_t maxBytes,
                                             bool* tooLarge) {
  return Map(Widen(path), maxBytes, tooLarge);
}

// Each step below the folder is looked at before it is taken, and a link, junction or mount
// point (a reparse point) is refused unfollowed: following one could reach another drive or a
// server (which would be sent the user's credentials) before its target could be checked.
std::unique_ptr<MappedFile> MappedFile::OpenInside(std::string_view folder,
                                                   std::string_view relative,
                                                   std::size_t maxBytes) {
  std::wstring path = Widen(folder);
  for (std::size_t begin = 0;;) {
    const std::size_t end = std::min(relative.find('/', begin), relative.size());
    path += Widen(relative.substr(begin, end - begin));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return nullptr;
    if (end == relative.size()) break;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    path += L'\\';
    begin = end + 1;
  }
  // Opened as itself: should the file have become a link meanwhile, it is refused, not followed.
  return Map(path, maxBytes, nullptr, FILE_FLAG_OPEN_REPARSE_POINT);
}

}  // namespace kordava
