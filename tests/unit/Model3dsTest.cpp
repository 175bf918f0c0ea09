// The 3DS reader against whole files and damaged ones, built here with the chunk writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "Writer3ds.h"
#include "engine/Engine3D.h"
#include "engine/MeshGeometry.h"
#include "engine/models/Model3ds.h"
#include "engine/models/ModelFile.h"

namespace kordava {
namespace {

using namespace tools;

// A square of two triangles (four vertices) with texture coordinates and smoothing groups.
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// One u, v pair a vertex, in the order of kSquare. Each pair equals its corner's x and y, so a
// swapped or shifted pair shows up at once.
const std::vector<float> kSquareUv = {0, 0, 1, 0, 1, 1, 0, 1};
// Both faces share the diagonal from corner 0 to corner 2. The numbers are 16 bits wide here,
// while ModelData holds 32-bit indices, so tests that compare them spell the wide list out again.
const std::vector<std::uint16_t> kSquareFaces = {0, 1, 2, 0, 2, 3};

// The smoothing list is handed to FaceList and so travels with the faces, whereas `extra` is
// appended as a sibling after them, inside the same mesh. The vertices come first, which the
// truncation test relies on: faces can then only be added as a file grows.
Bytes SquareMesh(const Bytes& extra = {}) {
  return TriangleMesh(Concat({VertexList(kSquare), TexCoordList(kSquareUv),
                              FaceList(kSquareFaces, SmoothingList({1, 2})), extra}));
}
Bytes SquareFile() {
  return File(Object("Square", SquareMesh()));
}

// What every result must be, whatever the input: consistent lists, indices in range, finite
// vertices, and no more memory than a small multiple of the input.
void ExpectSane(const ModelData& model, std::size_t inputSize) {
  // A failed ASSERT leaves only this helper, not the test that called it. The two size checks come
  // first because the counts and the index loop below make sense only for whole triples.
  ASSERT_EQ(model.positions.size() % 3, 0u);
  ASSERT_EQ(model.indices.size() % 3, 0u);
  // There is one group a face even where the file gives none; such faces have group 0.
  EXPECT_EQ(model.smoothing.size(), model.FaceCount());
  // Texture coordinates are all or nothing: either no vertex has them, or each has a pair, with
  // zeros filled in for objects that lack them.
  if (!model.uvs.empty()) {
    EXPECT_EQ(model.uvs.size(), model.VertexCount() * 2);
  }
  for (std::uint32_t index : model.indices) ASSERT_LT(index, model.VertexCount());
  for (float value : model.positions) ASSERT_TRUE(std::isfinite(value));
  // Counts the elements held, not the capacity reserved. The square comes to 48 + 32 + 24 + 8 =
  // 112 bytes.
  const std::size_t bytes = model.positions.size() * 4 + model.uvs.size() * 4 +
                            model.indices.size() * 4 + model.smoothing.size() * 4;
  // A list sized by a false count would break this bound: 60000 vertices claimed by a file holding
  // four would take 720000 bytes for positions alone. The 64 bytes leave room for very small
  // inputs.
  EXPECT_LE(bytes, 4 * inputSize + 64);
}

TEST(Read3ds, ReadsAnObjectWithItsTextureCoordinatesAndGroups) {
  const ModelData model = Read3ds(SquareFile());
  EXPECT_EQ(model.positions, kSquare);
  EXPECT_EQ(model.uvs, kSquareUv);
  EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(model.smoothing, (std::vector<std::uint32_t>{1, 2}));
}

TEST(Read3ds, MergesEveryObjectAndSkipsWhatItDoesNotKnow) {
  // A second object without texture coordinates, a light object and unknown chunks between.
  const Bytes second = Object(
      "Tri", TriangleMesh(Concat({Chunk(0x4160, Bytes(48, 0)),
                                  VertexList({5, 5, 5, 6, 5, 5, 5, 6, 5}), FaceList({0, 1, 2})})));
  // The unknown chunk and the lamp stand between the two meshes, so a reader that stopped at
  // either would lose the second object.
  const Bytes file = File(Concat({Object("Square", SquareMesh()), Chunk(0xAFFF, Bytes(30, 1)),
                                  Object("Lamp", Chunk(0x4600, Bytes(12, 0))), second}));
  const ModelData model = Read3ds(file);
  ExpectSane(model, file.size());
  // Four vertices of the square and three of the triangle. The triangle's own 0, 1, 2 therefore
  // become 4, 5, 6 below, and its missing smoothing list gives the final 0.
  EXPECT_EQ(model.VertexCount(), 7u);
  EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  EXPECT_EQ(model.smoothing, (std::vector<std::uint32_t>{1, 2, 0}));
  // Seven pairs. This must be an ASSERT, since the next line indexes into the list; element 8 is
  // the u of vertex 4, the first of the second object.
  ASSERT_EQ(model.uvs.size(), 14u);
  EXPECT_EQ(model.uvs[8], 0.0f);  // the second object has none: zeros
}

TEST(Read3ds, ObjectsAfterADamagedOneKeepTheirOwnVertices) {
  // The first object loses a vertex that is no point and a face that names nothing; the square
  // after it closes up behind what is left, its faces still naming its own corners.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Vertex 0 goes although no face uses it, so the face 1, 2, 3 becomes 0, 1, 2. The second face
  // names vertex 7 of 4 and goes together with its group, which leaves a single 4 in the smoothing
  // list.
  const Bytes damaged =
      Object("Bent", TriangleMesh(Concat({VertexList({nan, 0, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}),
                                          FaceList({1, 2, 3, 1, 2, 7}, SmoothingList({4, 4}))})));
  const ModelData model = Read3ds(File(Concat({damaged, Object("Square", SquareMesh())})));
  ExpectSane(model, 1000);
  std::vector<float> positions = {5, 5, 5, 6, 5, 5, 5, 6, 5};
  positions.insert(positions.end(), kSquare.begin(), kSquare.end());
  EXPECT_EQ(model.positions, positions);
  // Three vertices are left of the damaged object, so the square's faces are moved by 3 and not by
  // the 4 its list held: 0, 2, 3 becomes 3, 5, 6.
  EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
  EXPECT_EQ(model.smoothing, (std::vector<std::uint32_t>{4, 1, 2}));
  ASSERT_EQ(model.uvs.size(), 14u);
  // Skips the zero pairs of the three vertices left before the square.
  EXPECT_EQ(std::vector<float>(model.uvs.begin() + 6, model.uvs.end()), kSquareUv);
}

// A strip of `quads` squares (two faces each) as one object's mesh, with texture coordinates
// when asked, each face in group `group`; `damage` then puts a NaN into vertex 5 and makes the
// last face name a vertex beyond the list.
Bytes StripMesh(std::size_t quads, bool uvs, std::uint32_t group, bool damage) {
  // Column i holds vertex 2i at y = 0 and 2i + 1 at y = 1. The highest number, 2 * quads + 1, must
  // fit 16 bits; 3000 quads reach 6001.
  std::vector<float> xyz, uv;
  std::vector<std::uint16_t> faces;
  // One column more than there are squares, to close the last one. `quads` must not be 0, or u
  // would be 0 / 0.
  for (std::size_t i = 0; i <= quads; ++i)
    for (float y : {0.0f, 1.0f}) {
      xyz.insert(xyz.end(), {static_cast<float>(i), y, static_cast<float>(group)});
      uv.insert(uv.end(), {static_cast<float>(i) / quads, y});
    }
  for (std::size_t i = 0; i < quads; ++i) {
    // The square's lower left corner. Its faces are a, a + 2, a + 3 and a, a + 3, a + 1; for the
    // second square these are 2, 4, 5 and 2, 5, 3.
    const auto a = static_cast<std::uint16_t>(i * 2);
    faces.insert(faces.end(),
                 {a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3), a,
                  static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 1)});
  }
  if (damage) {
    // The y of vertex 5, which three faces share: 2, 4, 5 and 2, 5, 3 of the second square and 4,
    // 7, 5 of the third. A strip needs at least four squares for the bad last face to be apart
    // from these.
    xyz[5 * 3 + 1] = std::numeric_limits<float>::quiet_NaN();
    faces.back() = static_cast<std::uint16_t>(xyz.size() / 3 + 7);
  }
  return TriangleMesh(Concat(
      {VertexList(xyz), uvs ? TexCoordList(uv) : Bytes{},
       FaceList(faces, SmoothingList(std::vector<std::uint32_t>(faces.size() / 3, group)))}));
}

