// MappedFile for Windows: a read-only file mapping, opened through the wide API.
#include <windows.h>

#include "base/win32/Unicode.h"
#include "engine/MappedFile.h"

namespace kordava {
namespace {

// Maps a whole file into memory and lends its bytes as a span over the view. Open checks the size
// against `maxBytes` before mapping and closes both handles itself, so the object owns just the
// view; its destructor unmaps it, and a span from Bytes must not be used after that.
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

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(std::string_view path, std::size_t maxBytes,
                                             bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  // Sharing only reads makes the opening fail while someone holds the file open for writing.
  HANDLE file =
      CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<MappedFile> result;
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file, &size) && size.QuadPart >= 0;
  if (sized && static_cast<unsigned long long>(size.QuadPart) > maxBytes && tooLarge)
    *tooLarge = true;
  if (sized && static_cast<unsigned long long>(size.QuadPart) <= maxBytes) {
    // Windows will not map an empty file, so one gets a null view and size 0, and the destructor
    // skips the unmapping.
    if (size.QuadPart == 0) {
      result = std::make_unique<Win32MappedFile>(nullptr, 0);
    } else if (HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
        result = std::make_unique<Win32MappedFile>(view, static_cast<std::size_t>(size.QuadPart));
      CloseHandle(mapping);  // the view keeps the mapping alive
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace kordava
