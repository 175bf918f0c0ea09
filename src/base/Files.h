// Reading a whole file by its UTF-8 path, on both builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kordava {

// The file's bytes, or nothing when it cannot be opened or read, or is larger than `maxBytes`
// (then `tooLarge`, when given, is set; the size is checked before anything is read).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t maxBytes,
                                                       bool* tooLarge = nullptr);

}  // namespace kordava
