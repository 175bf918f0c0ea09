// The mesh geometry: normals from smoothing groups against a reference, the indexed arrays'
// bounds, centring, handedness and rotations.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Writer3ds.h"
#include "engine/MeshGeometry.h"
#include "engine/Parallel.h"
#include "engine/WarmHeap.h"
#include "engine/models/Model3ds.h"
#include "engine/models/ModelFile.h"

namespace kordava {
namespace {

// The per-corner arrays that the indexed ones must draw the same as.
struct Corners {
  std::vector<float> positions, normals, uvs;  // three, three and two floats a corner
};

// The vertex of each corner: by the indices, or every vertex its own corner where there are none.
std::uint32_t VertexOf(const std::uint32_t* indices, std::size_t corner) {
  return indices ? indices[corner] : static_cast<std::uint32_t>(corner);
}
// The vertex whose normal lights a corner: its own, or with flat shading its face's last.
std::uint32_t LitBy(const std::uint32_t* indices, bool flatShading, std::size_t corner) {
  return VertexOf(indices, flatShading ? corner / 3 * 3 + 2 : corner);
}

Corners Expand(const MeshArrays& arrays) {
  Corners out;
  const std::uint32_t* indices = arrays.indices.empty() ? nullptr : arrays.indices.data();
  for (std::size_t c = 0; c < arrays.FaceCount() * 3; ++c) {
    const std::uint32_t v = VertexOf(indices, c), n = LitBy(indices, arrays.flatShading, c);
    out.positions.insert(out.positions.end(), &arrays.positions[v * 3],
                         &arrays.positions[v * 3 + 3]);
    out.normals.insert(out.normals.end(), &arrays.normals[n * 3], &arrays.normals[n * 3 + 3]);
    if (!arrays.uvs.empty())
      out.uvs.insert(out.uvs.end(), &arrays.uvs[v * 2], &arrays.uvs[v * 2 + 2]);
  }
  return out;
}

// Each corner's normal by its definition, worked out the plain way in double precision: the file's
// own normal for its vertex where it gives one (the face's where that has no direction); else,
// where its face has smoothing groups, the sum of the normals (weighed by area) of the faces with a
// corner at its position (by exact coordinates) that share a group with it, each pair of corners
// compared; else, or where that sum has no direction, its face's own. A face without direction
// faces -z. Past 64 grouped corners at one position a face counts once for each group it shares.
namespace reference {

using Vec3 = std::array<double, 3>;

Vec3 At(const FillList<float>& p, std::size_t i) {
  return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
}
Vec3 Unit(Vec3 v, Vec3 otherwise = {0, 0, -1}) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0) || !std::isfinite(length)) return otherwise;
  return {v[0] / length, v[1] / length, v[2] / length};
}
// A position by its exact coordinates, -0 the same as 0.
std::array<std::uint32_t, 3> KeyOf(const float* p) {
  const float folded[3] = {p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f};
  std::array<std::uint32_t, 3> bits;
  std::memcpy(bits.data(), folded, 12);
  return bits;
}