TEST(Read3ds, ManyObjectsReadTogetherAsEachAlone) {
  // Enough objects of enough faces to be read over several threads; what they make together is
  // each object's own reading, one after the other, and the first damage in file order is named.
  struct Case {
    const char* name;
    std::vector<std::size_t> damaged;  // objects with a bad vertex and a bad face
    std::size_t cutShort;              // an object of vertices alone whose count is too large
  };
  // SIZE_MAX equals no object number, so the first case has no list cut short. The other two swap
  // which kind of damage comes first in the file, since that decides the problem reported.
  const Case cases[] = {
      {"undamaged", {}, SIZE_MAX},
      {"damage early, a list cut short later", {3, 17, 30}, 20},
      {"a list cut short first, damage later", {25}, 2},
  };
  // Object o has 3000 - 7 * o squares, from 3000 down to 2727, so no two strips are the same size
  // and a result put in another object's place would not fit.
  constexpr std::size_t kObjects = 40, kQuads = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes objects;
    ModelData expected;
    // Keeps the first problem in file order; later ones must not replace it.
    std::string problem;
    for (std::size_t o = 0; o < kObjects; ++o) {
      const std::string name = "part" + std::to_string(o);
      const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), o) != c.damaged.end();
      // The short object has no faces and so adds nothing to the merged model, yet its false count
      // must still be reported. Objects 0, 3, 6 and so on carry no texture coordinates, which
      // mixes filled and given pairs.
      Bytes object = o == c.cutShort
                         ? Object(name, TriangleMesh(VertexList(kSquare, 9)))
                         : Object(name, StripMesh(kQuads - o * 7, o % 3 != 0, 1 + o % 5, damaged));
      // The expected model is built from the reader's own results for single objects, so this test
      // proves that reading together agrees with reading alone; whether one object is read rightly
      // is for the other tests.
      const ModelData alone = Read3ds(File(object));
      // Alone, the object of vertices alone leaves the file with no faces at all.
      if (problem.empty())
        problem = o == c.cutShort
                      ? "object \"" + name + "\" holds 4 of the 9 vertices its list counts"
                      : alone.problem;
      // Must be taken before this object's positions are appended. With object 0 undamaged, its
      // 6002 vertices make object 1 start at 6002.
      const auto base = static_cast<std::uint32_t>(expected.VertexCount());
      for (const std::uint32_t index : alone.indices) expected.indices.push_back(base + index);
      expected.positions.insert(expected.positions.end(), alone.positions.begin(),
                                alone.positions.end());
      expected.smoothing.insert(expected.smoothing.end(), alone.smoothing.begin(),
                                alone.smoothing.end());
      // Zeros are due even for object 0, before any object with texture coordinates has been seen,
      // because later ones have them: its 6002 vertices take 12004 zeros.
      if (alone.uvs.empty()) {
        expected.uvs.resize(expected.uvs.size() + alone.positions.size() / 3 * 2, 0.0f);
      } else {
        expected.uvs.insert(expected.uvs.end(), alone.uvs.begin(), alone.uvs.end());
      }
      Append(objects, object);
    }
    const Bytes file = File(objects);
    const ModelData model = Read3ds(file);
    ExpectSane(model, file.size());
    EXPECT_EQ(model.positions, expected.positions);
    EXPECT_EQ(model.uvs, expected.uvs);
    EXPECT_EQ(model.indices, expected.indices);
    EXPECT_EQ(model.smoothing, expected.smoothing);
    EXPECT_EQ(model.problem, problem);
    // Without this, a reader that reported no damage at all would pass, as both sides of the
    // comparison above would be empty.
    EXPECT_FALSE(problem.empty() && !c.damaged.empty());
  }
}

