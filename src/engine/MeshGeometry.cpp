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
Vec3 At(const FillList<float>& p, std::uint32_t i) {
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

// Runs `fill(begin, end)` over `items` slice by slice where a listener draws the first slices
// while the later ones are built (in one go otherwise). A slice of `sliceItems` is large enough
// to share among threads and for a draw call's cost to be lost in it.
template <typename Fill>
void InSlices(std::size_t items, std::size_t sliceItems, const Progress& progress, Fill fill) {
  constexpr std::size_t kMaxSlices = 32;
  const std::size_t slices =
      progress.Slicing() ? std::clamp<std::size_t>(items / sliceItems, 1, kMaxSlices) : 1;
  for (std::size_t s = 0; s < slices; ++s) fill(items * s / slices, items * (s + 1) / slices);
}
constexpr std::size_t kSliceFaces = 65536, kSlicePositions = 32768;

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
std::uint64_t HashOf(const std::uint32_t* bits, std::uint64_t seed = 0) {
  std::uint64_t h = seed;
  for (int k = 0; k < 3; ++k) {
    h = (h ^ bits[k]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}
std::uint64_t HashOf(const float* p, std::uint64_t seed = 0) {
  const std::uint32_t bits[3] = {BitsOf(p[0]), BitsOf(p[1]), BitsOf(p[2])};
  return HashOf(bits, seed);
}
// A power of two with room for `count` entries at a load of at most two thirds.
std::size_t TableSize(std::size_t count) {
  std::size_t size = 16;
  while (size < count + count / 2) size *= 2;
  return size;
}

Vec3 FaceNormal(const FillList<float>& p, const std::uint32_t* corners) {
  const Vec3 a = At(p, corners[0]), b = At(p, corners[1]), c = At(p, corners[2]);
  return Cross(Sub(b, a), Sub(c, a));  // its length weighs it by its area
}

// The vertices dealt by the hash of their positions into buckets, so that each bucket is read in
// one run: a vertex's entry is its position's bits (as BitsOf gives them) and then the vertex,
// kEntry numbers in all, and bucket b holds entries start[b] .. start[b + 1], in vertex order. A
// counting sort over the threads. The buckets are many enough for each one's entries and table
// to stay in the cache.
struct Buckets {
  static constexpr std::size_t kEntry = 4;
  int bits = 0;  // a vertex's bucket is the top `bits` bits of its position's hash
  std::vector<std::size_t> start;
};

// Per thread and kind, counts (`next[thread * kinds + kind]`) turned into where that thread's
// part of the kind starts, the kinds in order and the threads in order within each; returns
// where each kind starts, and the end.
std::vector<std::size_t> Starts(std::vector<std::size_t>& next, std::size_t threads,
                                std::size_t kinds) {
  std::vector<std::size_t> start(kinds + 1);
  std::size_t sum = 0;
  for (std::size_t k = 0; k < kinds; ++k) {
    start[k] = sum;
    for (std::size_t t = 0; t < threads; ++t) sum += std::exchange(next[t * kinds + k], sum);
  }
  start[kinds] = sum;
  return start;
}

// The entries into `entries`; also starts `first` with every vertex at its own position.
Buckets DealByHash(const FillList<float>& positions, std::size_t threads, std::uint32_t* entries,
                   ScratchList<std::uint32_t>& first) {
  const std::size_t vertices = positions.size() / 3;
  Buckets buckets;
  buckets.bits = std::clamp(static_cast<int>(std::bit_width(vertices >> 13)), 8, 12);
  const std::size_t count = std::size_t{1} << buckets.bits;
  const auto entryOf = [&](std::size_t v) {
    const float* p = &positions[v * 3];
    return std::array<std::uint32_t, Buckets::kEntry>{BitsOf(p[0]), BitsOf(p[1]), BitsOf(p[2]),
                                                      static_cast<std::uint32_t>(v)};
  };
  const auto bucketOf = [&](const auto& entry) {
    return HashOf(entry.data()) >> (64 - buckets.bits);
  };
  std::vector<std::size_t> next(threads * count, 0);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* counts = &next[part * count];
    for (std::size_t v = begin; v < end; ++v) ++counts[bucketOf(entryOf(v))];
  });
  buckets.start = Starts(next, threads, count);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* at = &next[part * count];
    for (std::size_t v = begin; v < end; ++v) {
      const auto entry = entryOf(v);
      std::copy(entry.begin(), entry.end(), &entries[at[bucketOf(entry)]++ * Buckets::kEntry]);
      first[v] = static_cast<std::uint32_t>(v);
    }
  });
  return buckets;
}

