// Geometry of the mesh: handedness, centring, normals and rotations.
#include "engine/MeshGeometry.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include "base/SystemMemory.h"
#include "engine/Parallel.h"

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

// What the listener has been told: the lists' places once, and faces only as more are final.
class Progress {
 public:
  explicit Progress(BuildListener* listener) : listener_(listener) {}
  bool Slicing() const { return listener_ != nullptr; }
  void Placed(const MeshArrays& arrays) {
    if (listener_ && !placed_) listener_->Placed(arrays);
    placed_ = true;
  }
  void Ready(std::size_t faces) {
    if (listener_ && faces > ready_) listener_->Ready(faces);
    ready_ = std::max(ready_, faces);
  }

 private:
  BuildListener* listener_;
  bool placed_ = false;
  std::size_t ready_ = 0;
};

// Runs `fill(begin, end)` over the faces slice by slice, so that a listener can draw the first
// slices while the later ones are built, and tells it of each slice filled. A slice is large
// enough to share among threads and a draw call's cost is lost in it.
template <typename Fill>
void InSlices(std::size_t faces, Progress& progress, Fill fill) {
  constexpr std::size_t kSliceFaces = 65536, kMaxSlices = 32;
  const std::size_t slices =
      progress.Slicing() ? std::clamp<std::size_t>(faces / kSliceFaces, 1, kMaxSlices) : 1;
  for (std::size_t s = 0; s < slices; ++s) {
    const std::size_t end = faces * (s + 1) / slices;
    fill(faces * s / slices, end);
    progress.Ready(end);
  }
}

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

// For every vertex, the first vertex at the same position (by exact coordinates). The vertices
// are dealt by hash into buckets (in vertex order within each), and each bucket finds its
// positions in a table small enough to stay in the cache; the buckets go over the threads.
ScratchList<std::uint32_t> FirstAtPosition(const std::vector<float>& positions,
                                           std::size_t threads) {
  constexpr int kBucketBits = 8;
  constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  const std::size_t vertices = positions.size() / 3;
  const auto bucketOf = [&](std::size_t v) {
    return HashOf(&positions[v * 3]) >> (64 - kBucketBits);
  };
  // Per thread and bucket: the count, then where that thread's part of the bucket starts.
  std::vector<std::size_t> start(threads * kBuckets, 0);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* counts = &start[part * kBuckets];
    for (std::size_t v = begin; v < end; ++v) ++counts[bucketOf(v)];
  });
  std::vector<std::size_t> bucketStart(kBuckets + 1, 0);
  std::size_t sum = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    bucketStart[b] = sum;
    for (std::size_t t = 0; t < threads; ++t) sum += std::exchange(start[t * kBuckets + b], sum);
  }
  bucketStart[kBuckets] = sum;
  ScratchList<std::uint32_t> order(vertices);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* next = &start[part * kBuckets];
    for (std::size_t v = begin; v < end; ++v)
      order[next[bucketOf(v)]++] = static_cast<std::uint32_t>(v);
  });
  ScratchList<std::uint32_t> first(vertices);
  InParallel(kBuckets, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::vector<std::uint32_t> table;
    for (std::size_t b = begin; b < end; ++b) {
      const std::size_t from = bucketStart[b], count = bucketStart[b + 1] - from;
      table.assign(TableSize(count), kNone);
      const std::size_t mask = table.size() - 1;
      for (std::size_t i = from; i < from + count; ++i) {
        const std::uint32_t v = order[i];
        const float* p = &positions[v * 3];
        for (std::size_t h = HashOf(p) & mask;; h = (h + 1) & mask) {
          if (table[h] == kNone) {
            table[h] = first[v] = v;
            break;
          }
          if (SameBits(&positions[table[h] * 3], p)) {
            first[v] = table[h];
            break;
          }
        }
      }
    }
  });
  return first;
}

// The corners at each position, in corner order: those at position p (named by its first vertex)
// are corners[end[p - 1] .. end[p]) (from 0 for p = 0). A counting sort over the threads.
struct CornersByPosition {
  ScratchList<std::uint32_t> end, corners;
  std::size_t Begin(std::size_t p) const { return p ? end[p - 1] : 0; }
};