TEST(Read3ds, EveryTruncationKeepsWhatIsComplete) {
  const Bytes file = File(Concat({Object("A", SquareMesh()), Object("B", SquareMesh())}));
  std::size_t lastFaces = 0;
  // Runs from the empty file to the whole one, one read a length.
  for (std::size_t length = 0; length <= file.size(); ++length) {
    SCOPED_TRACE(length);
    // A copy of exactly this length, so the bytes cut off are not there to be read by mistake.
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    const ModelData model = Read3ds(cut);
    ExpectSane(model, cut.size() + 1);
    // Faces are compared with the next shorter prefix, so a face once read must stay. Partial
    // lists may give their complete entries.
    EXPECT_GE(model.FaceCount(), lastFaces) << "a longer prefix lost faces";
    lastFaces = model.FaceCount();
  }
  EXPECT_EQ(lastFaces, 4u);
}

TEST(Read3ds, DamagedFilesGiveTheirValidPart) {
  // Wraps the given chunks as the only mesh of an object "O", the name that the expected problems
  // quote.
  const auto mesh = [](const Bytes& parts) { return File(Object("O", TriangleMesh(parts))); };
  const Bytes vertices = VertexList(kSquare);
  const Bytes faces = FaceList(kSquareFaces);
  struct Case {
    const char* name;
    Bytes file;
    std::size_t vertices, faces;
    std::string problem;  // the reason given, or the first part left out
  };
  // A last number passed to Chunk or to a list is the length or count it claims, whatever it
  // holds. A length below the six-byte header ends the walk: the mesh after it is lost, the mesh
  // before it stays. A length past its parent is cut to what is there, without a problem; a count
  // past the data is reported. Only the first bad face is named: face 1 with vertex 4, not face 2
  // with vertex 9. A vertex no face uses is kept if it is finite.
  std::vector<Case> cases = {
      {"empty file", {}, 0, 0, "holds no object with a triangle mesh"},
      {"only a header", Chunk(0x4D4D, {}), 0, 0, "holds no object with a triangle mesh"},
      {"not a 3DS file", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}, 0, 0,
       "holds no object with a triangle mesh"},
      {"zero-length chunk before the mesh",
       File(Concat({Chunk(0x1234, {}, 0), Object("O", TriangleMesh(Concat({vertices, faces})))})),
       0, 0, "holds no object with a triangle mesh"},
      {"length shorter than a header",
       File(Concat({Chunk(0x1234, {}, 3), Object("O", SquareMesh())})), 0, 0,
       "holds no object with a triangle mesh"},
      {"zero-length chunk after the mesh",
       File(Concat({Object("O", TriangleMesh(Concat({vertices, faces}))), Chunk(0x1234, {}, 0)})),
       4, 2, ""},
      {"vertex list longer than its parent",
       mesh(Concat({faces, Chunk(0x4110, Bytes(vertices.begin() + 6, vertices.end()), 100000)})), 4,
       2, ""},
      {"length past the end of the file",
       Chunk(0x4D4D, Chunk(0x3D3D, Object("O", TriangleMesh(Concat({vertices, faces})))), 1 << 30),
       4, 2, ""},
      {"vertex count beyond the data", mesh(Concat({VertexList(kSquare, 60000), faces})), 4, 2,
       "object \"O\" holds 4 of the 60000 vertices its list counts"},
      {"face count beyond the data", mesh(Concat({vertices, FaceList(kSquareFaces, {}, 65535)})), 4,
       2, "object \"O\" holds 2 of the 65535 faces its list counts"},
      {"face index out of range", mesh(Concat({vertices, FaceList({0, 1, 2, 0, 2, 4, 9, 1, 2})})),
       4, 1, "object \"O\", face 1 names vertex 4 of 4"},
      {"faces without vertices", mesh(faces), 0, 0, "no object holds both vertices and faces"},
      {"vertices without faces", mesh(vertices), 0, 0, "no object holds both vertices and faces"},
      {"faces before vertices", mesh(Concat({faces, vertices})), 4, 2, ""},
      {"second vertex list ignored", mesh(Concat({vertices, VertexList({1, 2, 3}), faces})), 4, 2,
       ""},
      {"NaN and infinite vertices dropped with their faces",
       mesh(Concat({VertexList({0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1, 0, 0,
                                1, std::numeric_limits<float>::infinity()}),
                    faces})),
       2, 0, "object \"O\", face 0 uses vertex 1, which is not a finite point"},
      {"unterminated name", File(Chunk(0x4000, Bytes(40, 'x'))), 0, 0,
       "holds no object with a triangle mesh"},
      {"name of 200 characters", File(Object(std::string(200, 'n'), SquareMesh())), 4, 2, ""},
      {"name over 256 characters", File(Object(std::string(5000, 'n'), SquareMesh())), 4, 2, ""},
      {"trailing garbage", Concat({SquareFile(), Bytes(1000, 0xEE)}), 4, 2, ""},
      {"second main chunk ignored", Concat({SquareFile(), SquareFile()}), 4, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read3ds(c.file);
    ExpectSane(model, c.file.size() + 1);
    EXPECT_EQ(model.VertexCount(), c.vertices);
    EXPECT_EQ(model.FaceCount(), c.faces);
    EXPECT_EQ(model.problem, c.problem);
  }
}