// For each vertex of a bucket's `count` entries that is not the first of them at its position,
// that first one, found in `table`: by its place in the bucket, beside its hash's low half, which
// spares most probes a look at the entry. Only these are written: where positions are rarely
// shared, the writes into `first` (whose order is the vertices', not the bucket's) are few.
void FirstInBucket(const std::uint32_t* entries, std::size_t count,
                   std::vector<std::uint64_t>& table, ScratchList<std::uint32_t>& first) {
  constexpr std::uint64_t kFree = ~std::uint64_t{0};
  table.assign(TableSize(count), kFree);
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t* entry = &entries[i * Buckets::kEntry];
    const std::uint64_t hash = HashOf(entry), low = hash << 32;
    for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
      if (table[h] == kFree) {
        table[h] = low | i;
        break;
      }
      if ((table[h] ^ low) >> 32) continue;
      const std::uint32_t* seen = &entries[(table[h] & 0xFFFFFFFF) * Buckets::kEntry];
      if (seen[0] == entry[0] && seen[1] == entry[1] && seen[2] == entry[2]) {
        first[entry[3]] = seen[3];
        break;
      }
    }
  }
}

// For every vertex, the first vertex at the same position (by exact coordinates); the buckets
// go over the threads. `scratch` holds the entries, Buckets::kEntry numbers a vertex; what it
// holds after is unspecified.
ScratchList<std::uint32_t> FirstAtPosition(const FillList<float>& positions, std::size_t threads,
                                           ScratchList<std::uint32_t>& scratch) {
  ScratchList<std::uint32_t> first(positions.size() / 3);
  const Buckets buckets = DealByHash(positions, threads, scratch.data(), first);
  InParallel(buckets.start.size() - 1, threads,
             [&](std::size_t begin, std::size_t end, std::size_t) {
               std::vector<std::uint64_t> table;
               for (std::size_t b = begin; b < end; ++b)
                 FirstInBucket(&scratch[buckets.start[b] * Buckets::kEntry],
                               buckets.start[b + 1] - buckets.start[b], table, first);
             });
  return first;
}

// The position of a vertex, named by the first vertex there: by FirstAtPosition's list, or the
// vertex itself where there is none (no face has a group, so no corner looks beyond its vertex).
struct PositionOf {
  const std::uint32_t* first;  // null where there is none
  std::uint32_t operator()(std::uint32_t v) const { return first ? first[v] : v; }
};

// The corners dealt into blocks of kBlock positions, each block's in corner order: those at the
// positions of block b are corners[start[b] .. start[b + 1]). A counting sort over the threads,
// each over whole blocks of FinalFaces::kBlock faces, whose highest vertices the same pass finds.
struct CornerBlocks {
  static constexpr int kBits = 10;
  static constexpr std::size_t kBlock = std::size_t{1} << kBits;
  std::vector<std::size_t> start;
  ScratchList<std::uint32_t> corners;
  std::vector<std::uint32_t> highest;  // of each block of faces
};

// How many faces are final once the positions before some position are: a face is once the
// highest of its vertices (each at or after its position's first) is before it. Kept by blocks
// of faces, each block's highest vertex with those of all blocks before.
class FinalFaces {
 public:
  static constexpr std::size_t kBlock = 4096;
  // `highest` holds each block's highest vertex.
  FinalFaces(std::size_t faces, std::vector<std::uint32_t> highest)
      : faces_(faces), highest_(std::move(highest)) {
    for (std::size_t b = 1; b < highest_.size(); ++b)
      highest_[b] = std::max(highest_[b], highest_[b - 1]);
  }
  // The faces final once the positions before `position` are; asked with rising positions.
  std::size_t Before(std::size_t position) {
    while (ready_ < highest_.size() && highest_[ready_] < position) ++ready_;
    return std::min(faces_, ready_ * kBlock);
  }

