// A MappedFile of the test's own, linked in place of the engine's: it serves files from memory
// and notes every file asked for, so a test sees each file a reader would open.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kordava::traced {

// The files there are, by full path (a folder and a relative path joined).
extern std::map<std::string, std::vector<std::uint8_t>> files;
// Every path asked for, in order.
extern std::vector<std::string> asked;

}  // namespace kordava::traced