TEST(Read3ds, AModelBeyondTheMemoryBudgetIsRefusedBeforeItIsRead) {
  const Bytes file = SquareFile();
  // The estimate for the square's four vertices and two faces. The two budgets lie on either side
  // of the limit: a cost equal to the budget is still read, one byte less refuses the model with
  // no faces.
  const std::uint64_t cost = EstimatedMeshBytes(4, 2);
  for (const std::uint64_t budget : {cost - 1, cost}) {
    SCOPED_TRACE(budget);
    const ModelData model = Read3ds(file, budget);
    EXPECT_EQ(model.problem, budget < cost ? OverBudgetProblem(cost, budget) : "");
    EXPECT_EQ(model.FaceCount(), budget < cost ? 0u : 2u);
  }
  // The counts match the numbers the estimate above was made from.
  const ModelCounts counts = Count3ds(file);
  EXPECT_EQ(counts.vertices, 4u);
  EXPECT_EQ(counts.faces, 2u);
  EXPECT_GT(ModelMemoryBudget(), 0u);
}

TEST(Read3ds, SmoothingAndTextureListsOfTheWrongLength) {
  const auto file = [](const Bytes& uvs, const std::vector<std::uint32_t>& groups) {
    return File(Object("O", TriangleMesh(Concat({VertexList(kSquare), uvs,
                                                 FaceList(kSquareFaces, SmoothingList(groups))}))));
  };
  struct Case {
    const char* name;
    Bytes file;
    std::vector<float> uvs;
    std::vector<std::uint32_t> smoothing;
  };
  // The mesh decides the lengths: four vertices take eight numbers and two faces take two groups.
  // Shorter lists are filled with zeros, longer ones cut. In the last case the list claims 9999
  // pairs but holds one, which is kept, and an empty smoothing list gives 0 for both faces.
  const Case cases[] = {
      {"shorter", file(TexCoordList({0.5f, 0.5f}), {4}), {0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, {4, 0}},
      {"longer",
       file(TexCoordList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {1, 2, 3, 4}),
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1, 2}},
      {"count beyond the data",
       file(TexCoordList({1, 2}, 9999), {}),
       {1, 2, 0, 0, 0, 0, 0, 0},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read3ds(c.file);
    EXPECT_EQ(model.uvs, c.uvs);
    EXPECT_EQ(model.smoothing, c.smoothing);
  }
}

TEST(Read3ds, DeepNestingAndFloodsOfChunksEndQuickly) {
  // Two thousand chunks inside each other, and half a million empty unknown chunks before a
  // valid object.
  Bytes nested = SquareFile();
  // The ids alternate, and the last round (i = 1999) puts 0x4D4D outermost, the id a file starts
  // with. Only sanity is asked here, not that the square inside is found.
  for (int i = 0; i < 2000; ++i) nested = Chunk(i % 2 ? 0x4D4D : 0x3D3D, nested);
  ExpectSane(Read3ds(nested), nested.size());

  Bytes flood;
  // Each empty chunk is a bare header of six bytes, about 3 MB in all. Their lengths are valid, so
  // the walk has to step over each one and still reach the object.
  for (int i = 0; i < 500000; ++i) Append(flood, Chunk(0x7777, {}));
  const Bytes file = File(Concat({flood, Object("O", SquareMesh())}));
  EXPECT_EQ(Read3ds(file).FaceCount(), 2u);
}

TEST(Read3ds, RandomBytesAndRandomDamage) {
  // The fixed seed gives the same bytes in every run. The generator carries on from round to
  // round, so a failing round can be repeated only by running those before it.
  std::mt19937 random(1234);
  const Bytes good = File(Concat({Object("A", SquareMesh()), Object("B", SquareMesh())}));
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes;
    // Odd rounds read 0 to 299 random bytes; even rounds damage a valid file, which gets deeper
    // into the lists than noise would.
    if (round % 2) {
      bytes.resize(random() % 300);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      // The id of the main chunk, without which nearly all random inputs would be turned away at
      // the first chunk.
      if (bytes.size() >= 2) bytes[0] = 0x4D, bytes[1] = 0x4D;
    } else {
      bytes = good;
      // Up to four bytes change, as a position may come up twice or receive the value it had.
      for (int k = 0; k < 4; ++k)
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    }
    SCOPED_TRACE(round);
    ExpectSane(Read3ds(bytes), bytes.size() + 1);
  }
}