 private:
  std::size_t faces_;
  std::vector<std::uint32_t> highest_;
  std::size_t ready_ = 0;
};

// `room` holds at least as many numbers as there are corners; it becomes the corners' list.
CornerBlocks GroupCorners(const FillList<std::uint32_t>& indices, PositionOf positionOf,
                          std::size_t vertices, std::size_t threads,
                          ScratchList<std::uint32_t> room) {
  const std::size_t corners = indices.size();
  const std::size_t faceBlocks = (corners / 3 + FinalFaces::kBlock - 1) / FinalFaces::kBlock;
  const std::size_t blocks = (vertices + CornerBlocks::kBlock - 1) / CornerBlocks::kBlock;
  // A thread's corners: those of its blocks of faces.
  const auto cornersOf = [corners](std::size_t faceBlock) {
    return std::min(corners, faceBlock * FinalFaces::kBlock * 3);
  };
  const std::uint32_t* index = indices.data();
  const auto blockOf = [=](std::size_t c) { return positionOf(index[c]) >> CornerBlocks::kBits; };
  CornerBlocks by;
  by.highest.resize(faceBlocks);
  // Neighbouring corners mostly lie in one block: each run of them is counted, and placed, in
  // registers.
  std::vector<std::size_t> next(threads * blocks, 0);
  InParallel(faceBlocks, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* counts = &next[part * blocks];
    for (std::size_t f = begin; f < end; ++f) {
      const std::size_t from = cornersOf(f), to = cornersOf(f + 1);
      by.highest[f] = *std::max_element(index + from, index + to);
      std::size_t block = blockOf(from), run = 0;
      for (std::size_t c = from; c < to; ++c, ++run)
        if (const std::size_t b = blockOf(c); b != block) {
          counts[block] += run;
          block = b, run = 0;
        }
      counts[block] += run;
    }
  });
  by.start = Starts(next, threads, blocks);
  InParallel(faceBlocks, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::size_t* at = &next[part * blocks];
    std::uint32_t* placed = room.data();
    const std::size_t from = cornersOf(begin), to = cornersOf(end);
    std::size_t block = from < to ? blockOf(from) : 0, slot = at[block];
    for (std::size_t c = from; c < to; ++c) {
      if (const std::size_t b = blockOf(c); b != block) {
        at[block] = slot;
        block = b, slot = at[b];
      }
      placed[slot++] = static_cast<std::uint32_t>(c);
    }
  });
  by.corners = std::move(room);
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

// The model's lists as the build takes them over.
struct Taken {
  MeshArrays arrays;               // positions, texture coordinates (or none) and indices
  FillList<std::uint32_t> groups;  // each face's smoothing groups; empty when none has any
  FillList<float> given;           // the file's normals, a vertex each; empty when none
};

Taken TakeLists(ModelData&& model, bool smooth) {
  Taken taken;
  const std::size_t vertices = model.VertexCount();
  if (smooth && std::any_of(model.smoothing.begin(), model.smoothing.end(),
                            [](std::uint32_t g) { return g != 0; })) {
    taken.groups = std::move(model.smoothing);
    taken.groups.resize(model.FaceCount(), 0);
  }
  // The file's own normals, where it gives them, take the place of the groups'.
  if (smooth && model.normals.size() == vertices * 3) taken.given = std::move(model.normals);
  taken.arrays.positions = std::move(model.positions);
  if (model.uvs.size() == vertices * 2) taken.arrays.uvs = std::move(model.uvs);
  taken.arrays.indices = std::move(model.indices);
  model = {};
  return taken;
}

