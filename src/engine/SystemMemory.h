// The machine's physical memory, for refusing models that could not be held.
#pragma once

#include <cstdint>

namespace kordava {

// The installed physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

}  // namespace kordava