Corners Build(const ModelData& model, bool smooth) {
  const std::size_t faces = model.FaceCount(), vertices = model.VertexCount();
  const auto groupsOf = [&](std::size_t f) {
    return smooth && f < model.smoothing.size() ? model.smoothing[f] : 0u;
  };
  const bool given = smooth && model.normals.size() == vertices * 3;
  // Each face's normal, as long as twice its area, from its float coordinates as they are drawn
  // (a thin face's direction depends on their rounding).
  std::vector<Vec3> area(faces);
  for (std::size_t f = 0; f < faces; ++f) {
    const float* a = &model.positions[model.indices[f * 3] * 3];
    const float* b = &model.positions[model.indices[f * 3 + 1] * 3];
    const float* c = &model.positions[model.indices[f * 3 + 2] * 3];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    area[f] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  }
  std::map<std::array<std::uint32_t, 3>, std::vector<std::size_t>> grouped;  // corners by position
  for (std::size_t c = 0; c < faces * 3; ++c)
    if (groupsOf(c / 3)) grouped[KeyOf(&model.positions[model.indices[c] * 3])].push_back(c);
  Corners out;
  const bool hasUvs = model.uvs.size() == vertices * 2;
  for (std::size_t c = 0; c < faces * 3; ++c) {
    const std::size_t f = c / 3, v = model.indices[c];
    const Vec3 flat = Unit(area[f]);
    Vec3 normal = flat;
    if (given && !std::isnan(model.normals[v * 3])) {
      normal = Unit(At(model.normals, v), flat);
    } else if (const std::uint32_t groups = groupsOf(f)) {
      const std::vector<std::size_t>& others = grouped.at(KeyOf(&model.positions[v * 3]));
      Vec3 sum{0, 0, 0};
      for (const std::size_t other : others) {
        const std::uint32_t shared = groups & groupsOf(other / 3);
        const int weight = others.size() > 64 ? std::popcount(shared) : shared != 0;
        for (int k = 0; k < 3; ++k) sum[k] += weight * area[other / 3][k];
      }
      normal = Unit(sum, flat);
    }
    out.positions.insert(out.positions.end(), &model.positions[v * 3], &model.positions[v * 3 + 3]);
    for (int k = 0; k < 3; ++k) out.normals.push_back(static_cast<float>(normal[k]));
    if (hasUvs) out.uvs.insert(out.uvs.end(), &model.uvs[v * 2], &model.uvs[v * 2 + 2]);
  }
  return out;
}

}  // namespace reference

// A model as the mesh has it before drawing: read, left-handed, centred and fitted.
ModelData Prepared(const tools::Bytes& file) {
  ModelData model = Read3ds(file);
  PlaceModel(model, {});
  return model;
}
ModelData PreparedFile(const std::string& path) {
  ModelData model = ReadModelFile(path);
  PlaceModel(model, {});
  return model;
}

// `model` with a vertex of its own for every corner, in corner order (as STL files come), its
// smoothing groups kept or dropped.
ModelData Soup(const ModelData& model, bool groups) {
  ModelData soup;
  for (std::size_t c = 0; c < model.indices.size(); ++c) {
    const std::uint32_t v = model.indices[c];
    soup.positions.insert(soup.positions.end(), &model.positions[v * 3],
                          &model.positions[v * 3 + 3]);
    soup.indices.push_back(static_cast<std::uint32_t>(c));
  }
  soup.smoothing = model.smoothing;
  if (!groups) std::fill(soup.smoothing.begin(), soup.smoothing.end(), 0u);
  return soup;
}

ModelData WithoutGroups(ModelData model) {
  model.smoothing.clear();
  return model;
}

// `model` with normals of the file's own for most vertices: every fifth has none (a NaN).
ModelData WithSomeNormals(ModelData model) {
  for (std::size_t v = 0; v < model.VertexCount(); ++v) {
    const float x =
        v % 5 ? std::sin(static_cast<float>(v)) : std::numeric_limits<float>::quiet_NaN();
    model.normals.insert(model.normals.end(), {x, std::cos(static_cast<float>(v)), 1});
  }
  return model;
}

// A wavy grid with texture coordinates; `groupOf(row, column)` gives each quad's groups.
template <typename GroupOf>
tools::Bytes GridFile(int side, GroupOf groupOf) {
  return tools::File(tools::GridObject(
      "Grid", side, 0, [](int i, int j) { return std::sin(i * 0.3f) * std::cos(j * 0.2f) * 3; },
      groupOf));
}