CornersByPosition GroupCorners(const std::vector<std::uint32_t>& indices,
                               const ScratchList<std::uint32_t>& first, std::size_t threads) {
  CornersByPosition by;
  by.end = ScratchList<std::uint32_t>(first.size());
  InParallel(first.size(), threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::fill(by.end.data() + begin, by.end.data() + end, 0u);
  });
  const std::size_t corners = indices.size();
  InParallel(corners, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t c = begin; c < end; ++c)
      std::atomic_ref<std::uint32_t>(by.end[first[indices[c]]])
          .fetch_add(1, std::memory_order_relaxed);
  });
  // Each position's start; the fill below moves it to the position's end.
  std::uint32_t sum = 0;
  for (std::uint32_t& count : by.end) sum += std::exchange(count, sum);
  by.corners = ScratchList<std::uint32_t>(corners);
  InParallel(corners, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t c = begin; c < end; ++c) {
      std::atomic_ref<std::uint32_t> slot(by.end[first[indices[c]]]);
      by.corners[slot.fetch_add(1, std::memory_order_relaxed)] = static_cast<std::uint32_t>(c);
    }
  });
  return by;
}

// Up to this many grouped corners at one position, each corner's normal sums exactly the faces
// that share a group with its own; beyond it (only a hostile file gets there) the sums go by
// group bit, which keeps the time linear.
constexpr std::size_t kExactCorners = 64;

// The smooth normal of each corner of one position, from its faces' normals and groups. Where
// every face there has the same groups, one sum serves them all.
void SmoothNormals(const Vec3* faceNormals, const std::uint32_t* groups, std::size_t count,
                   Vec3* out) {
  bool shared = true;
  Vec3 all{0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    all = Add(all, faceNormals[i]);
    shared = shared && groups[i] == groups[0];
  }
  if (shared) {
    // A sum with no direction (faces that cancel out) leaves each corner its own face's.
    const Vec3 one = Unit(all, {0, 0, 0});
    const bool none = one.x == 0 && one.y == 0 && one.z == 0;
    for (std::size_t i = 0; i < count; ++i) out[i] = none ? Unit(faceNormals[i]) : one;
  } else if (count <= kExactCorners) {
    for (std::size_t i = 0; i < count; ++i) {
      Vec3 sum{0, 0, 0};
      for (std::size_t j = 0; j < count; ++j)
        if (groups[j] & groups[i]) sum = Add(sum, faceNormals[j]);
      out[i] = Unit(sum, Unit(faceNormals[i]));
    }
  } else {
    Vec3 byBit[32] = {};
    for (std::size_t i = 0; i < count; ++i)
      for (std::uint32_t g = groups[i]; g; g &= g - 1)
        byBit[std::countr_zero(g)] = Add(byBit[std::countr_zero(g)], faceNormals[i]);
    for (std::size_t i = 0; i < count; ++i) {
      Vec3 sum{0, 0, 0};
      for (std::uint32_t g = groups[i]; g; g &= g - 1) sum = Add(sum, byBit[std::countr_zero(g)]);
      out[i] = Unit(sum, Unit(faceNormals[i]));
    }
  }
}

// The vertices one thread adds beyond the model's own: a model vertex with another normal,
// found again by (model vertex, normal bits) in an open-addressing table that grows with them.
// Their final numbers are known only when every thread is done, so corners keep a local number
// until then.
class ExtraVertices {
 public:
  // The local number of model vertex `v` with `normal`, added when new.
  std::uint32_t Find(std::uint32_t v, const float* normal) {
    if (sources.size() * 3 >= table_.size() * 2) Grow();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = HashOf(normal, v) & mask;; h = (h + 1) & mask) {
      const std::uint32_t id = table_[h];
      if (id == kNone) {
        table_[h] = static_cast<std::uint32_t>(sources.size());
        sources.push_back(v);
        normals.insert(normals.end(), normal, normal + 3);
        return table_[h];
      }
      if (sources[id] == v && SameBits(&normals[id * 3], normal)) return id;
    }
  }

  std::vector<std::uint32_t> sources;  // the model vertex of each
  std::vector<float> normals;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> corners;  // (corner, local number)

 private:
  void Grow() {
    table_.assign(std::max<std::size_t>(64, table_.size() * 2), kNone);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t id = 0; id < sources.size(); ++id) {
      std::size_t h = HashOf(&normals[id * 3], sources[id]) & mask;
      while (table_[h] != kNone) h = (h + 1) & mask;
      table_[h] = static_cast<std::uint32_t>(id);
    }
  }
  std::vector<std::uint32_t> table_;
};

