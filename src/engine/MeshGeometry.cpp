// Geometry of the mesh: handedness, centring, normals and rotations.
#include "engine/MeshGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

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

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A float's bits, with -0 folded into 0 so that the two match.
std::uint32_t BitsOf(float f) {
  const float folded = f + 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &folded, 4);
  return bits;
}
bool SameBits(const float* a, const float* b) {
  return BitsOf(a[0]) == BitsOf(b[0]) && BitsOf(a[1]) == BitsOf(b[1]) &&
         BitsOf(a[2]) == BitsOf(b[2]);
}
std::uint64_t HashOf(const float* p, std::uint64_t seed = 0) {
  std::uint64_t h = seed;
  for (int k = 0; k < 3; ++k) {
    h = (h ^ BitsOf(p[k])) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}
// A power of two with room for `count` entries at a load of at most two thirds.
std::size_t TableSize(std::size_t count) {
  std::size_t size = 16;
  while (size < count + count / 2) size *= 2;
  return size;
}

Vec3 FaceNormal(const std::vector<float>& p, const std::uint32_t* corners) {
  const Vec3 a = At(p, corners[0]), b = At(p, corners[1]), c = At(p, corners[2]);
  return Cross(Sub(b, a), Sub(c, a));  // its length weighs it by its area
}

// Numbers the distinct positions (by exact coordinates): one id per vertex.
std::vector<std::uint32_t> PositionIds(const std::vector<float>& positions, std::size_t& count) {
  const std::size_t vertices = positions.size() / 3;
  std::vector<std::uint32_t> ids(vertices);
  // Open addressing over the first vertex of each position.
  std::vector<std::uint32_t> table(TableSize(vertices), kNone);
  const std::size_t mask = table.size() - 1;
  count = 0;
  for (std::size_t v = 0; v < vertices; ++v) {
    const float* p = &positions[v * 3];
    for (std::size_t h = HashOf(p) & mask;; h = (h + 1) & mask) {
      const std::uint32_t first = table[h];
      if (first == kNone) {
        table[h] = static_cast<std::uint32_t>(v);
        ids[v] = static_cast<std::uint32_t>(count++);
        break;
      }
      if (SameBits(&positions[first * 3], p)) {
        ids[v] = ids[first];
        break;
      }
    }
  }
  return ids;
}

// Up to this many grouped corners at one position, each corner's normal sums exactly the faces
// that share a group with its own; beyond it (only a hostile file gets there) the sums go by
// group bit, which keeps the time linear.
constexpr std::size_t kExactCorners = 64;

// The smooth normal of every grouped corner at a position whose faces have different groups,
// listed position by position in corner order. `mixedIds` numbers those positions.
struct MixedNormals {
  std::vector<std::uint32_t> next;  // per mixed position, where its next corner's normal is
  std::vector<Vec3> normals;
};

MixedNormals NormalsWhereGroupsDiffer(const ModelData& model,
                                      const std::vector<std::uint32_t>& positionIds,
                                      const std::vector<std::uint32_t>& mixedIds,
                                      std::size_t mixedCount) {
  const std::size_t faces = model.FaceCount();
  MixedNormals mixed;
  std::vector<std::uint32_t>& start = mixed.next;
  start.assign(mixedCount + 1, 0);
  const auto idOf = [&](std::size_t c) { return mixedIds[positionIds[model.indices[c]]]; };
  for (std::size_t c = 0; c < faces * 3; ++c)
    if (model.smoothing[c / 3] && idOf(c) != kNone) ++start[idOf(c) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  // Each listed corner's face: its normal and groups.
  struct Corner {
    Vec3 faceNormal;
    std::uint32_t groups;
  };
  std::vector<Corner> list(start.back());
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t c = 0; c < faces * 3; ++c)
      if (model.smoothing[c / 3] && idOf(c) != kNone)
        list[fill[idOf(c)]++] = {FaceNormal(model.positions, &model.indices[c / 3 * 3]),
                                 model.smoothing[c / 3]};
  }
  mixed.normals.resize(list.size());
  for (std::size_t id = 0; id < mixedCount; ++id) {
    const Corner* at = list.data() + start[id];
    Vec3* out = mixed.normals.data() + start[id];
    const std::size_t count = start[id + 1] - start[id];
    if (count <= kExactCorners) {
      for (std::size_t i = 0; i < count; ++i) {
        Vec3 sum{0, 0, 0};
        for (std::size_t j = 0; j < count; ++j)
          if (at[j].groups & at[i].groups) sum = Add(sum, at[j].faceNormal);
        out[i] = Unit(sum, Unit(at[i].faceNormal));
      }
    } else {
      Vec3 byBit[32] = {};
      for (std::size_t i = 0; i < count; ++i)
        for (std::uint32_t g = at[i].groups; g; g &= g - 1)
          byBit[std::countr_zero(g)] = Add(byBit[std::countr_zero(g)], at[i].faceNormal);
      for (std::size_t i = 0; i < count; ++i) {
        Vec3 sum{0, 0, 0};
        for (std::uint32_t g = at[i].groups; g; g &= g - 1)
          sum = Add(sum, byBit[std::countr_zero(g)]);
        out[i] = Unit(sum, Unit(at[i].faceNormal));
      }
    }
  }
  start.pop_back();
  return mixed;
}

// Smooth normals by position: the sum of the grouped faces' normals at each position, which is
// every grouped corner's answer where all faces there share one mask, and the exact answers for
// the corners where they do not.
struct SmoothData {
  std::vector<std::uint32_t> positionIds;  // per vertex
  std::vector<Vec3> sums;                  // per position
  std::vector<std::uint32_t> mixedIds;     // per position: kNone where its faces share a mask
  MixedNormals mixed;
};

