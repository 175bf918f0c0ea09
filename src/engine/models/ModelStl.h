// The STL reader, binary and ASCII (any number of solids): triangles only, each with vertices of
// its own, its normal from its corners (the file's facet normals are often wrong or zero). A
// triangle with a corner that is not a finite point is dropped; an ASCII loop of more than three
// corners is cut into triangles in its own plane, as an OBJ polygon is.
#pragma once

#include <cstdint>
#include <span>

#include "engine/models/ModelData.h"

namespace kordava {

// 80 bytes of header, a 32-bit face count and 50 bytes a face: the count matches the size.
bool IsBinaryStl(std::span<const std::uint8_t> bytes);
// "solid" at the start, "facet" after it.
bool IsAsciiStl(std::span<const std::uint8_t> bytes);

ModelCounts CountStl(std::span<const std::uint8_t> bytes);

// The model as the file has it (Z up, as 3D printers build). A model beyond `memoryBudget`
// (EstimatedModelBytes) is refused before anything is allocated: an empty model. Its `problem`
// names the first triangle left out, or why there are none.
ModelData ReadStl(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget = UINT64_MAX);

}  // namespace kordava