// 3000 faces around `vertices` shared vertices whose normals point every way, with random groups
// of one or two bits: many corners at one vertex each need a vertex of their own, and with few
// vertices every position passes the exact-sum limit (with 180, some do and most do not).
tools::Bytes HostileFile(std::uint32_t seed, int vertices = 40) {
  std::mt19937 random(seed);
  std::vector<float> xyz;
  for (int v = 0; v < vertices; ++v)
    for (int k = 0; k < 3; ++k) xyz.push_back(static_cast<float>(random() % 9) - 4);
  std::vector<std::uint16_t> faces;
  std::vector<std::uint32_t> groups;
  for (int f = 0; f < 3000; ++f) {
    for (int k = 0; k < 3; ++k)
      faces.push_back(static_cast<std::uint16_t>(random() % static_cast<std::uint32_t>(vertices)));
    groups.push_back(random() % 4 == 0 ? 0u : 1u << (random() % 3) | (random() % 2 ? 8u : 0u));
  }
  using namespace tools;
  return File(Object(
      "Knot", TriangleMesh(Concat({VertexList(xyz), FaceList(faces, SmoothingList(groups))}))));
}

void ExpectSameCorners(const Corners& got, const Corners& want) {
  ASSERT_EQ(got.positions.size(), want.positions.size());
  ASSERT_EQ(got.uvs.size(), want.uvs.size());
  for (std::size_t i = 0; i < want.positions.size(); ++i) {
    ASSERT_EQ(got.positions[i], want.positions[i]) << "corner " << i / 3;
    ASSERT_NEAR(got.normals[i], want.normals[i], 1e-5) << "corner " << i / 3;
  }
  for (std::size_t i = 0; i < want.uvs.size(); ++i) ASSERT_EQ(got.uvs[i], want.uvs[i]);
}

TEST(BuildMeshArrays, DrawsTheSameCornersAsTheReference) {
  struct Case {
    const char* name;
    ModelData model;
  };
  const Case cases[] = {
      {"default heart", PreparedFile(KORDAVA_DEFAULT_MODEL)},
      {"grid in one group", Prepared(GridFile(40, [](int, int) { return 1u; }))},
      {"grid mixing groups",
       Prepared(GridFile(40,
                         [](int i, int j) {
                           return i % 7 == 2 ? 2u : j % 5 == 1 ? 3u : (i + j) % 11 == 0 ? 0u : 1u;
                         }))},
      // Large enough for the preparation to share the work among threads.
      {"large grid mixing groups",
       Prepared(GridFile(120,
                         [](int i, int j) {
                           return i % 9 == 4 ? 4u : j % 6 == 2 ? 5u : (i * j) % 13 == 0 ? 0u : 1u;
                         }))},
      {"faces in no group",
       PreparedFile(std::string(KORDAVA_TEST_DATA) + "/faces_without_smoothing.3ds")},
      // Shared vertices with no group list at all, as glTF and OBJ files without normals come.
      {"grid with no groups", WithoutGroups(Prepared(GridFile(40, [](int, int) { return 1u; })))},
      {"hostile", Prepared(HostileFile(7))},
      {"hostile, about 50 corners a position", Prepared(HostileFile(7, 180))},
      // Every vertex one corner: smoothing finds the faces at a position across vertices.
      {"heart as a triangle soup", Soup(PreparedFile(KORDAVA_DEFAULT_MODEL), true)},
      {"heart as a triangle soup in no group", Soup(PreparedFile(KORDAVA_DEFAULT_MODEL), false)},
      // Where the file's normals leave out some vertices, those smooth by groups or stay flat.
      {"grid with some normals of its own",
       WithoutGroups(WithSomeNormals(Prepared(GridFile(40, [](int, int) { return 1u; }))))},
      {"grid mixing groups with some normals of its own",
       WithSomeNormals(Prepared(GridFile(40, [](int i, int j) { return (i + j) % 3 ? 1u : 2u; })))},
  };
  for (const Case& c : cases) {
    for (bool smooth : {true, false}) {
      const Corners want = reference::Build(c.model, smooth);
      for (NormalsFor use : {NormalsFor::Lighting, NormalsFor::Reflection}) {
        SCOPED_TRACE(std::string(c.name) + (smooth ? ", smooth" : ", flat") +
                     (use == NormalsFor::Reflection ? ", reflection" : ""));
        ASSERT_GT(c.model.FaceCount(), 0u);
        ModelData copy = c.model;
        const MeshArrays arrays = BuildMeshArrays(std::move(copy), smooth, nullptr, use);
        ExpectSameCorners(Expand(arrays), want);
        for (std::uint32_t v : arrays.indices) ASSERT_LT(v, arrays.VertexCount());
        // Flat shading only where no reflection reads the corners' normals.
        if (use == NormalsFor::Reflection) {
          EXPECT_FALSE(arrays.flatShading);
        }
      }
    }
  }
}

