// Geometry of the mesh: handedness, centring, normals and rotations.
#include "engine/MeshGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <unordered_map>

namespace kordava {
namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 Sub(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Add(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// `v` made one long, or `otherwise` when it has no direction.
Vec3 Unit(Vec3 v, Vec3 otherwise = {0, 0, -1}) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length > 0) || !std::isfinite(length)) return otherwise;
  return {v.x / length, v.y / length, v.z / length};
}
Vec3 At(const std::vector<float>& p, std::uint32_t i) {
  return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
}

// A vertex position by its exact bits, so that the corners of a texture seam that the file
// splits still share their normal.
struct PositionKey {
  std::uint32_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
struct PositionKeyHash {
  std::size_t operator()(const PositionKey& k) const {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= k.y + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= k.z + 0x85157AF5ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};
PositionKey KeyOf(Vec3 p) {
  PositionKey key{};
  // +0 folds -0 into 0 so that the two match.
  const float x = p.x + 0.0f, y = p.y + 0.0f, z = p.z + 0.0f;
  std::memcpy(&key.x, &x, 4);
  std::memcpy(&key.y, &y, 4);
  std::memcpy(&key.z, &z, 4);
  return key;
}

// Up to this many corners at one position, each corner's normal sums exactly the faces that
// share a group with its own; beyond it (only a hostile file gets there) the sums go by group
// bit, which keeps the time linear.
constexpr std::size_t kExactCorners = 64;

// Smooth normals for the corners (face * 3 + k) whose faces have groups; others are untouched.
void SmoothNormals(const ModelData& model, const std::vector<Vec3>& faceNormals,
                   std::vector<Vec3>& corners) {
  const std::size_t faces = model.FaceCount();
  const auto groupsOf = [&](std::size_t f) {
    return f < model.smoothing.size() ? model.smoothing[f] : 0u;
  };
  // Each grouped corner's position, numbered; then the corners listed by position.
  std::unordered_map<PositionKey, std::uint32_t, PositionKeyHash> ids;
  std::vector<std::uint32_t> positionOf(faces * 3, 0xFFFFFFFF);
  for (std::size_t c = 0; c < faces * 3; ++c) {
    if (!groupsOf(c / 3)) continue;
    const auto [it, added] = ids.try_emplace(KeyOf(At(model.positions, model.indices[c])),
                                             static_cast<std::uint32_t>(ids.size()));
    positionOf[c] = it->second;
  }
  std::vector<std::uint32_t> start(ids.size() + 1, 0);
  for (std::uint32_t id : positionOf)
    if (id != 0xFFFFFFFF) ++start[id + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> list(start.back());
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t c = 0; c < faces * 3; ++c)
    if (positionOf[c] != 0xFFFFFFFF) list[fill[positionOf[c]]++] = static_cast<std::uint32_t>(c);

  for (std::size_t id = 0; id + 1 < start.size(); ++id) {
    const std::uint32_t* at = list.data() + start[id];
    const std::size_t count = start[id + 1] - start[id];
    if (count <= kExactCorners) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t mine = groupsOf(at[i] / 3);
        Vec3 sum{0, 0, 0};
        for (std::size_t j = 0; j < count; ++j)
          if (groupsOf(at[j] / 3) & mine) sum = Add(sum, faceNormals[at[j] / 3]);
        corners[at[i]] = Unit(sum, corners[at[i]]);
      }
    } else {
      Vec3 byBit[32] = {};
      for (std::size_t i = 0; i < count; ++i)
        for (std::uint32_t g = groupsOf(at[i] / 3); g; g &= g - 1)
          byBit[std::countr_zero(g)] = Add(byBit[std::countr_zero(g)], faceNormals[at[i] / 3]);
      for (std::size_t i = 0; i < count; ++i) {
        Vec3 sum{0, 0, 0};
        for (std::uint32_t g = groupsOf(at[i] / 3); g; g &= g - 1)
          sum = Add(sum, byBit[std::countr_zero(g)]);
        corners[at[i]] = Unit(sum, corners[at[i]]);
      }
    }
  }
}

}  // namespace