// The file's own normals for every vertex, made unit long: the quick way where each has a
// direction, so that no vertex splits and no corner looks beyond its vertex. False, with
// `normals` unspecified, when one has none.
bool GivenNormals(const std::vector<float>& given, std::size_t threads,
                  std::vector<float>& normals) {
  const std::size_t vertices = given.size() / 3;
  ResizeInLargePages(normals, vertices * 3);
  std::atomic<bool> fits{true};
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t v = begin; v < end; ++v) {
      const Vec3 n = Unit({given[v * 3], given[v * 3 + 1], given[v * 3 + 2]}, {0, 0, 0});
      if (n.x == 0 && n.y == 0 && n.z == 0) {
        fits.store(false, std::memory_order_relaxed);
        return;
      }
      normals[v * 3] = n.x;
      normals[v * 3 + 1] = n.y;
      normals[v * 3 + 2] = n.z;
    }
  });
  return fits.load();
}

// Whether every face has three vertices of its own, in its place in the lists (as triangle
// soups like STL come, the winding maybe reversed).
bool IsSoup(const std::vector<std::uint32_t>& indices, std::size_t vertices, std::size_t threads) {
  const std::size_t faces = indices.size() / 3;
  if (faces * 3 != vertices) return false;
  std::atomic<bool> soup{true};
  InParallel(faces, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t f = begin; f < end; ++f) {
      const std::uint32_t* at = &indices[f * 3];
      if (at[0] / 3 != f || at[1] / 3 != f || at[2] / 3 != f || at[0] == at[1] || at[1] == at[2] ||
          at[0] == at[2]) {
        soup.store(false, std::memory_order_relaxed);
        return;
      }
    }
  });
  return soup.load();
}

// A soup without smoothing groups: each face's normal for its own three vertices, slice by slice.
void SoupNormals(MeshArrays& out, std::size_t threads, Progress& progress) {
  ReserveInLargePages(out.normals, out.VertexCount() * 3);
  progress.Placed(out);
  InSlices(out.FaceCount(), progress, [&](std::size_t from, std::size_t to) {
    out.normals.resize(to * 9);
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t f = from + begin; f < from + end; ++f) {
        const Vec3 n = Unit(FaceNormal(out.positions, &out.indices[f * 3]));
        for (std::size_t k = 0; k < 3; ++k) {
          float* at = &out.normals[(f * 3 + k) * 3];
          at[0] = n.x;
          at[1] = n.y;
          at[2] = n.z;
        }
      }
    });
  });
}

// Every face flat, where no corner takes a normal from beyond its own face (no smoothing groups,
// no normals of the file): each face gets three vertices of its own, in face order, so that no
// vertex needs to be found again. Built slice by slice.
void Faceted(MeshArrays& out, std::size_t threads, Progress& progress) {
  const std::size_t faces = out.FaceCount();
  const bool hasUvs = !out.uvs.empty();
  MeshArrays flat;
  flat.indices = std::move(out.indices);  // each face's corners are renumbered in place
  ReserveInLargePages(flat.positions, faces * 9);
  ReserveInLargePages(flat.normals, faces * 9);
  if (hasUvs) ReserveInLargePages(flat.uvs, faces * 6);
  progress.Placed(flat);
  InSlices(faces, progress, [&](std::size_t from, std::size_t to) {
    flat.positions.resize(to * 9);
    flat.normals.resize(to * 9);
    if (hasUvs) flat.uvs.resize(to * 6);
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t f = from + begin; f < from + end; ++f) {
        std::uint32_t* at = &flat.indices[f * 3];
        const Vec3 n = Unit(FaceNormal(out.positions, at));
        for (std::size_t k = 0; k < 3; ++k) {
          const std::size_t c = f * 3 + k;
          std::memcpy(&flat.positions[c * 3], &out.positions[at[k] * 3], 12);
          flat.normals[c * 3] = n.x;
          flat.normals[c * 3 + 1] = n.y;
          flat.normals[c * 3 + 2] = n.z;
          if (hasUvs) std::memcpy(&flat.uvs[c * 2], &out.uvs[at[k] * 2], 8);
          at[k] = static_cast<std::uint32_t>(c);  // read above, and by no other face
        }
      }
    });
  });
  out = std::move(flat);
}

}  // namespace

void ToLeftHanded(ModelData& model) {
  // A vertex is far less work than a face.
  InParallel(model.VertexCount(), ThreadsFor(model.VertexCount(), Work::kVertices),
             [&](std::size_t begin, std::size_t end, std::size_t) {
               for (std::size_t v = begin; v < end; ++v) {
                 model.positions[v * 3 + 1] = -model.positions[v * 3 + 1];
                 if (v * 3 + 1 < model.normals.size())
                   model.normals[v * 3 + 1] = -model.normals[v * 3 + 1];
               }
             });
  InParallel(model.FaceCount(), ThreadsFor(model.FaceCount(), Work::kVertices),
             [&](std::size_t begin, std::size_t end, std::size_t) {
               for (std::size_t f = begin; f < end; ++f)
                 std::swap(model.indices[f * 3 + 1], model.indices[f * 3 + 2]);
             });
}

