// What every caller of a model reader relies on, whatever the file: checked after each reader
// and the mesh geometry that follows it.
#pragma once

#include <cmath>
#include <cstdlib>

#include "engine/MeshGeometry.h"
#include "engine/models/ModelGltf.h"
#include "engine/models/ModelObj.h"
#include "engine/models/ModelStl.h"

namespace kordava::fuzz {

// Within the fuzzer's memory limit.
inline constexpr std::uint64_t kBudget = std::uint64_t{128} << 20;

// `size` is the file's; with `instanced` (glTF, whose nodes may place one mesh many times) the
// model is bounded by the memory budget rather than by the file.
inline void CheckModel(ModelData model, std::size_t size, bool instanced = false) {
  if (model.positions.size() % 3 || model.indices.size() % 3 ||
      (!model.smoothing.empty() && model.smoothing.size() != model.FaceCount()) ||
      (!model.uvs.empty() && model.uvs.size() != model.VertexCount() * 2) ||
      (!model.normals.empty() && model.normals.size() != model.VertexCount() * 3))
    std::abort();
  for (std::uint32_t index : model.indices)
    if (index >= model.VertexCount()) std::abort();
  for (std::uint32_t index : model.indices)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(model.positions[index * 3 + k])) std::abort();
  PlaceModel(model, {});
  const std::size_t faces = model.FaceCount();
  const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
  // A few bytes of text make a vertex, so the arrays may be many times the file, but no more.
  if (arrays.FaceCount() != faces || arrays.normals.size() != arrays.positions.size() ||
      (!instanced && arrays.Bytes() > size * 64 * kMaxMeshBytesPerFileByte + 4096))
    std::abort();
  for (std::uint32_t index : arrays.indices)
    if (index >= arrays.VertexCount()) std::abort();
}

}  // namespace kordava::fuzz