// The file's own normals for every vertex, made unit long: the quick way where each has a
// direction, so that no vertex splits and no corner looks beyond its vertex. False, with
// `normals` unspecified, when one has none.
bool GivenNormals(const FillList<float>& given, std::size_t threads, FillList<float>& normals) {
  const std::size_t vertices = given.size() / 3;
  ResizeUnwritten(normals, vertices * 3);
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
bool IsSoup(const FillList<std::uint32_t>& indices, std::size_t vertices, std::size_t threads) {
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

void SetNormal(float* at, Vec3 n) {
  at[0] = n.x;
  at[1] = n.y;
  at[2] = n.z;
}

// A soup without smoothing groups: each face's normal for its own three vertices, slice by slice.
void SoupNormals(MeshArrays& out, std::size_t threads, Progress& progress) {
  ReserveInLargePages(out.normals, out.VertexCount() * 3);
  progress.Placed(out);
  InSlices(out.FaceCount(), kSliceFaces, progress, [&](std::size_t from, std::size_t to) {
    out.normals.resize(to * 9);
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t f = from + begin; f < from + end; ++f) {
        const Vec3 n = Unit(FaceNormal(out.positions, &out.indices[f * 3]));
        for (std::size_t k = 0; k < 3; ++k) SetNormal(&out.normals[(f * 3 + k) * 3], n);
      }
    });
    progress.Ready(to);
  });
}

// Face `f` of `model` as three vertices of `flat` of its own, its corners in place.
void FlatFace(const MeshArrays& model, std::size_t f, MeshArrays& flat) {
  const std::uint32_t* at = &model.indices[f * 3];
  const Vec3 n = Unit(FaceNormal(model.positions, at));
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t c = f * 3 + k;
    std::memcpy(&flat.positions[c * 3], &model.positions[at[k] * 3], 12);
    SetNormal(&flat.normals[c * 3], n);
    if (!model.uvs.empty()) std::memcpy(&flat.uvs[c * 2], &model.uvs[at[k] * 2], 8);
  }
}

// Every face flat, where no corner takes a normal from beyond its own face (no smoothing groups,
// no normals of the file): each face gets three vertices of its own, in face order, so that no
// vertex needs to be found again and the faces need no index list. Built slice by slice.
MeshArrays Faceted(const MeshArrays& model, std::size_t threads, Progress& progress) {
  const std::size_t faces = model.FaceCount();
  const bool hasUvs = !model.uvs.empty();
  MeshArrays flat;
  ReserveInLargePages(flat.positions, faces * 9);
  ReserveInLargePages(flat.normals, faces * 9);
  if (hasUvs) ReserveInLargePages(flat.uvs, faces * 6);
  progress.Placed(flat);
  InSlices(faces, kSliceFaces, progress, [&](std::size_t from, std::size_t to) {
    flat.positions.resize(to * 9);
    flat.normals.resize(to * 9);
    if (hasUvs) flat.uvs.resize(to * 6);
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t f = from + begin; f < from + end; ++f) FlatFace(model, f, flat);
    });
    progress.Ready(to);
  });
  return flat;
}

// Per vertex the lowest face that has it as its last corner (kNone for a vertex that none has).
ScratchList<std::uint32_t> LastCornerOwners(const FillList<std::uint32_t>& indices,
                                            std::size_t vertices, std::size_t threads) {
  ScratchList<std::uint32_t> owner(vertices);
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::fill(owner.data() + begin, owner.data() + end, kNone);
  });
  InParallel(indices.size() / 3, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t f = begin; f < end; ++f)
      LowerTo(owner[indices[f * 3 + 2]], static_cast<std::uint32_t>(f));
  });
  return owner;
}

