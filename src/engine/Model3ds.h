// The 3DS reader: a byte span in, one merged triangle mesh out. It trusts nothing in the file:
// every chunk length is checked against its parent, counts are bounded by the bytes their chunk
// holds before anything is allocated, face indices are checked against their object's vertices,
// and vertices that are not finite numbers are dropped with their faces. A damaged file gives
// what is valid in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

// The lists' sizes before damaged parts are dropped: what reading the file would allocate.
struct ModelCounts {
  std::size_t vertices = 0, faces = 0;
  bool uvs = false;
};
ModelCounts Count3ds(std::span<const std::uint8_t> bytes);

// Reads every mesh object. A model whose mesh would take more than `memoryBudget` bytes
// (EstimatedMeshBytes of its counts) is refused before anything is allocated: an empty model,
// with `overBudget` set when given.
ModelData Read3ds(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget = UINT64_MAX,
                  bool* overBudget = nullptr);

// 3DS files are mapped whole; larger ones are refused.
inline constexpr std::size_t kMax3dsFileBytes = std::size_t{1} << 30;

// Why a model file gave nothing.
enum class ModelError { None, NoFile, FileTooLarge, TooMuchMemory };

// The memory a model may take: a quarter of the machine's.
std::uint64_t ModelMemoryBudget();

// Reads the file at the UTF-8 `path` within ModelMemoryBudget. A path that names no file, a file
// that cannot be read and a model too large give an empty model (`error`, when given, says why).
ModelData Read3dsFile(std::string_view path, ModelError* error = nullptr);

// What Read3dsFile would say of the file, from its size and its lists' counts, without reading
// the model.
ModelError Check3dsFile(std::string_view path);

// The limit that `error` went over, in Czech for the user's messages; empty for the others.
std::string ModelTooLargeText(ModelError error);

}  // namespace kordava