void CentreAndFit(ModelData& model, bool fit) {
  const std::size_t vertices = model.VertexCount();
  if (vertices == 0) return;
  const std::size_t threads = ThreadsFor(vertices, Work::kVertices);
  const float* p = model.positions.data();
  // The box, each thread over its range, then together.
  struct Box {
    float low[3], high[3];
  };
  std::vector<Box> boxes(threads, Box{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}});
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    Box& box = boxes[part];
    for (std::size_t v = begin; v < end; ++v)
      for (int k = 0; k < 3; ++k) {
        box.low[k] = std::min(box.low[k], p[v * 3 + k]);
        box.high[k] = std::max(box.high[k], p[v * 3 + k]);
      }
  });
  Box box = boxes[0];
  for (const Box& b : boxes)
    for (int k = 0; k < 3; ++k) {
      box.low[k] = std::min(box.low[k], b.low[k]);
      box.high[k] = std::max(box.high[k], b.high[k]);
    }
  // Centre and radius in double: a file may hold coordinates near the float range's ends.
  double centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = (static_cast<double>(box.low[k]) + box.high[k]) / 2;
  std::vector<double> radii2(threads, 0.0);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    for (std::size_t v = begin; v < end; ++v) {
      double d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const double d = p[v * 3 + k] - centre[k];
        d2 += d * d;
      }
      radii2[part] = std::max(radii2[part], d2);
    }
  });
  const double radius = std::sqrt(*std::max_element(radii2.begin(), radii2.end()));
  const double factor = fit && radius > 0 ? kStandardRadius / radius : 1.0;
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t i = begin * 3; i < end * 3; ++i)
      model.positions[i] = static_cast<float>((model.positions[i] - centre[i % 3]) * factor);
  });
}