// Every face flat, where only the lighting reads the normals: drawn with flat shading, a face
// takes the normal of its last vertex alone, so the model's vertices stay shared. The lowest face
// with a vertex as its last corner keeps it; each other face gets a copy of its last vertex, the
// copies after the model's vertices in the order of their faces. Only the model's vertices are
// copied before the first slice; each slice then makes its faces' copies and normals, block by
// block over the threads.
MeshArrays FlatByLastVertex(MeshArrays& model, std::size_t threads, Progress& progress) {
  const std::size_t vertices = model.VertexCount(), faces = model.FaceCount();
  const bool hasUvs = !model.uvs.empty();
  FillList<std::uint32_t>& indices = model.indices;
  const ScratchList<std::uint32_t> owner = LastCornerOwners(indices, vertices, threads);
  const auto owns = [&](std::size_t f) { return owner[indices[f * 3 + 2]] == f; };
  // Each block's copies, then the number of its first.
  constexpr std::size_t kBlock = 4096;
  const std::size_t blocks = (faces + kBlock - 1) / kBlock;
  std::vector<std::size_t> firstCopy(blocks + 1, 0);
  InParallel(blocks, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t b = begin; b < end; ++b)
      for (std::size_t f = b * kBlock; f < std::min(faces, (b + 1) * kBlock); ++f)
        firstCopy[b + 1] += !owns(f);
  });
  firstCopy[0] = vertices;
  for (std::size_t b = 0; b < blocks; ++b) firstCopy[b + 1] += firstCopy[b];
  const std::size_t total = firstCopy[blocks];

  MeshArrays out;
  ResizeUnwritten(out.positions, total * 3);
  if (hasUvs) ResizeUnwritten(out.uvs, total * 2);
  ResizeUnwritten(out.normals, total * 3);
  // The model's vertices; one that lights no face keeps a zero normal.
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::copy(&model.positions[begin * 3], model.positions.data() + end * 3,
              &out.positions[begin * 3]);
    if (hasUvs) std::copy(&model.uvs[begin * 2], model.uvs.data() + end * 2, &out.uvs[begin * 2]);
    for (std::size_t v = begin; v < end; ++v)
      if (owner[v] == kNone) SetNormal(&out.normals[v * 3], {0, 0, 0});
  });
  model.positions = FillList<float>();
  model.uvs = FillList<float>();
  out.indices = std::move(indices);
  out.flatShading = true;
  progress.Placed(out);
  const auto block = [&](std::size_t b) {
    std::size_t copy = firstCopy[b];
    for (std::size_t f = b * kBlock; f < std::min(faces, (b + 1) * kBlock); ++f) {
      std::uint32_t* at = &out.indices[f * 3];
      if (owner[at[2]] != f) {
        std::memcpy(&out.positions[copy * 3], &out.positions[at[2] * 3], 12);
        if (hasUvs) std::memcpy(&out.uvs[copy * 2], &out.uvs[at[2] * 2], 8);
        at[2] = static_cast<std::uint32_t>(copy++);
      }
      SetNormal(&out.normals[at[2] * 3], Unit(FaceNormal(out.positions, at)));
    }
  };
  InSlices(blocks, kSliceFaces / kBlock, progress, [&](std::size_t from, std::size_t to) {
    InParallel(to - from, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      for (std::size_t b = from + begin; b < from + end; ++b) block(b);
    });
    progress.Ready(std::min(faces, to * kBlock));
  });
  return out;
}

// Room in the lists for the extra vertices from the start (a corner needs at most one), so that
// they keep their places while the first faces are drawn; the room not used is never touched.
// Each thread copies (and so first touches) a range; the normals are left unwritten. Returns the
// lists before: giving their memory back takes a while, which is best spent once faces draw.
MeshArrays MakeRoom(MeshArrays& out, std::size_t threads) {
  const std::size_t vertices = out.VertexCount(), room = vertices + out.FaceCount() * 3;
  MeshArrays before;
  const auto roomy = [&](FillList<float>& list, FillList<float>& old, std::size_t width) {
    if (list.empty()) return;
    old = std::exchange(list, {});
    ReserveInLargePages(list, room * width);
    list.resize(old.size());
    InParallel(old.size(), threads, [&](std::size_t begin, std::size_t end, std::size_t) {
      std::copy(old.begin() + begin, old.begin() + end, list.begin() + begin);
    });
  };
  roomy(out.positions, before.positions, 3);
  roomy(out.uvs, before.uvs, 2);
  ReserveInLargePages(out.normals, room * 3);
  out.normals.resize(vertices * 3);
  return before;
}

// What the smooth build's threads share: the lists, each face's groups (none where the list is
// empty), the file's normals (a NaN where a vertex has none), each vertex's position, the corners
// by blocks of positions, and which vertices have their normal.
struct Smoothing {
  MeshArrays& out;
  const FillList<std::uint32_t>& groups;
  const FillList<float>& given;
  PositionOf positionOf;
  const CornerBlocks& by;
  ScratchList<std::uint8_t>& used;
  std::uint32_t GroupsOf(std::size_t face) const { return groups.empty() ? 0 : groups[face]; }
};

