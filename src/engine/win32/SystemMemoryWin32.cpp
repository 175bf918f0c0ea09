// PhysicalMemoryBytes for Windows.
#include <windows.h>

#include "engine/SystemMemory.h"

namespace kordava {

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

}  // namespace kordava
