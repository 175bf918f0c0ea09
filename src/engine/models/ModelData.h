// What every model reader gives the 3D layer: one merged triangle mesh, and what reading it
// costs before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/SystemMemory.h"

namespace kordava {

// Every mesh of a file, merged, in the file's own coordinates (the readers say which way is up).
struct ModelData {
  FillList<float> positions;        // x, y, z per vertex
  FillList<float> uvs;              // u, v per vertex; empty when no object has any
  FillList<std::uint32_t> indices;  // three per face, each below the vertex count
  // One group mask per face (0: faceted), or none at all when no face has a group.
  FillList<std::uint32_t> smoothing;
  // x, y, z per vertex as the file gives them; empty when it gives none, NaN for a vertex
  // without one (its faces then follow their smoothing group).
  FillList<float> normals;
  // Empty when the whole file was read. Otherwise, in a few English words for the user, why the
  // file gave no faces ("accessor 7 does not exist"), or, when it gave some, the first damaged
  // part that was left out ("face 1203 names vertex 90000 of 4000").
  std::string problem;

  std::size_t VertexCount() const { return positions.size() / 3; }
  std::size_t FaceCount() const { return indices.size() / 3; }
};

// The lists' sizes before damaged parts are dropped: what reading the file would allocate.
struct ModelCounts {
  std::size_t vertices = 0, faces = 0;
  bool uvs = false;
  // What the reader holds beside the model's lists while it reads (its own lists of the file's
  // parts); 0 for a reader that writes straight into place.
  std::uint64_t readerBytes = 0;
};

}  // namespace kordava