// What one thread reuses from block to block and from position to position.
struct PositionScratch {
  std::vector<std::uint16_t> local;         // each corner's position within its block
  std::vector<std::uint32_t> ends, sorted;  // the block's corners by position
  std::vector<std::uint32_t> groups;
  std::vector<Vec3> faceNormals, normals;
};

// The smooth normals of the grouped corners among `count` at `at` (in their order) into
// `scratch.normals`.
void GroupedNormals(const Smoothing& s, const std::uint32_t* at, std::size_t count,
                    PositionScratch& scratch) {
  scratch.faceNormals.resize(count);
  scratch.normals.resize(count);
  scratch.groups.resize(count);
  std::size_t grouped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t f = at[i] / 3;
    if (!s.GroupsOf(f)) continue;
    scratch.faceNormals[grouped] = FaceNormal(s.out.positions, &s.out.indices[f * 3]);
    scratch.groups[grouped++] = s.GroupsOf(f);
  }
  SmoothNormals(scratch.faceNormals.data(), scratch.groups.data(), grouped, scratch.normals.data());
}

// Corner `c`'s normal: the file's for its vertex where it has one (its face's where that has no
// direction), else `smooth` where its face has groups, else its face's.
Vec3 CornerNormal(const Smoothing& s, std::uint32_t c, Vec3 smooth) {
  const std::uint32_t v = s.out.indices[c];
  const bool own = !s.given.empty() && !std::isnan(s.given[v * 3]);
  if (!own && s.GroupsOf(c / 3)) return smooth;
  const Vec3 flat = Unit(FaceNormal(s.out.positions, &s.out.indices[c / 3 * 3]));
  return own ? Unit({s.given[v * 3], s.given[v * 3 + 1], s.given[v * 3 + 2]}, flat) : flat;
}

// Corner `c` drawn with `normal`: its vertex keeps the normal of its first corner; a corner that
// needs another gets an extra vertex of `mine`.
void KeepNormal(Smoothing& s, std::uint32_t c, Vec3 normal, ExtraVertices& mine) {
  const std::uint32_t v = s.out.indices[c];
  const float n[3] = {normal.x, normal.y, normal.z};
  if (!s.used[v]) {
    s.used[v] = 1;
    std::memcpy(&s.out.normals[v * 3], n, 12);
  } else if (!SameBits(&s.out.normals[v * 3], n)) {
    mine.corners.emplace_back(c, mine.Find(v, n));
  }
}

// The normals of the `count` corners at one position, at `at` in corner order.
void NormalsAtPosition(Smoothing& s, const std::uint32_t* at, std::size_t count,
                       PositionScratch& scratch, ExtraVertices& mine) {
  GroupedNormals(s, at, count, scratch);
  for (std::size_t i = 0, g = 0; i < count; ++i) {
    const bool grouped = s.GroupsOf(at[i] / 3) != 0;
    KeepNormal(s, at[i], CornerNormal(s, at[i], grouped ? scratch.normals[g++] : Vec3{}), mine);
  }
}

// The normals of the corners at the positions of blocks [from, to), which are this thread's
// alone: a block's corners are put in order of position (each position's in corner order), in
// the cache, then taken position by position.
void NormalsAtPositions(Smoothing& s, std::size_t from, std::size_t to, ExtraVertices& mine) {
  constexpr std::size_t kMask = CornerBlocks::kBlock - 1;
  PositionScratch scratch;
  for (std::size_t b = from; b < to; ++b) {
    const std::uint32_t* in = s.by.corners.data() + s.by.start[b];
    const std::size_t count = s.by.start[b + 1] - s.by.start[b];
    scratch.local.resize(count);
    scratch.ends.assign(CornerBlocks::kBlock, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const auto local = static_cast<std::uint16_t>(s.positionOf(s.out.indices[in[i]]) & kMask);
      scratch.local[i] = local;
      ++scratch.ends[local];
    }
    std::uint32_t sum = 0;
    for (std::uint32_t& end : scratch.ends) sum += std::exchange(end, sum);
    scratch.sorted.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      scratch.sorted[scratch.ends[scratch.local[i]]++] = in[i];
    // Each position's end, where the next one begins.
    for (std::size_t p = 0, begin = 0; p < CornerBlocks::kBlock; begin = scratch.ends[p++])
      if (scratch.ends[p] > begin)
        NormalsAtPosition(s, scratch.sorted.data() + begin, scratch.ends[p] - begin, scratch, mine);
  }
}

