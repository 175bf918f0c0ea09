// The 3DS reader: a byte span in, one merged triangle mesh out. It trusts nothing in the file:
// every chunk length is checked against its parent, counts are bounded by the bytes their chunk
// holds before anything is allocated, face indices are checked against their object's vertices,
// and vertices that are not finite numbers are dropped with their faces. A damaged file gives
// what is valid in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/models/ModelData.h"

namespace kordava {

// Coordinates as the file has them: right-handed, Z up.
ModelCounts Count3ds(std::span<const std::uint8_t> bytes);

// Reads every mesh object. A model whose mesh would take more than `memoryBudget` bytes
// (EstimatedMeshBytes of its counts) is refused before anything is allocated: an empty model.
// Its `problem` names the first face left out, or why there are none.
ModelData Read3ds(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget = UINT64_MAX);

}  // namespace kordava
