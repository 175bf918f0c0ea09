// The mesh's geometry between the 3DS reader and OpenGL: turning the file's right-handed Z-up
// coordinates into the layer's left-handed ones, centring and fitting, and the per-corner
// arrays (with normals from the smoothing groups) that OpenGL draws. No OpenGL here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Model3ds.h"

namespace kordava {

// The radius of the sphere about its centre that a fitted model fills. With the fixed
// perspective (45 degrees across the window's smaller side) a fitted model at z = 500 and zoom 1
// spans about three quarters of that side, whatever way it turns.
inline constexpr float kStandardRadius = 150.0f;

// What a loaded mesh costs in memory for each vertex and face of the file's lists, from the
// reader's lists to the arrays handed to OpenGL and the driver's copy of them (a file of 12.5
// million faces peaked at 2.09 GB). Models whose estimate exceeds the memory budget are refused.
struct MeshCost {
  std::uint64_t perVertex, perFace;
};
inline constexpr MeshCost kMeshCost{20, 168};

constexpr std::uint64_t EstimatedMeshBytes(std::uint64_t vertices, std::uint64_t faces) {
  return vertices * kMeshCost.perVertex + faces * kMeshCost.perFace;
}

// Mirrors y (and reverses each face's winding to keep it outward), so that the file's
// right-handed coordinates read the same in the layer's left-handed ones: a model seen from its
// front in a modeller is seen from its front here, not mirrored.
void ToLeftHanded(ModelData& model);

// Moves the model's bounding-box centre to the origin and, with `fit`, scales it so that its
// farthest vertex lies kStandardRadius from the centre.
void CentreAndFit(ModelData& model, bool fit);

// Three corners per face: positions, unit normals, texture coordinates.
struct DrawArrays {
  std::vector<float> positions;  // x, y, z
  std::vector<float> normals;    // x, y, z
  std::vector<float> uvs;        // u, v; empty when the model has none
  std::size_t CornerCount() const { return positions.size() / 3; }
};

// With `smooth`, a corner's normal is the sum of the normals of the faces at that position that
// share a smoothing group with its face (faces of group 0 stay flat); without it every face is
// flat. Runs in time and memory linear in the faces, whatever the file's groups.
DrawArrays BuildDrawArrays(const ModelData& model, bool smooth);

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
