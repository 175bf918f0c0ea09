// The machine's memory for Windows.
#include <windows.h>

#include "engine/SystemMemory.h"

namespace kordava {

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Large pages on Windows need a privilege that users do not have: ordinary pages it is.
void PreferLargePages(void*, std::size_t) {}

// Windows' heap gives blocks this large back to the system when they are freed.
void ReturnFreedMemory() {}

}  // namespace kordava
