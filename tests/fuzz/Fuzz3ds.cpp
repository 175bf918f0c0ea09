// libFuzzer target: the 3DS reader and the mesh geometry after it, on any bytes.
#include <cstdlib>

#include "engine/MeshGeometry.h"
#include "engine/models/Model3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kordava;
  ModelData model = Read3ds({data, size});
  // What every caller relies on, whatever the file.
  if (model.positions.size() % 3 || model.indices.size() % 3 ||
      model.smoothing.size() != model.FaceCount() ||
      (!model.uvs.empty() && model.uvs.size() != model.VertexCount() * 2))
    std::abort();
  for (std::uint32_t index : model.indices)
    if (index >= model.VertexCount()) std::abort();
  PlaceModel(model, {});
  const std::size_t faces = model.FaceCount();
  const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
  if (arrays.FaceCount() != faces || arrays.normals.size() != arrays.positions.size() ||
      arrays.Bytes() > size * kMaxMeshBytesPerFileByte + 4096)
    std::abort();
  for (std::uint32_t index : arrays.indices)
    if (index >= arrays.VertexCount()) std::abort();
  return 0;
}