void ToLeftHanded(ModelData& model) {
  for (std::size_t i = 1; i < model.positions.size(); i += 3)
    model.positions[i] = -model.positions[i];
  for (std::size_t f = 0; f + 2 < model.indices.size(); f += 3)
    std::swap(model.indices[f + 1], model.indices[f + 2]);
}

void CentreAndFit(ModelData& model, bool fit) {
  if (model.positions.empty()) return;
  float low[3], high[3];
  for (int k = 0; k < 3; ++k) low[k] = high[k] = model.positions[k];
  for (std::size_t i = 0; i < model.positions.size(); ++i) {
    const int k = static_cast<int>(i % 3);
    low[k] = std::min(low[k], model.positions[i]);
    high[k] = std::max(high[k], model.positions[i]);
  }
  // Centre and radius in double: a file may hold coordinates near the float range's ends.
  double centre[3], radius2 = 0;
  for (int k = 0; k < 3; ++k) centre[k] = (static_cast<double>(low[k]) + high[k]) / 2;
  for (std::size_t v = 0; v < model.VertexCount(); ++v) {
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = model.positions[v * 3 + k] - centre[k];
      d2 += d * d;
    }
    radius2 = std::max(radius2, d2);
  }
  const double radius = std::sqrt(radius2);
  const double factor = fit && radius > 0 ? kStandardRadius / radius : 1.0;
  for (std::size_t i = 0; i < model.positions.size(); ++i)
    model.positions[i] = static_cast<float>((model.positions[i] - centre[i % 3]) * factor);
}

DrawArrays BuildDrawArrays(const ModelData& model, bool smooth) {
  DrawArrays arrays;
  const std::size_t faces = model.FaceCount();
  arrays.positions.resize(faces * 9);
  arrays.normals.resize(faces * 9);
  const bool hasUvs = model.uvs.size() == model.VertexCount() * 2 && !model.uvs.empty();
  if (hasUvs) arrays.uvs.resize(faces * 6);

  std::vector<Vec3> faceNormals(faces);
  for (std::size_t f = 0; f < faces; ++f) {
    const Vec3 a = At(model.positions, model.indices[f * 3]);
    const Vec3 b = At(model.positions, model.indices[f * 3 + 1]);
    const Vec3 c = At(model.positions, model.indices[f * 3 + 2]);
    faceNormals[f] = Cross(Sub(b, a), Sub(c, a));  // its length weighs it by its area
  }

  // Flat normals first; smoothing then replaces those of grouped faces.
  std::vector<Vec3> corners(faces * 3);
  for (std::size_t c = 0; c < faces * 3; ++c) corners[c] = Unit(faceNormals[c / 3]);
  if (smooth) SmoothNormals(model, faceNormals, corners);

  for (std::size_t c = 0; c < faces * 3; ++c) {
    const std::uint32_t v = model.indices[c];
    std::memcpy(&arrays.positions[c * 3], &model.positions[v * 3], 12);
    arrays.normals[c * 3] = corners[c].x;
    arrays.normals[c * 3 + 1] = corners[c].y;
    arrays.normals[c * 3 + 2] = corners[c].z;
    if (hasUvs) std::memcpy(&arrays.uvs[c * 2], &model.uvs[v * 2], 8);
  }
  return arrays;
}

Matrix3 AxisRotation(int axis, float degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  switch (axis) {
    case 0:
      return {1, 0, 0, 0, c, -s, 0, s, c};
    case 1:
      return {c, 0, s, 0, 1, 0, -s, 0, c};
    default:
      return {c, -s, 0, s, c, 0, 0, 0, 1};
  }
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
  return m;
}

void Orthonormalize(Matrix3& m) {
  // Gram-Schmidt on the columns.
  Vec3 x{m[0], m[3], m[6]}, y{m[1], m[4], m[7]};
  x = Unit(x);
  const float d = x.x * y.x + x.y * y.y + x.z * y.z;
  y = Unit(Vec3{y.x - d * x.x, y.y - d * x.y, y.z - d * x.z});
  const Vec3 z = Cross(x, y);
  m = {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
}

}  // namespace kordava