// The corners of the first `faces` faces, read where the listener was told the lists lie.
class Snapshots final : public BuildListener {
 public:
  void Placed(const MeshArrays& arrays) override {
    EXPECT_FALSE(placed_) << "placed twice";
    placed_ = &arrays;
    positions_ = arrays.positions.data(), normals_ = arrays.normals.data();
    uvs_ = arrays.uvs.data();
    indices_ = arrays.indices.empty() ? nullptr : arrays.indices.data();
    flatShading_ = arrays.flatShading;
  }
  void Ready(std::size_t faces) override {
    ASSERT_TRUE(placed_) << "faces ready before the lists were placed";
    EXPECT_GT(faces, ready.empty() ? 0 : ready.back().first);
    Corners corners;
    for (std::size_t c = 0; c < faces * 3; ++c) {
      const std::uint32_t v = VertexOf(indices_, c), n = LitBy(indices_, flatShading_, c);
      corners.positions.insert(corners.positions.end(), positions_ + v * 3, positions_ + v * 3 + 3);
      corners.normals.insert(corners.normals.end(), normals_ + n * 3, normals_ + n * 3 + 3);
      if (uvs_) corners.uvs.insert(corners.uvs.end(), uvs_ + v * 2, uvs_ + v * 2 + 2);
    }
    ready.emplace_back(faces, std::move(corners));
  }
  // The places, as the arrays returned have them.
  bool SamePlaces(const MeshArrays& arrays) const {
    return positions_ == arrays.positions.data() && normals_ == arrays.normals.data() &&
           uvs_ == arrays.uvs.data() && flatShading_ == arrays.flatShading &&
           indices_ == (arrays.indices.empty() ? nullptr : arrays.indices.data());
  }
  std::vector<std::pair<std::size_t, Corners>> ready;

 private:
  const MeshArrays* placed_ = nullptr;
  const float *positions_ = nullptr, *normals_ = nullptr, *uvs_ = nullptr;
  const std::uint32_t* indices_ = nullptr;
  bool flatShading_ = false;
};

