// The machine's memory for the native build.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/SystemMemory.h"

namespace kordava {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void PreferLargePages(void* data, std::size_t bytes) {
  // Transparent huge pages of 2 MB; only whole ones inside the range can be had.
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void ReturnFreedMemory() {
  malloc_trim(0);
}

}  // namespace kordava
