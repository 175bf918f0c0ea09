// The one type every folder uses for a window: an HWND carried as a number, so portable code
// can hold and pass windows without <windows.h>.
#pragma once

#include <cstdint>

namespace kordava {

// A window handle (HWND) carried as a number; 0 means none.
using WindowHandle = std::uintptr_t;

}  // namespace kordava