TEST(BuildMeshArrays, FacesAnnouncedReadyAreFinalWhereTheyWerePlaced) {
  // Large enough to be built in slices: a grid with texture coordinates, flat, as a triangle
  // soup, smooth, and in bands of groups that split vertices.
  ModelData grid;
  constexpr std::uint32_t kSide = 260;
  for (std::uint32_t i = 0; i < kSide; ++i)
    for (std::uint32_t j = 0; j < kSide; ++j) {
      const float x = static_cast<float>(i), y = static_cast<float>(j);
      grid.positions.insert(grid.positions.end(), {x, y, std::sin(x * 0.3f) * std::cos(y * 0.2f)});
      grid.uvs.insert(grid.uvs.end(), {x / kSide, y / kSide});
      if (i + 1 == kSide || j + 1 == kSide) continue;
      const std::uint32_t v = i * kSide + j;
      grid.indices.insert(grid.indices.end(),
                          {v, v + kSide, v + kSide + 1, v, v + kSide + 1, v + 1});
      grid.smoothing.insert(grid.smoothing.end(), {1, 1});
    }
  // Bands of other groups, whose edges split vertices.
  ModelData banded = grid;
  for (std::size_t f = 0; f < banded.smoothing.size(); ++f)
    banded.smoothing[f] = f / 2 % kSide % 50 < 10 ? 2u : f % 7 == 0 ? 0u : 1u;
  struct Case {
    const char* name;
    ModelData model;
  };
  // As a triangle soup in groups, a vertex shares its position with vertices far before it.
  const Case cases[] = {{"flat grid", WithoutGroups(grid)},
                        {"triangle soup", Soup(WithoutGroups(grid), false)},
                        {"smooth grid", grid},
                        {"grid of bands of groups", banded},
                        {"triangle soup of bands of groups", Soup(banded, true)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshots snapshots;
    ModelData copy = c.model;
    const MeshArrays arrays = BuildMeshArrays(std::move(copy), true, &snapshots);
    ASSERT_FALSE(snapshots.ready.empty());
    EXPECT_GT(snapshots.ready.size(), 1u);
    EXPECT_EQ(snapshots.ready.back().first, arrays.FaceCount());
    EXPECT_TRUE(snapshots.SamePlaces(arrays));
    const Corners all = Expand(arrays);
    ExpectSameCorners(all, reference::Build(c.model, true));
    for (const auto& [faces, corners] : snapshots.ready) {
      SCOPED_TRACE(faces);
      ASSERT_EQ(corners.positions.size(), faces * 9);
      EXPECT_TRUE(
          std::equal(corners.positions.begin(), corners.positions.end(), all.positions.begin()));
      EXPECT_TRUE(std::equal(corners.normals.begin(), corners.normals.end(), all.normals.begin()));
      EXPECT_TRUE(std::equal(corners.uvs.begin(), corners.uvs.end(), all.uvs.begin()));
    }
  }
}

TEST(BuildMeshArrays, TheFilesOwnNormalsAreDrawnMadeUnitLong) {
  // Two triangles sharing an edge; every vertex has a normal of the file's own, whatever its
  // group. One normal without a direction leaves its corner to the face.
  for (bool oneWithoutDirection : {false, true}) {
    SCOPED_TRACE(oneWithoutDirection ? "one normal of length 0" : "every normal usable");
    ModelData model;
    model.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    model.indices = {0, 1, 2, 0, 2, 3};
    model.smoothing = {1, 2};
    model.normals = {0, 0, 3, 0, 2, 0, 4, 0, 0, 0, 0, oneWithoutDirection ? 0.0f : -5.0f};
    const FillList<float> given = model.normals;
    const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
    ASSERT_EQ(arrays.FaceCount(), 2u);
    const Corners corners = Expand(arrays);
    for (std::size_t c = 0; c < 6; ++c) {
      const std::uint32_t v = c < 3 ? static_cast<std::uint32_t>(c) : std::array{0u, 2u, 3u}[c - 3];
      using namespace reference;
      const Vec3 want = v == 3 && oneWithoutDirection
                            ? Vec3{0, 0, 1}  // the face's own: (1,1,0)-(0,0,0) x (0,1,0)-(0,0,0)
                            : Unit(At(given, v));
      for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(corners.normals[c * 3 + k], static_cast<float>(want[k])) << "corner " << c;
    }
  }
}

TEST(BuildMeshArrays, SplitsAVertexOnlyWhereItsNormalsDiffer) {
  // A smooth grid shares every vertex. Faceted and lit, it keeps them, and each face whose last
  // vertex an earlier face took as its own gets a copy of it: here the second of each quad's
  // two faces, which ends where the next quad's first one does. Under a reflection each face has
  // three vertices of its own, in face order, and so needs no index list.
  const ModelData grid = Prepared(GridFile(10, [](int, int) { return 1u; }));
  ModelData copy = grid;
  EXPECT_EQ(BuildMeshArrays(std::move(copy), true).VertexCount(), grid.VertexCount());
  copy = grid;
  const MeshArrays lit = BuildMeshArrays(std::move(copy), false);
  EXPECT_TRUE(lit.flatShading);
  EXPECT_EQ(lit.indices.size(), grid.indices.size());
  EXPECT_GT(lit.VertexCount(), grid.VertexCount());
  EXPECT_LT(lit.VertexCount(), grid.VertexCount() + grid.FaceCount());
  copy = grid;
  const MeshArrays reflected =
      BuildMeshArrays(std::move(copy), false, nullptr, NormalsFor::Reflection);
  EXPECT_EQ(reflected.VertexCount(), 3 * grid.FaceCount());
  EXPECT_TRUE(reflected.indices.empty());
}

TEST(BuildMeshArrays, MemoryStaysProportionalToTheFile) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    const tools::Bytes file = HostileFile(seed);
    for (bool smooth : {true, false}) {
      const MeshArrays arrays = BuildMeshArrays(Prepared(file), smooth);
      EXPECT_GT(arrays.VertexCount(), 1000u);  // most corners need a vertex of their own
      EXPECT_LE(arrays.Bytes(), kMaxMeshBytesPerFileByte * file.size() + 4096);
    }
  }
}