namespace {

MeshArrays Build(ModelData&& model, bool smooth, Progress& progress) {
  MeshArrays out;
  const std::size_t faces = model.FaceCount(), vertices = model.VertexCount();
  std::vector<std::uint32_t> groups = std::move(model.smoothing);
  if (!smooth) groups.clear();
  const bool anyGroups = std::any_of(groups.begin(), groups.end(), [](auto g) { return g != 0; });
  out.positions = std::move(model.positions);
  if (model.uvs.size() == vertices * 2) out.uvs = std::move(model.uvs);
  // The file's own normals, where it gives them, take the place of the groups'.
  std::vector<float> given;
  if (smooth && model.normals.size() == vertices * 3) given = std::move(model.normals);
  out.indices = std::move(model.indices);
  model = {};
  // Where the first slices are drawn while the rest are built, the drawing keeps a processor.
  const std::size_t threads =
      std::max<std::size_t>(ThreadsFor(faces, Work::kFaces) - progress.Slicing(), 1);
  if (!given.empty() && GivenNormals(given, threads, out.normals)) return out;
  out.normals = std::vector<float>();
  if (!anyGroups && given.empty()) {
    if (IsSoup(out.indices, vertices, threads)) {
      SoupNormals(out, threads, progress);
    } else {
      Faceted(out, threads, progress);
    }
    return out;
  }
  groups.resize(faces, 0);

  // Without groups no corner looks beyond its own vertex, so each vertex is its own position.
  ScratchList<std::uint32_t> first;
  if (anyGroups) {
    first = FirstAtPosition(out.positions, threads);
  } else {
    first = ScratchList<std::uint32_t>(vertices);
    InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t v = begin; v < end; ++v) first[v] = static_cast<std::uint32_t>(v);
    });
  }
  CornersByPosition by = GroupCorners(out.indices, first, threads);
  first = {};

  // Room for the extra vertices from the start (a corner needs at most one), so that the lists
  // keep their places while the first faces are drawn; the room not used is never touched.
  const std::size_t room = vertices + faces * 3;
  const auto roomy = [room](std::vector<float>& list, std::size_t width) {
    if (list.empty()) return;
    std::vector<float> all;
    ReserveInLargePages(all, room * width);
    all.insert(all.end(), list.begin(), list.end());
    list = std::move(all);
  };
  roomy(out.positions, 3);
  roomy(out.uvs, 2);
  ReserveInLargePages(out.normals, room * 3);
  out.normals.resize(vertices * 3);
  ScratchList<std::uint8_t> used(vertices);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::fill(used.data() + begin, used.data() + end, std::uint8_t{0});
  });
  // A face is final once the positions of its vertices are, which the highest of its vertices
  // (each at or after its position's first) tells: the highest of each block of faces, and of
  // all blocks before.
  constexpr std::size_t kBlock = 4096;
  std::vector<std::uint32_t> highest((faces + kBlock - 1) / kBlock, 0);
  InParallel(highest.size(), threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t b = begin; b < end; ++b) {
      const std::size_t to = std::min(faces * 3, (b + 1) * kBlock * 3);
      highest[b] = *std::max_element(&out.indices[b * kBlock * 3], out.indices.data() + to);
    }
  });
  for (std::size_t b = 1; b < highest.size(); ++b)
    highest[b] = std::max(highest[b], highest[b - 1]);
  progress.Placed(out);

  // The positions slice by slice, each slice's ranges over the threads, so that every vertex (and
  // every corner) is one thread's. A vertex keeps the normal of its first corner; a corner that
  // needs another gets an extra vertex, numbered after the slice.
  constexpr std::size_t kSlicePositions = 32768, kMaxSlices = 32;
  const std::size_t slices =
      progress.Slicing() ? std::clamp<std::size_t>(vertices / kSlicePositions, 1, kMaxSlices) : 1;
  std::size_t readyBlocks = 0;
  for (std::size_t slice = 0; slice < slices; ++slice) {
    const std::size_t from = vertices * slice / slices, to = vertices * (slice + 1) / slices;
    std::vector<ExtraVertices> extras(threads);
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
      ExtraVertices& mine = extras[part];
      std::vector<std::uint32_t> atGroups;
      std::vector<Vec3> faceNormals, normals;
      for (std::size_t p = from + begin; p < from + end; ++p) {
        const std::size_t at0 = by.Begin(p), count = by.end[p] - at0;
        if (count == 0) continue;
        // The position's corners are this thread's alone: put back in corner order in place.
        std::uint32_t* at = by.corners.data() + at0;
        std::sort(at, at + count);
        faceNormals.resize(count);
        normals.resize(count);
        atGroups.resize(count);
        // The grouped corners first, in corner order, for their smooth normals.
        std::size_t grouped = 0;
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t f = at[i] / 3;
          if (!groups[f]) continue;
          faceNormals[grouped] = FaceNormal(out.positions, &out.indices[f * 3]);
          atGroups[grouped++] = groups[f];
        }
        SmoothNormals(faceNormals.data(), atGroups.data(), grouped, normals.data());
        for (std::size_t i = 0, g = 0; i < count; ++i) {
          const std::uint32_t c = at[i];
          const std::uint32_t v = out.indices[c];
          const bool own = !given.empty() && !std::isnan(given[v * 3]);
          Vec3 normal;
          if (groups[c / 3]) normal = normals[g++];
          if (own || !groups[c / 3]) {
            const Vec3 flat = Unit(FaceNormal(out.positions, &out.indices[c / 3 * 3]));
            normal = own ? Unit({given[v * 3], given[v * 3 + 1], given[v * 3 + 2]}, flat) : flat;
          }
          const float n[3] = {normal.x, normal.y, normal.z};
          if (!used[v]) {
            used[v] = 1;
            std::memcpy(&out.normals[v * 3], n, 12);
          } else if (!SameBits(&out.normals[v * 3], n)) {
            mine.corners.emplace_back(c, mine.Find(v, n));
          }
        }
      }
    });
    // The slice's extra vertices follow those before, thread by thread. Their corners are
    // renumbered only now: the faces reading the model vertices' positions are done.
    for (const ExtraVertices& e : extras) {
      const auto next = static_cast<std::uint32_t>(out.VertexCount());
      for (const auto& [corner, local] : e.corners) out.indices[corner] = next + local;
      for (const std::uint32_t v : e.sources) {
        const float p[3] = {out.positions[v * 3], out.positions[v * 3 + 1],
                            out.positions[v * 3 + 2]};
        out.positions.insert(out.positions.end(), p, p + 3);
        if (!out.uvs.empty()) {
          const float uv[2] = {out.uvs[v * 2], out.uvs[v * 2 + 1]};
          out.uvs.insert(out.uvs.end(), uv, uv + 2);
        }
      }
      out.normals.insert(out.normals.end(), e.normals.begin(), e.normals.end());
    }
    while (readyBlocks < highest.size() && highest[readyBlocks] < to) ++readyBlocks;
    progress.Ready(std::min(faces, readyBlocks * kBlock));
  }
  return out;
}

}  // namespace

MeshArrays BuildMeshArrays(ModelData&& model, bool smooth, BuildListener* listener) {
  Progress progress(listener);
  MeshArrays out = Build(std::move(model), smooth, progress);
  progress.Placed(out);
  progress.Ready(out.FaceCount());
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