// The extra vertices of a slice after those before, thread by thread. Their corners are
// renumbered only now: the faces reading the model vertices' positions are done.
void AppendExtras(MeshArrays& out, const std::vector<ExtraVertices>& extras) {
  for (const ExtraVertices& e : extras) {
    const auto next = static_cast<std::uint32_t>(out.VertexCount());
    for (const auto& [corner, local] : e.corners) out.indices[corner] = next + local;
    for (const std::uint32_t v : e.sources) {
      const float p[3] = {out.positions[v * 3], out.positions[v * 3 + 1], out.positions[v * 3 + 2]};
      out.positions.insert(out.positions.end(), p, p + 3);
      if (!out.uvs.empty()) {
        const float uv[2] = {out.uvs[v * 2], out.uvs[v * 2 + 1]};
        out.uvs.insert(out.uvs.end(), uv, uv + 2);
      }
    }
    out.normals.insert(out.normals.end(), e.normals.begin(), e.normals.end());
  }
}

// Normals from the smoothing groups (or the file's, for the vertices that have one): the corners
// by blocks of positions, then the blocks slice by slice, each slice's blocks over the threads,
// so that every vertex (and every corner) is one thread's.
void Smoothed(Taken& taken, std::size_t threads, Progress& progress) {
  MeshArrays& out = taken.arrays;
  const std::size_t vertices = out.VertexCount(), corners = out.indices.size();
  // Nothing is drawn before the lists are placed: until then the drawing's processor helps.
  const std::size_t early = ThreadsFor(out.FaceCount(), Work::kFaces);
  // One list holds first the search for shared positions and then the corners, so that its
  // memory is touched, and given back, once.
  const bool grouped = !taken.groups.empty();
  ScratchList<std::uint32_t> scratch(std::max(corners, grouped ? vertices * Buckets::kEntry : 0));
  const ScratchList<std::uint32_t> first =
      grouped ? FirstAtPosition(out.positions, early, scratch) : ScratchList<std::uint32_t>();
  const PositionOf positionOf{grouped ? first.data() : nullptr};
  CornerBlocks by = GroupCorners(out.indices, positionOf, vertices, early, std::move(scratch));
  MeshArrays before = MakeRoom(out, early);
  ScratchList<std::uint8_t> used(vertices);
  InParallel(vertices, early, [&](std::size_t begin, std::size_t end, std::size_t) {
    std::fill(used.data() + begin, used.data() + end, std::uint8_t{0});
  });
  FinalFaces finalFaces(out.FaceCount(), std::move(by.highest));
  progress.Placed(out);
  Smoothing s{out, taken.groups, taken.given, positionOf, by, used};
  const std::size_t blocks = by.start.size() - 1;
  const auto vertexOf = [vertices](std::size_t block) {
    return std::min(vertices, block * CornerBlocks::kBlock);
  };
  InSlices(blocks, kSlicePositions / CornerBlocks::kBlock, progress,
           [&](std::size_t from, std::size_t to) {
             std::vector<ExtraVertices> extras(threads);
             InParallel(to - from, threads,
                        [&](std::size_t begin, std::size_t end, std::size_t part) {
                          NormalsAtPositions(s, from + begin, from + end, extras[part]);
                        });
             AppendExtras(out, extras);
             progress.Ready(finalFaces.Before(vertexOf(to)));
             before = {};
           });
  // A vertex that no face uses keeps a zero normal (which no face drawn meanwhile reads).
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    for (std::size_t v = begin; v < end; ++v)
      if (!used[v]) std::fill_n(out.normals.begin() + v * 3, 3, 0.0f);
  });
}

