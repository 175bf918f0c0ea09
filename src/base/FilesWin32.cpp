// ReadWholeFile through the wide API, so a path with any characters opens.
#include "base/FilesWin32.h"

#include <algorithm>

#include "base/Files.h"
#include "base/UnicodeWin32.h"

namespace kordava {

// Opens a path and judges the handle it got, not the name, so the checks and the later reads
// concern the same file. ReadWholeFile relies on this for a size that is never negative, compares
// it with the limit before allocating, then reads until the buffer is full; a failure part way
// yields nothing rather than a partial result.
HANDLE OpenDiskFile(const std::wstring& path, DWORD share, DWORD flags, LARGE_INTEGER& size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION facts{};
  constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &facts) ||
      (facts.dwFileAttributes & kNoFile) != 0 || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes,
                                                       bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  LARGE_INTEGER size{};
  // Sharing writes lets a file open for writing elsewhere be read, so its length may change after
  // it is measured.
  HANDLE file = OpenDiskFile(Widen(path), FILE_SHARE_READ | FILE_SHARE_WRITE, 0, size);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    if (tooLarge) *tooLarge = true;
  } else {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      // ReadFile counts in a DWORD, so larger files go in pieces of at most 1 GiB: 2.5 GiB asks
      // for 1, 1 and 0.5.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD got = 0;
      // Success with zero bytes means the file now ends before its measured size; without this
      // test the loop would never finish.
      if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) {
        ok = false;
        break;
      }
      done += got;
    }
    if (ok) result = std::move(bytes);
  }
  CloseHandle(file);
  return result;
}

}  // namespace kordava