// Two triangles folded along their shared edge (0-1): one in the z = 0 plane, one standing up.
ModelData Fold(std::uint32_t groupA, std::uint32_t groupB) {
  ModelData model;
  model.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  model.indices = {0, 1, 2, 3, 5, 4};  // the second uses its own copies of the edge's vertices
  model.smoothing = {groupA, groupB};
  return model;
}

std::array<float, 3> NormalAt(const Corners& corners, std::size_t corner) {
  return {corners.normals[corner * 3], corners.normals[corner * 3 + 1],
          corners.normals[corner * 3 + 2]};
}

TEST(BuildMeshArrays, SmoothingGroupsDecideWhichFacesShareNormals) {
  struct Case {
    const char* name;
    std::uint32_t a, b;
    bool smoothInput;
    bool shared;
  };
  const Case cases[] = {
      {"same group", 1, 1, true, true},        {"groups sharing a bit", 3, 2, true, true},
      {"different groups", 1, 2, true, false}, {"group 0 stays faceted", 0, 0, true, false},
      {"smoothing off", 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Corners arrays = Expand(BuildMeshArrays(Fold(c.a, c.b), c.smoothInput));
    ASSERT_EQ(arrays.positions.size(), 18u);
    const auto first = NormalAt(arrays, 0);  // corner at the shared vertex 0
    const auto second = NormalAt(arrays, 3);
    if (c.shared) {
      // Both corners at the edge take the faces' mean.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(first[k], second[k], 1e-6);
      EXPECT_NEAR(first[1], std::sqrt(0.5f), 1e-5);
    } else {
      EXPECT_NEAR(first[2], 1.0f, 1e-6);  // flat: the lying triangle's own normal
      EXPECT_NEAR(second[1], 1.0f, 1e-6);
    }
    // The lone corner of each face keeps a unit normal whatever the groups.
    const auto lone = NormalAt(arrays, 2);
    EXPECT_NEAR(std::hypot(lone[0], lone[1], lone[2]), 1.0f, 1e-5);
  }
}

TEST(BuildMeshArrays, DegenerateFacesAndAHugeFanStaySane) {
  // 20000 faces around one vertex in one group, half of them without area.
  ModelData model;
  model.positions = {0, 0, 0};
  for (int i = 0; i < 20001; ++i) {
    const float angle = static_cast<float>(i) * 0.0001f;
    model.positions.insert(model.positions.end(),
                           {std::cos(angle), std::sin(angle), i % 2 ? 0.0f : 0.5f});
  }
  for (std::uint32_t i = 1; i <= 20000; ++i) {
    model.indices.insert(model.indices.end(), {0, i, i % 2 ? i : i + 1});
    model.smoothing.push_back(0xFFFFFFFF);
  }
  const Corners arrays = Expand(BuildMeshArrays(std::move(model), true));
  ASSERT_EQ(arrays.positions.size(), 180000u);
  for (float n : arrays.normals) ASSERT_TRUE(std::isfinite(n));
}

TEST(Threads, FollowTheProcessorsTheProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(ProcessorsAvailable(), static_cast<std::size_t>(CPU_COUNT(&all)));
  // On one processor every preparation runs serially, however large.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t onOne = ProcessorsAvailable(), threads = ThreadsFor(10000000, Work::kFaces);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(onOne, 1u);
  EXPECT_EQ(threads, 1u);
}

// Memory made ready in the heap goes back whole (the sanitizer's leak check sees to that), and
// where the heap is the C library's, the small pieces taken next use its touched pages rather
// than fresh ones, which the drawing thread would fault in one by one.
TEST(WarmHeap, LeavesTouchedPagesForTheNextSmallPieces) {
  constexpr std::size_t kBytes = 16 << 20, kPiece = 16 << 10;
  const auto faultsTaking = [&](std::size_t warmed) {
    ReturnFreedMemory();
    WarmHeap warm(warmed);
    warm.Hand();
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    std::vector<char*> pieces;
    for (std::size_t i = 0; i < kBytes / 2 / kPiece; ++i) {
      pieces.push_back(static_cast<char*>(std::malloc(kPiece)));
      std::memset(pieces.back(), 1, kPiece);
    }
    getrusage(RUSAGE_THREAD, &after);
    for (char* piece : pieces) std::free(piece);
    return after.ru_minflt - before.ru_minflt;
  };
  const long cold = faultsTaking(0), warm = faultsTaking(kBytes);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_GT(cold, 1000);  // 8 MB of fresh pages
  if (ProcessorsAvailable() > 1) EXPECT_LT(warm, cold / 10);
#else
  (void)cold, (void)warm;
#endif
}

TEST(PlaceModel, CentresOnTheMirroredBoxAndFitsTheFarthestVertex) {
  const auto placed = [](std::vector<float> positions, Placing placing) {
    ModelData model;
    model.positions.assign(positions.begin(), positions.end());
    PlaceModel(model, placing);
    return std::vector<float>(model.positions.begin(), model.positions.end());
  };
  // Mirrored, the box's centre is (20, -20, 0); the farthest vertex lies hypot(10, 20) from it.
  const std::vector<float> triangle = {10, 0, 0, 30, 0, 0, 20, 40, 0};
  const float fit = kStandardRadius / std::hypot(10.0f, 20.0f);
  const std::vector<float> fitted = placed(triangle, {});
  EXPECT_FLOAT_EQ(fitted[0], -10 * fit);
  EXPECT_FLOAT_EQ(fitted[7], -20 * fit);
  EXPECT_EQ(placed(triangle, {.centre = true, .fit = false}),
            (std::vector<float>{-10, 20, 0, 10, 20, 0, 0, -20, 0}));
  EXPECT_EQ(placed(triangle, {.centre = false, .fit = false}),
            (std::vector<float>{10, 0, 0, 30, 0, 0, 20, -40, 0}));
  // No size: centred, not scaled.
  EXPECT_EQ(placed({5, 5, 5}, {}), (std::vector<float>{0, 0, 0}));
}

TEST(PlaceModel, MirrorsYAndKeepsFacesOutward) {
  ModelData model;
  model.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  model.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  model.indices = {0, 1, 2};  // counter-clockwise about +z
  PlaceModel(model, {.centre = false, .fit = false});
  EXPECT_EQ(model.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, -1, 0}));
  EXPECT_EQ(model.normals, (std::vector<float>{0, -1, 0, 0, -1, 0, 0, -1, 0}));
  EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  // The normal by the winding still points along +z.
  model.normals.clear();
  const Corners arrays = Expand(BuildMeshArrays(std::move(model), false));
  EXPECT_NEAR(arrays.normals[2], 1.0f, 1e-6);
}

TEST(Rotation, TurnsFollowTheAxesAndStayRotations) {
  const Matrix3 standUp = AxisRotation(0, -90);
  // The model's up (+z) becomes the world's up (+y), its +y faces the camera (-z).
  EXPECT_NEAR(standUp[1 * 3 + 2], 1.0f, 1e-6);
  EXPECT_NEAR(standUp[2 * 3 + 1], -1.0f, 1e-6);
  Matrix3 m = standUp;
  for (int i = 0; i < 100000; ++i) m = Multiply(m, AxisRotation(2, 0.4f));
  Orthonormalize(m);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(m[c] * m[c] + m[3 + c] * m[3 + c] + m[6 + c] * m[6 + c], 1.0f, 1e-5);
  // Turning about the model's own z keeps it upright: its z still maps to the world's y.
  EXPECT_NEAR(m[1 * 3 + 2], 1.0f, 1e-3);
}

}  // namespace
}  // namespace kordava
