// The mesh's geometry between the model readers and OpenGL: turning the file's right-handed Z-up
// coordinates into the layer's left-handed ones, centring and fitting, and the arrays (with
// normals from the smoothing groups) that OpenGL draws. No OpenGL here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/SystemMemory.h"
#include "engine/models/ModelData.h"

namespace kordava {

// The radius of the sphere about its centre that a fitted model fills. With the fixed
// perspective (45 degrees across the window's smaller side) a fitted model at z = 500 and zoom 1
// spans about three quarters of that side, whatever way it turns.
inline constexpr float kStandardRadius = 150.0f;

// What a loaded mesh costs at most in memory for each vertex and face of the file's lists while
// its arrays are built: per vertex the reader's position and texture coordinates (with their
// roomier copies until the first faces draw, before any normal is written), its normal, and the
// position tables (first vertex, a mark); per face the reader's face and smoothing group, its
// corners by position, and at worst three vertices of its own (32 bytes each, and about 30 more
// while a thread holds them). The corners' list first holds the search for shared positions, 16
// bytes a vertex: more than the corners only where faces share few vertices, and so need few
// vertices of their own. Models whose estimate exceeds the memory budget are refused.
struct MeshCost {
  std::uint64_t perVertex, perFace;
};
inline constexpr MeshCost kMeshCost{44, 216};

constexpr std::uint64_t EstimatedMeshBytes(std::uint64_t vertices, std::uint64_t faces) {
  return vertices * kMeshCost.perVertex + faces * kMeshCost.perFace;
}

// Where a read model is put before its arrays are built: always into the layer's left-handed
// coordinates (y mirrored in the positions and the file's normals, each face's winding reversed
// to keep it outward), so that a model seen from its front in a modeller is seen from its front
// here, not mirrored; with `centre` its bounding-box centre moved to the origin; with `fit` also
// centred and scaled so that its farthest vertex lies kStandardRadius from the centre.
struct Placing {
  bool centre = true;
  bool fit = true;
};
void PlaceModel(ModelData& model, Placing placing);

// What OpenGL draws: per vertex a position, a unit normal and texture coordinates, and three
// vertex indices a face. A vertex of the file is split only where the corners that use it need
// different normals. A model flat throughout is drawn with flat shading, each face lit by its last
// vertex's normal alone: the file's vertices stay shared, and a face whose last vertex another
// face has already taken gets a copy of it. Where a reflection reads every corner's normal, such a
// model instead gives every face three vertices of its own, in face order, and no indices. The
// texture coordinates are the file's, one pair a vertex.
struct MeshArrays {
  FillList<float> positions;  // x, y, z
  FillList<float> normals;    // x, y, z
  FillList<float> uvs;        // u, v; empty when the model has none
  // Three per face, each below VertexCount(); empty when every three vertices are a face.
  FillList<std::uint32_t> indices;
  // Each face lit by its last vertex's normal (drawn with flat shading); the normals of the other
  // vertices belong to other faces, or to none.
  bool flatShading = false;
  std::size_t VertexCount() const { return positions.size() / 3; }
  std::size_t FaceCount() const { return (indices.empty() ? VertexCount() : indices.size()) / 3; }
  // The memory the lists hold.
  std::size_t Bytes() const {
    return (positions.capacity() + normals.capacity() + uvs.capacity() + indices.capacity()) * 4;
  }
};

// Told of the arrays while they are built, so that they can be drawn meanwhile: `Placed` once
// every list's items have the places they keep (also in the arrays returned; the lists may still
// grow into them), then `Ready(faces)` each time the first `faces` faces and the vertices they
// use are final, the last time with every face. Both are called on the building thread.
class BuildListener {
 public:
  virtual void Placed(const MeshArrays& arrays) = 0;
  virtual void Ready(std::size_t faces) = 0;

 protected:
  ~BuildListener() = default;
};

// What a mesh's normals serve: its lighting alone, or also a reflection, whose sphere mapping
// reads the normal of every corner.
enum class NormalsFor { Lighting, Reflection };

// Builds the arrays from `model`, whose lists it takes over (the model is left empty). With
// `smooth`, a corner's normal is the sum of the normals of the faces at that position (by exact
// coordinates, so a texture seam that the file splits stays smooth) that share a smoothing group
// with its face, each weighed by its area; faces of group 0 stay flat; a vertex with a normal of
// the file's own takes that one. Without it every face is flat. Time and memory are linear in the
// model, whatever its groups. A `listener` hears of the faces as they become final.
MeshArrays BuildMeshArrays(ModelData&& model, bool smooth, BuildListener* listener = nullptr,
                           NormalsFor use = NormalsFor::Lighting);

// The arrays of a model read from a file of n bytes take at most this many times n bytes (plus
// a constant): at worst every corner is a vertex of its own (32 bytes) with its index (4), three
// for a face of 8 bytes in the file, and the lists' growth can double that.
inline constexpr std::size_t kMaxMeshBytesPerFileByte = 26;

// A 3 x 3 rotation, row-major, acting on column vectors.
using Matrix3 = std::array<float, 9>;

inline constexpr Matrix3 kIdentity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Rotation by `degrees` about the X, Y or Z axis (axis 0, 1, 2). Positive turns y towards z
// (about X), z towards x (about Y) and x towards y (about Z).
Matrix3 AxisRotation(int axis, float degrees);
Matrix3 Multiply(const Matrix3& a, const Matrix3& b);
// Keeps a matrix that many small turns were multiplied into a pure rotation.
void Orthonormalize(Matrix3& m);

}  // namespace kordava
