// The OBJ reader: the text's vertices (v), texture coordinates (vt), normals (vn) and faces (f,
// corners as v, v/vt, v//vn or v/vt/vn, counted from 1 or, when negative, back from the latest
// of their kind), every group and object merged, polygons cut into triangles in their own plane
// (a fan where it fills them, a concave one by its ears), smoothing groups (s) for the faces the
// file gives no normals. Materials and everything else are skipped.
// Nothing is trusted: an index that names nothing drops its polygon, a vertex that is not a
// finite point drops the polygons that use it, and lines may be of any length, end in CR LF or
// miss the last line break.
#pragma once

#include <cstdint>
#include <span>

#include "engine/models/ModelData.h"

namespace kordava {

// Whether the text's first lines are OBJ statements, one of them a vertex.
bool LooksLikeObj(std::span<const std::uint8_t> bytes);

ModelCounts CountObj(std::span<const std::uint8_t> bytes);

// The model in the file's coordinates (Y up from nearly every program). A model beyond
// `memoryBudget` (EstimatedModelBytes) is refused before anything is allocated: an empty model.
// Its `problem` names the line of the first face left out, or why there are none.
ModelData ReadObj(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget = UINT64_MAX);

// The same with the text cut into `parts` parts read side by side (ReadObj picks their number
// from the file's size and the machine's processors); the model does not depend on it.
ModelData ReadObjInParts(std::span<const std::uint8_t> bytes, std::size_t parts,
                         std::uint64_t memoryBudget = UINT64_MAX);

}  // namespace kordava
