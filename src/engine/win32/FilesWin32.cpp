// ReadWholeFile through the wide API, so a path with any characters opens.
#include <windows.h>

#include "base/win32/Unicode.h"
#include "engine/Files.h"

namespace kordava {

// Loads a file into a buffer sized from its length, then fills it read by read. The limit is
// checked before the buffer is allocated; `tooLarge` turns true only when the size was obtained
// and exceeds `maxBytes`, which tells that case from other failures.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes,
                                                       bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file, &size) && size.QuadPart >= 0;
  if (sized && static_cast<unsigned long long>(size.QuadPart) > maxBytes && tooLarge)
    *tooLarge = true;
  if (sized && static_cast<unsigned long long>(size.QuadPart) <= maxBytes) {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      // ReadFile counts in a 32-bit DWORD, so one request is capped at 1 GiB; 2.5 GiB needs at
      // least three.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD got = 0;
      // No bytes before the buffer is full means the file has shrunk; the part read is dropped.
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
