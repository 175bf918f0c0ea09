// The machine's memory and processors on POSIX systems.
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/SystemMemory.h"

namespace kordava {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::size_t ProcessorsAvailable() {
  // The mask grows until it holds every processor the system numbers.
  for (int count = 1024; count <= (1 << 20); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    const bool got = sched_getaffinity(0, size, set) == 0;
    const int available = got ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got) return static_cast<std::size_t>(std::max(available, 1));
    if (errno != EINVAL) break;
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

namespace {

// Whether a virtual machine's balloon hands the guest's free memory back to its host (virtio's
// free page reporting, feature bit 5 of the balloon device). It gives back free blocks of
// huge-page size a few seconds after they were freed, so that there a huge page touched after a
// while of idleness (as when the saver starts) waits for the host to hand its block over again:
// a 100 MB model's load took 1.5-2x as long as with ordinary pages.
bool HostTakesFreeMemory() {
  std::error_code absent;
  try {
    for (const auto& device :
         std::filesystem::directory_iterator("/sys/bus/virtio/drivers/virtio_balloon", absent)) {
      std::ifstream features(device.path() / "features");
      std::string bits;
      if (features >> bits && bits.size() > 5 && bits[5] == '1') return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

void PreferLargePages(void* data, std::size_t bytes) {
  // Transparent huge pages of 2 MB; only whole ones inside the range can be had.
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  static const bool hostTakesFreeMemory = HostTakesFreeMemory();
  if (bytes < kHuge || hostTakesFreeMemory) return;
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
