// The 3DS reader: a byte span in, one merged triangle mesh out. It trusts nothing in the file:
// every chunk length is checked against its parent, counts are bounded by the bytes their chunk
// holds before anything is allocated, face indices are checked against their object's vertices,
// and vertices that are not finite numbers are dropped with their faces. A damaged file gives
// what is valid in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kordava {

// Every mesh object of a file, merged. Coordinates as the file has them (Z up).
struct ModelData {
  std::vector<float> positions;          // x, y, z per vertex
  std::vector<float> uvs;                // u, v per vertex; empty when no object has any
  std::vector<std::uint32_t> indices;    // three per face, each below the vertex count
  std::vector<std::uint32_t> smoothing;  // one group mask per face; 0 means faceted

  std::size_t VertexCount() const { return positions.size() / 3; }
  std::size_t FaceCount() const { return indices.size() / 3; }
};

ModelData Read3ds(std::span<const std::uint8_t> bytes);

// Reads the file at the UTF-8 `path`; a path that names no file or a file that cannot be read
// gives an empty model.
ModelData Read3dsFile(std::string_view path);

// 3DS files are mapped whole; larger ones are treated as unreadable.
inline constexpr std::size_t kMax3dsFileBytes = std::size_t{1} << 30;

}  // namespace kordava