// Files that the fuzzer found faults with, each read whole without a fault.
TEST(Read3ds, FilesThatOnceFoundFaults) {
  const ModelData model =
      ReadModelFile(std::string(KORDAVA_TEST_DATA) + "/faces_without_smoothing.3ds");
  ExpectSane(model, 2300);
  // Keeps the loop below from passing merely because there are no faces to look at.
  EXPECT_GT(model.FaceCount(), 0u);
  for (std::uint32_t group : model.smoothing) EXPECT_EQ(group, 0u);
}

TEST(Mesh3D, LoadsAndCountsWithoutAContext) {
  Mesh3D mesh;
  mesh.LoadModelFile("/nonexistent/model1.3ds", 0, -1, 0, -1, -1);
  EXPECT_EQ(mesh.PolygonTotal(), 0);
  // Loaded into the same mesh that has just failed to load a file, so a failure must not prevent a
  // later load. The bounds are loose: they show that a real model was read, without fixing its
  // exact size.
  mesh.LoadModelFile(KORDAVA_DEFAULT_MODEL, 0, -1, 0, -1, -1);
  EXPECT_GT(mesh.PolygonTotal(), 2000);
  EXPECT_LT(mesh.PolygonTotal(), 10000);
  // Comes after a real model, so the zero below shows that the earlier polygons are gone; on a new
  // mesh it would prove nothing.
  mesh.LoadModelFile("", 0, -1, 0, -1, -1);
  EXPECT_EQ(mesh.PolygonTotal(), 0);
}

}  // namespace
}  // namespace kordava