MeshArrays Build(ModelData&& model, bool smooth, NormalsFor use, Progress& progress) {
  const std::size_t faces = model.FaceCount();
  if (faces == 0) return {};
  Taken taken = TakeLists(std::move(model), smooth);
  MeshArrays& out = taken.arrays;
  // Where the first slices are drawn while the rest are built, the drawing keeps a processor.
  const std::size_t threads =
      std::max<std::size_t>(ThreadsFor(faces, Work::kFaces) - progress.Slicing(), 1);
  if (!taken.given.empty() && GivenNormals(taken.given, threads, out.normals))
    return std::move(out);
  out.normals = FillList<float>();
  if (taken.groups.empty() && taken.given.empty()) {
    if (!IsSoup(out.indices, out.VertexCount(), threads))
      return use == NormalsFor::Lighting ? FlatByLastVertex(out, threads, progress)
                                         : Faceted(out, threads, progress);
    SoupNormals(out, threads, progress);
    return std::move(out);
  }
  Smoothed(taken, threads, progress);
  return std::move(out);
}

}  // namespace

void PlaceModel(ModelData& model, Placing placing) {
  const std::size_t vertices = model.VertexCount();
  const std::size_t threads = ThreadsFor(vertices, Work::kVertices);
  float* p = model.positions.data();
  // The positions as mirrored (a product by -1 is exact), read so by every pass before the last
  // writes them.
  constexpr float kMirror[3] = {1, -1, 1};
  double centre[3] = {0, 0, 0}, factor = 1;
  const bool moved = placing.centre || placing.fit;
  if (moved && vertices > 0) {
    // The box, each thread over its range, then together.
    struct Box {
      float low[3], high[3];
    };
    const float first[3] = {p[0], -p[1], p[2]};
    std::vector<Box> boxes(threads,
                           Box{{first[0], first[1], first[2]}, {first[0], first[1], first[2]}});
    // Each thread's box and radius are its own until it ends: kept in the thread's registers,
    // not in lists that the threads share lines of the cache in.
    InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
      Box box = boxes[part];
      for (std::size_t v = begin; v < end; ++v)
        for (int k = 0; k < 3; ++k) {
          box.low[k] = std::min(box.low[k], kMirror[k] * p[v * 3 + k]);
          box.high[k] = std::max(box.high[k], kMirror[k] * p[v * 3 + k]);
        }
      boxes[part] = box;
    });
    Box box = boxes[0];
    for (const Box& b : boxes)
      for (int k = 0; k < 3; ++k) {
        box.low[k] = std::min(box.low[k], b.low[k]);
        box.high[k] = std::max(box.high[k], b.high[k]);
      }
    // Centre and radius in double: a file may hold coordinates near the float range's ends.
    for (int k = 0; k < 3; ++k) centre[k] = (static_cast<double>(box.low[k]) + box.high[k]) / 2;
    std::vector<double> radii2(threads, 0.0);
    InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
      double farthest = 0;
      for (std::size_t v = begin; v < end; ++v) {
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
          const double d = kMirror[k] * p[v * 3 + k] - centre[k];
          d2 += d * d;
        }
        farthest = std::max(farthest, d2);
      }
      radii2[part] = farthest;
    });
    const double radius = std::sqrt(*std::max_element(radii2.begin(), radii2.end()));
    if (placing.fit && radius > 0) factor = kStandardRadius / radius;
  }
  FillList<float>& normals = model.normals;
  InParallel(vertices, threads, [&](std::size_t begin, std::size_t end, std::size_t) {
    if (moved) {
      for (std::size_t v = begin; v < end; ++v)
        for (int k = 0; k < 3; ++k)
          p[v * 3 + k] = static_cast<float>((kMirror[k] * p[v * 3 + k] - centre[k]) * factor);
    } else {
      for (std::size_t v = begin; v < end; ++v) p[v * 3 + 1] = -p[v * 3 + 1];
    }
    for (std::size_t v = begin; v < end && v * 3 + 1 < normals.size(); ++v)
      normals[v * 3 + 1] = -normals[v * 3 + 1];
  });
  InParallel(model.FaceCount(), ThreadsFor(model.FaceCount(), Work::kVertices),
             [&](std::size_t begin, std::size_t end, std::size_t) {
               for (std::size_t f = begin; f < end; ++f)
                 std::swap(model.indices[f * 3 + 1], model.indices[f * 3 + 2]);
             });
}

MeshArrays BuildMeshArrays(ModelData&& model, bool smooth, BuildListener* listener,
                           NormalsFor use) {
  Progress progress(listener);
  MeshArrays out = Build(std::move(model), smooth, use, progress);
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