SmoothData SmoothByPosition(const ModelData& model) {
  SmoothData data;
  std::size_t count = 0;
  data.positionIds = PositionIds(model.positions, count);
  data.sums.assign(count, Vec3{0, 0, 0});
  // A position's mask (0: none yet), and whether a different one met it there.
  std::vector<std::uint32_t> masks(count, 0);
  std::vector<bool> mixed(count);
  std::size_t mixedCount = 0;
  for (std::size_t f = 0; f < model.FaceCount(); ++f) {
    const std::uint32_t groups = model.smoothing[f];
    if (!groups) continue;
    const std::uint32_t* corners = &model.indices[f * 3];
    const Vec3 normal = FaceNormal(model.positions, corners);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t p = data.positionIds[corners[k]];
      data.sums[p] = Add(data.sums[p], normal);
      if (masks[p] == 0) {
        masks[p] = groups;
      } else if (masks[p] != groups && !mixed[p]) {
        mixed[p] = true;
        ++mixedCount;
      }
    }
  }
  // The masks' room numbers the mixed positions.
  data.mixedIds = std::move(masks);
  std::uint32_t next = 0;
  for (std::size_t p = 0; p < count; ++p) data.mixedIds[p] = mixed[p] ? next++ : kNone;
  if (mixedCount)
    data.mixed = NormalsWhereGroupsDiffer(model, data.positionIds, data.mixedIds, mixedCount);
  return data;
}

// The output's vertices beyond the model's own: a model vertex with another normal. Found by
// (model vertex, normal bits) in an open-addressing table that grows with them.
class ExtraVertices {
 public:
  explicit ExtraVertices(std::size_t first) : first_(first) {}
  // The vertex for model vertex `v` with `normal`, added to `out` when new.
  std::uint32_t Find(MeshArrays& out, std::uint32_t v, const float* normal) {
    if (sources_.size() * 3 >= table_.size() * 2) Grow(out);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = HashOf(normal, v) & mask;; h = (h + 1) & mask) {
      const std::uint32_t id = table_[h];
      if (id == kNone) {
        table_[h] = Add(out, v, normal);
        return table_[h];
      }
      if (sources_[id - first_] == v && SameBits(&out.normals[id * 3], normal)) return id;
    }
  }

 private:
  std::uint32_t Add(MeshArrays& out, std::uint32_t v, const float* normal) {
    const std::uint32_t id = static_cast<std::uint32_t>(out.VertexCount());
    const float p[3] = {out.positions[v * 3], out.positions[v * 3 + 1], out.positions[v * 3 + 2]};
    const float n[3] = {normal[0], normal[1], normal[2]};
    out.positions.insert(out.positions.end(), p, p + 3);
    out.normals.insert(out.normals.end(), n, n + 3);
    if (!out.uvs.empty()) {
      const float uv[2] = {out.uvs[v * 2], out.uvs[v * 2 + 1]};
      out.uvs.insert(out.uvs.end(), uv, uv + 2);
    }
    sources_.push_back(v);
    return id;
  }
  void Grow(MeshArrays& out) {
    table_.assign(std::max<std::size_t>(64, table_.size() * 2), kNone);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const std::uint32_t id = static_cast<std::uint32_t>(first_ + i);
      std::size_t h = HashOf(&out.normals[id * 3], sources_[i]) & mask;
      while (table_[h] != kNone) h = (h + 1) & mask;
      table_[h] = id;
    }
  }
  std::size_t first_;
  std::vector<std::uint32_t> table_;
  std::vector<std::uint32_t> sources_;  // the model vertex of each
};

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

MeshArrays BuildMeshArrays(ModelData&& model, bool smooth) {
  MeshArrays out;
  const std::size_t faces = model.FaceCount(), vertices = model.VertexCount();
  if (model.smoothing.size() != faces) model.smoothing.resize(faces, 0);
  if (!smooth) std::fill(model.smoothing.begin(), model.smoothing.end(), 0u);
  SmoothData smoothData;
  if (std::any_of(model.smoothing.begin(), model.smoothing.end(), [](auto g) { return g != 0; }))
    smoothData = SmoothByPosition(model);
  const std::vector<std::uint32_t> groups = std::move(model.smoothing);

  // The model's vertices stay the first ones, each with the normal of the first corner at it.
  out.positions = std::move(model.positions);
  if (model.uvs.size() == vertices * 2) out.uvs = std::move(model.uvs);
  out.normals.resize(vertices * 3);
  out.indices = std::move(model.indices);
  model = {};
  std::vector<bool> used(vertices);
  ExtraVertices extras(vertices);
  for (std::size_t f = 0; f < faces; ++f) {
    std::uint32_t* corners = &out.indices[f * 3];
    const Vec3 flat = Unit(FaceNormal(out.positions, corners));
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = corners[k];
      Vec3 normal = flat;
      if (groups[f]) {
        const std::uint32_t p = smoothData.positionIds[v];
        const std::uint32_t mixedId = smoothData.mixedIds[p];
        normal = mixedId == kNone ? Unit(smoothData.sums[p], flat)
                                  : smoothData.mixed.normals[smoothData.mixed.next[mixedId]++];
      }
      const float n[3] = {normal.x, normal.y, normal.z};
      if (!used[v]) {
        used[v] = true;
        std::memcpy(&out.normals[v * 3], n, 12);
      } else if (!SameBits(&out.normals[v * 3], n)) {
        corners[k] = extras.Find(out, v, n);
      }
    }
  }
  return out;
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
