// The machine's memory and processors for Windows.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "base/SystemMemory.h"

namespace kordava {

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::size_t ProcessorsAvailable() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// Large pages on Windows need a privilege that users do not have: ordinary pages it is.
void PreferLargePages(void*, std::size_t) {}

// Windows' heap gives blocks this large back to the system when they are freed.
void ReturnFreedMemory() {}

}  // namespace kordava
