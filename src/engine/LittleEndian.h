// Little-endian numbers at a byte pointer, as the binary model formats (3DS, STL, glTF) and the
// BMP and TGA headers store them. The caller has checked that the bytes are there.
#pragma once

#include <cstdint>
#include <cstring>

namespace kordava {

inline std::uint16_t U16At(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t U32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline float FloatAt(const std::uint8_t* p) {
  const std::uint32_t bits = U32At(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace kordava
