// The OBJ, STL and glTF readers and the recognition of formats, against files made here with the
// writers and damaged by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "WriterModels.h"
#include "engine/MeshGeometry.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelGltf.h"
#include "engine/models/ModelObj.h"
#include "engine/models/ModelStl.h"

namespace kordava {
namespace {

using namespace tools;
using Json = nlohmann::json;

// What every result must be, whatever the input: consistent lists (groups for every face or
// none), indices in range, finite vertices.
void ExpectSane(const ModelData& model) {
  ASSERT_EQ(model.positions.size() % 3, 0u);
  ASSERT_EQ(model.indices.size() % 3, 0u);
  if (!model.smoothing.empty()) {
    EXPECT_EQ(model.smoothing.size(), model.FaceCount());
  }
  if (!model.uvs.empty()) {
    EXPECT_EQ(model.uvs.size(), model.VertexCount() * 2);
  }
  if (!model.normals.empty()) {
    EXPECT_EQ(model.normals.size(), model.VertexCount() * 3);
  }
  for (std::uint32_t index : model.indices) ASSERT_LT(index, model.VertexCount());
}

ModelData Read(const Bytes& bytes) {
  ModelData model = ReadModel(bytes);
  ExpectSane(model);
  return model;
}
ModelData Read(const std::string& text) {
  return Read(BytesOf(text));
}

// A face seen from -y in the x-z plane: twice its area (positive when it turns anticlockwise
// there), and whether it covers the point (x, z).
float TwiceAreaInXz(const ModelData& model, std::size_t face) {
  const auto at = [&](int k) { return &model.positions[model.indices[face * 3 + k] * 3]; };
  const float *a = at(0), *b = at(1), *c = at(2);
  return (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
}
bool CoversInXz(const ModelData& model, std::size_t face, float x, float z) {
  const auto side = [&](int from, int to) {
    const float* a = &model.positions[model.indices[face * 3 + from] * 3];
    const float* b = &model.positions[model.indices[face * 3 + to] * 3];
    return (b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]);
  };
  const float ab = side(0, 1), bc = side(1, 2), ca = side(2, 0);
  return (ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0);
}

// A unit square standing on the x axis: two triangles, counter-clockwise.
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<std::uint32_t> kSquareFaces = {0, 1, 2, 0, 2, 3};
const Triangles kSquareTriangles = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};

TEST(ModelFormats, RecognisedByContentNotByName) {
  struct Case {
    const char* name;
    Bytes bytes;
    ModelFormat format;
  };
  const std::vector<Case> cases = {
      {"3DS", File(Object("O", TriangleMesh(VertexList({0, 0, 0})))), ModelFormat::ThreeDs},
      {"binary STL", BinaryStl(kSquareTriangles), ModelFormat::Stl},
      {"binary STL whose header says solid", BinaryStl(kSquareTriangles, "solid cube"),
       ModelFormat::Stl},
      {"ASCII STL", BytesOf(AsciiStl(kSquareTriangles)), ModelFormat::Stl},
      {"solid without facets", BytesOf("solid x\nendsolid x\n"), ModelFormat::Unknown},
      {"glb", Glb(GltfMesh(kSquare, kSquareFaces)), ModelFormat::Gltf},
      {"glTF JSON", BytesOf(GltfJson(GltfMesh(kSquare, kSquareFaces))), ModelFormat::Gltf},
      {"JSON without asset", BytesOf("{\"nodes\": []}"), ModelFormat::Unknown},
      {"OBJ", BytesOf(ObjText(kSquare, {{0, 1, 2, 3}})), ModelFormat::Obj},
      {"OBJ of comments and names first", BytesOf("# x\nmtllib a.mtl\no A\n\nv 1 2 3\n"),
       ModelFormat::Obj},
      {"text that is no OBJ", BytesOf("Hello, v 1 2 3\nv 1 2 3\n"), ModelFormat::Unknown},
      {"OBJ statements without a vertex", BytesOf("o A\ng B\n"), ModelFormat::Unknown},
      {"empty", {}, ModelFormat::Unknown},
      {"PNG", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, ModelFormat::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectModelFormat(c.bytes), c.format);
    const ModelData model = Read(c.bytes);
    if (c.format == ModelFormat::Unknown) {
      EXPECT_EQ(model.problem,
                c.bytes.empty() ? "the file is empty" : "not a model file of any known format");
    }
  }
}

TEST(ModelFormats, EveryFormatGivesTheSameSquareStandingZUp) {
  // The OBJ and the glTF are Y up: their square stands in x-y and comes out in x-z; the STL is
  // Z up as it is.
  const std::vector<float> zUp = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  std::vector<float> stlZUp;
  for (std::size_t i = 0; i < kSquareTriangles.size(); i += 3)
    stlZUp.insert(stlZUp.end(),
                  {kSquareTriangles[i], -kSquareTriangles[i + 2], kSquareTriangles[i + 1]});
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, Bytes>>{
           {"OBJ", BytesOf(ObjText(kSquare, {{0, 1, 2, 3}}))},
           {"glb", Glb(GltfMesh(kSquare, kSquareFaces))},
           {"glTF JSON", BytesOf(GltfJson(GltfMesh(kSquare, kSquareFaces)))}}) {
    SCOPED_TRACE(name);
    const ModelData model = Read(bytes);
    EXPECT_EQ(model.positions, zUp);
    EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  }
  for (const Bytes& stl : {BinaryStl(stlZUp), BytesOf(AsciiStl(stlZUp))}) {
    const ModelData model = Read(stl);
    EXPECT_EQ(model.positions, stlZUp);
    EXPECT_EQ(model.FaceCount(), 2u);
    EXPECT_TRUE(model.smoothing.empty());  // STL faces are flat
  }
}

// --- OBJ

TEST(ReadObj, CornersPolygonsAndLines) {
  const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\n";
  const std::string vt = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  const std::string vn = "vn 0 0 1\n";
  struct Case {
    const char* name;
    std::string text;
    std::size_t vertices, faces;
    bool uvs = false, normals = false;
  };
  const std::vector<Case> cases = {
      {"a triangle", v + "f 1 2 3\n", 3, 1},
      {"a quad fanned", v + "f 1 2 3 4\n", 4, 2},
      {"a pentagon fanned", v + "f 1 2 3 5 4\n", 5, 3},
      {"v/vt", v + vt + "f 1/1 2/2 3/3 4/4\n", 4, 2, true},
      {"v//vn", v + vn + "f 1//1 2//1 3//1\n", 3, 1, false, true},
      {"v/vt/vn", v + vt + vn + "f 1/1/1 2/2/1 3/3/1\n", 3, 1, true, true},
      {"negative indices", v + vt + "f -5/-4 -4/-3 -3/-2\n", 3, 1, true},
      {"a vertex with two texture coordinates is two", v + vt + "f 1/1 2/2 3/3\nf 1/4 3/3 4/4\n", 5,
       2, true},
      {"groups and objects merged", "o A\n" + v + "g B\nf 1 2 3\no C\nusemtl red\nf 1 3 4\n", 4, 2},
      {"CR LF and no last line break", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3", 3, 1},
      {"tabs, signs and exponents", "v\t+0 0 0\nv 1e0 -0 0\nv 0 1.0E+0 0\nf 1\t2 3\n", 3, 1},
      {"vertices after the faces", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", 3, 1},
      {"a line of a million characters",
       "# " + std::string(1'000'000, 'x') + "\n" + v + "f 1 2 3\n", 3, 1},
      {"only referenced vertices", v + "f 2 3 4\n", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read(c.text);
    EXPECT_EQ(model.VertexCount(), c.vertices);
    EXPECT_EQ(model.FaceCount(), c.faces);
    EXPECT_EQ(!model.uvs.empty(), c.uvs);
    EXPECT_EQ(!model.normals.empty(), c.normals);
    EXPECT_EQ(CountObj(BytesOf(c.text)).faces, c.faces);
  }
}

TEST(ReadObj, FaceCornersAreCountedWhereverTheLineBreakFalls) {
  // Each face after "f" and 0 to 16 spaces, which move its words and line break against the
  // reader's words of eight bytes and its vector lanes of sixteen, with and without a line after
  // it. Vertices as counted: one a corner where corners have slashes, else the file's five.
  const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\nvt 0 0\n";
  struct Case {
    const char* name;
    std::string text;
    std::size_t faces, vertices;
  };
  const std::vector<Case> cases = {
      {"every kind of space", "1\t2\v3\f4\r\n", 2, 5},
      {"a slash after the line break", "1 2 3\n/\n", 1, 5},
      {"no last line break", "1   2 3 4", 2, 5},
      {"slashes", "1/1 2/1 3/1 4/1\n", 2, 4},
      {"a face over several words", "1/1    2/1\t \t3/1          4/1    \r\n", 2, 4},
      // A corner in every second byte: eight begin in each sixteen.
      {"a face of one-byte corners", "1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5\n", 18, 5},
  };
  for (const Case& c : cases)
    for (int shift = 0; shift <= 16; ++shift)
      for (const std::string after : {"", "\n# and a comment after it\n"}) {
        SCOPED_TRACE(std::string(c.name) + ", moved by " + std::to_string(shift) + after);
        const std::string text = v + "f " + std::string(shift, ' ') + c.text + after;
        const ModelCounts counts = CountObj(BytesOf(text));
        EXPECT_EQ(counts.faces, c.faces);
        EXPECT_EQ(counts.vertices, c.vertices);
        EXPECT_EQ(Read(text).FaceCount(), c.faces);
      }
}

TEST(ReadObj, DamagedFilesGiveTheirValidPolygons) {
  const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  const std::string good = "f 1 2 3\n";
  struct Case {
    const char* name;
    std::string text;
    std::size_t faces;
    std::string problem;  // the first face left out, with its line
  };
  const std::vector<Case> cases = {
      {"index 0", v + good + "f 0 1 2\n", 1, "line 6: face names vertex 0 of 4"},
      {"index past the vertices", v + good + "f 1 2 9\n", 1, "line 6: face names vertex 9 of 4"},
      {"negative index past the first", v + good + "f -1 -2 -5\n", 1,
       "line 6: face names vertex -5 of 4"},
      {"index beyond 32 bits", v + good + "f 1 2 99999999999999\n", 1,
       "line 6: face names vertex 99999999999999 of 4"},
      {"texture coordinate that names nothing", v + "vt 0 0\n" + good + "f 1/2 2/1 3/1\n", 1,
       "line 7: face names texture coordinate 2 of 1"},
      {"normal that names nothing", v + good + "f 1//1 2//1 3//1\n", 1,
       "line 6: face names normal 1 of 0"},
      {"malformed corner", v + good + "f 1/x 2 3\nf 1//2/3 2 3\nf 1 2 3x\n", 1,
       "line 6: face corner \"1/x\" is not v, v/vt, v//vn or v/vt/vn"},
      {"malformed corner after one without its texture coordinate", v + good + "f 1/ 2// 3\n", 1,
       "line 6: face corner \"2//\" is not v, v/vt, v//vn or v/vt/vn"},
      {"two corners", v + good + "f 1 2\n", 1, ""},
      {"a vertex of two numbers", "v 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 3 4\n", 1,
       "line 5: face uses vertex 1, which is not a finite point"},
      {"NaN and infinite vertices", v + "v nan 0 0\nv 0 inf 0\n" + good + "f 1 2 5\nf 6 1 2\n", 1,
       "line 8: face uses vertex 5, which is not a finite point"},
      {"every face damaged", v + "f 1 2 5\n", 0, "line 5: face names vertex 5 of 4"},
      {"no faces", v, 0, "holds no faces"},
      {"binary garbage after the model", v + good + std::string("\0\xff\x01 f 1 2\n", 9), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read(c.text);
    EXPECT_EQ(model.FaceCount(), c.faces);
    EXPECT_EQ(model.problem, c.problem);
    // The same from a text read in parts: the part the face is in finds its line.
    if (c.faces > 0) {
      EXPECT_EQ(ReadObjInParts(BytesOf(c.text), 3).problem, c.problem);
    }
  }
  // A coordinate beyond a float reads as 0.
  const ModelData far = Read("v 1e39 2 3\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ASSERT_EQ(far.FaceCount(), 1u);
  EXPECT_EQ(far.positions[0], 0.0f);
}

TEST(ReadObj, SmoothingGroupsAndTheFilesNormals) {
  const std::string groups =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
      "f 1 2 3\ns 1\nf 1 3 4\ns 2\nf 1 2 4\ns off\nf 2 3 4\ns 33\nf 1";
  // Without normals the triangles keep the corners and groups as read.
  EXPECT_EQ(Read(groups + " 2 3\n").smoothing, (std::vector<std::uint32_t>{0, 1, 2, 0, 1}));
  const ModelData model = Read(groups + "//1 2//1 3//1\n");
  EXPECT_EQ(model.smoothing, (std::vector<std::uint32_t>{0, 1, 2, 0, 1}));
  ASSERT_EQ(model.normals.size(), model.VertexCount() * 3);
  // The last face's corners have the file's normal (turned Z up); the others have none.
  const std::uint32_t last = model.indices.back();
  EXPECT_EQ(model.normals[last * 3 + 1], -1.0f);
  EXPECT_TRUE(std::isnan(model.normals[model.indices[0] * 3]));
}

TEST(ReadObj, EachCornerHasTheTextureCoordinatesAndNormalItNames) {
  // Texture coordinate k is (k, 10 + k), but the third is not finite in u (0) and the fourth gives
  // only u; normal k points along x, k long. Each case lists its six corners' u, v and normal x.
  const std::string lists =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 1 11\nvt 2 12\nvt nan 13\nvt 4\n"
      "vn 1 0 0\nvn 2 0 0\nvn 3 0 0\nvn 4 0 0\n";
  struct Case {
    const char* name;
    std::string faces;
    std::vector<float> us, vs, normalXs;
  };
  const std::vector<Case> cases = {
      {"each vertex's own numbers",
       "f 1/1/1 2/2/2 3/3/3\nf 1/1/1 3/3/3 4/4/4\n",
       {1, 2, 0, 1, 0, 4},
       {11, 12, 13, 11, 13, 0},
       {1, 2, 3, 1, 3, 4}},
      {"one pair a vertex, of other numbers",
       "f 1/4/2 2/3/1 3/2/4\nf 1/4/2 3/2/4 4/1/3\n",
       {4, 0, 2, 4, 2, 1},
       {0, 13, 12, 0, 12, 11},
       {2, 1, 4, 2, 4, 3}},
      {"the texture coordinates of their own numbers, the normals not",
       "f 1/1/2 2/2/1 3/3/3\nf 1/1/2 3/3/3 4/4/4\n",
       {1, 2, 0, 1, 0, 4},
       {11, 12, 13, 11, 13, 0},
       {2, 1, 3, 2, 3, 4}},
      {"a vertex used with two pairs",
       "f 1/1/1 2/2/2 3/3/3\nf 1/2/1 3/3/3 4/4/4\n",
       {1, 2, 0, 2, 0, 4},
       {11, 12, 13, 12, 13, 0},
       {1, 2, 3, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read(lists + c.faces);
    ASSERT_EQ(model.FaceCount(), 2u);
    std::vector<float> us, vs, normalXs;
    for (const std::uint32_t v : model.indices) {
      us.push_back(model.uvs[v * 2]);
      vs.push_back(model.uvs[v * 2 + 1]);
      normalXs.push_back(model.normals[v * 3]);
    }
    EXPECT_EQ(us, c.us);
    EXPECT_EQ(vs, c.vs);
    EXPECT_EQ(normalXs, c.normalXs);
  }
}

TEST(ReadObj, TheFilesNormalsAreDrawnWhereItGivesThem) {
  // A square folded along its diagonal: the file gives the first triangle's corners a normal
  // along +x (Y up); the second has none and no group, so it is flat.
  ModelData model = Read(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1\nvn 2 0 0\n"
      "f 1//1 2//1 3//1\nf 1 3 4\n");
  const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
  ASSERT_EQ(arrays.FaceCount(), 2u);
  for (int k = 0; k < 3; ++k) {
    const float* n = &arrays.normals[arrays.indices[k] * 3];
    EXPECT_FLOAT_EQ(n[0], 1.0f);  // unit length; +x stays +x when turned Z up
    EXPECT_FLOAT_EQ(n[1], 0.0f);
  }
  const float* flat = &arrays.normals[arrays.indices[3] * 3];
  EXPECT_NE(flat[0], 1.0f);
  EXPECT_NEAR(flat[0] * flat[0] + flat[1] * flat[1] + flat[2] * flat[2], 1.0f, 1e-5);
}

TEST(ReadObj, AConcaveFaceIsCutInsideItsOutline) {
  // A U standing in x-y (Y up), its notch 1 wide and 2 deep: the fan from its first corner would
  // cover the notch. Each corner has texture coordinates of its own, all share a normal, and the
  // face is in smoothing group 3.
  const std::string text =
      "v 0 0 0\nv 3 0 0\nv 3 3 0\nv 2 3 0\nv 2 1 0\nv 1 1 0\nv 1 3 0\nv 0 3 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.67 1\nvt 0.67 0.33\nvt 0.33 0.33\nvt 0.33 1\nvt 0 1\n"
      "vn 0 0 1\ns 3\nf 1/1/1 2/2/1 3/3/1 4/4/1 5/5/1 6/6/1 7/7/1 8/8/1\nf 1/1/1 2/2/1 3/3/1\n";
  const ModelData model = Read(text);
  ASSERT_EQ(model.FaceCount(), 7u);
  EXPECT_EQ(CountObj(BytesOf(text)).faces, 7u);
  EXPECT_EQ(model.smoothing, std::vector<std::uint32_t>(7, 4u));
  ASSERT_EQ(model.VertexCount(), 8u);
  for (std::size_t v = 0; v < 8; ++v) {
    // Z up now: the file's (x, y) is (x, z); its texture coordinates are x / 3, y / 3.
    const float x = model.positions[v * 3], z = model.positions[v * 3 + 2];
    EXPECT_EQ(model.positions[v * 3 + 1], 0.0f);
    EXPECT_NEAR(model.uvs[v * 2], x / 3, 0.01f);
    EXPECT_NEAR(model.uvs[v * 2 + 1], z / 3, 0.01f);
    EXPECT_EQ(model.normals[v * 3 + 1], -1.0f);
  }
  // The U's six triangles: area 7 in all, each turning as the face does (towards -y), none over
  // the notch; the last face is the triangle as given.
  float area = 0;
  for (std::size_t face = 0; face < 6; ++face) {
    const float twice = TwiceAreaInXz(model, face);
    EXPECT_GE(twice, 0.0f);
    area += twice / 2;
    EXPECT_FALSE(CoversInXz(model, face, 1.5f, 2)) << "triangle " << face << " covers the notch";
  }
  EXPECT_FLOAT_EQ(area, 7);
  EXPECT_EQ(std::vector<std::uint32_t>(model.indices.end() - 3, model.indices.end()),
            (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ReadObj, EveryTruncationIsSane) {
  const std::string text = ObjText(kSquare, {{0, 1, 2, 3}, {3, 2, 1}}, {0, 0, 1, 0, 1, 1, 0, 1});
  std::size_t last = 0;
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const ModelData model = ReadObj(BytesOf(text.substr(0, n)));
    ExpectSane(model);
    EXPECT_GE(model.FaceCount(), last);
    last = model.FaceCount();
  }
  EXPECT_EQ(last, 3u);
}

TEST(ReadObj, TheModelDoesNotDependOnThePartsReadSideBySide) {
  // Negative indices, forward references, smoothing groups, damaged faces and every kind of
  // line, repeated so that the parts' cuts fall all over them.
  std::string text;
  std::mt19937 random(3);
  for (int block = 0; block < 300; ++block) {
    const int n = block * 12;  // the vertices before the block
    text += "v " + std::to_string(n) + " 0.5 -1e-3\nv 1 " + std::to_string(block) + ".25 0\r\n";
    text += "vt 0.5\nvt 0 1\nvn 0 0 1\n# a comment\nv 2 2 2\nv 3 3 3\n";
    text += random() % 3 ? "s " + std::to_string(random() % 40) + "\n" : "s off\n";
    text += "f -4/-2/-1 -3/-1/-1 -2/-2/-1\n";
    text += "f " + std::to_string(n + 1) + " " + std::to_string(n + 2) + " " +
            std::to_string(n + 3) + " " + std::to_string(n + 4) + "\n";
    text += "f 1//1 2//1 " + std::to_string(n + 13) + "//1\n";  // the next block's vertex
    // A U of the block's own (cut by its ears), and a bowtie (kept as a fan).
    text += "v 0 0 9\nv 3 0 9\nv 3 3 9\nv 2 3 9\nv 2 1 9\nv 1 1 9\nv 1 3 9\nv 0 3 9\n";
    text += "f -8/-2 -7/-1 -6/-2 -5/-1 -4/-2 -3/-1 -2/-2 -1/-1\nf -8 -6 -7 -1\n";
    if (random() % 5 == 0) text += "f 1 2 x\nf 1 2\nf -99999 1 2\n\t g name\n";
    if (random() % 7 == 0) text += "f 1/1 -1/-1 2/2";  // no line break before the next line
    text += "\n";
  }
  // The same faces with bare vertex numbers: each vertex then has one triple, which the reader
  // joins in another way than vertices used with several.
  std::string bare;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t slash = text.find('/', at);
    const std::size_t stop = slash == std::string::npos ? text.size() : slash;
    bare.append(text, at, stop - at);
    at = stop == text.size() ? stop : text.find_first_of(" \t\r\n", stop);
    if (at == std::string::npos) at = text.size();
  }
  // Both with triangles alone, whose corners the reader keeps in the model's indices.
  const auto trianglesOf = [](const std::string& all) {
    std::string triangles;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      const std::vector<std::string> corners{std::istream_iterator<std::string>(words), {}};
      if (corners.empty() || corners[0] != "f" || corners.size() <= 4) triangles += line + "\n";
    }
    return triangles;
  };
  const std::string kinds[] = {text, bare, trianglesOf(text), trianglesOf(bare)};
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(&kind == &kinds[0]   ? "v/vt/vn corners"
                 : &kind == &kinds[1] ? "bare corners"
                 : &kind == &kinds[2] ? "v/vt/vn triangles"
                                      : "bare triangles");
    const Bytes bytes = BytesOf(kind);
    const ModelData one = ReadObjInParts(bytes, 1);
    EXPECT_GT(one.FaceCount(), 500u);
    for (std::size_t parts : {2, 3, 5, 8, 64}) {
      SCOPED_TRACE(parts);
      const ModelData model = ReadObjInParts(bytes, parts);
      ExpectSane(model);
      EXPECT_EQ(model.indices, one.indices);
      EXPECT_EQ(model.smoothing, one.smoothing);
      EXPECT_EQ(model.problem, one.problem);
      // Bit for bit: NaN normals compare unequal as floats.
      for (const auto& [a, b] :
           {std::pair{&model.positions, &one.positions}, std::pair{&model.uvs, &one.uvs},
            std::pair{&model.normals, &one.normals}}) {
        ASSERT_EQ(a->size(), b->size());
        EXPECT_EQ(std::memcmp(a->data(), b->data(), a->size() * sizeof(float)), 0);
      }
    }
  }
}

TEST(ReadObj, VerticesComeInTheFilesOrder) {
  // Vertex k is at x = k, texture coordinate k at u = k - 1; each case lists the model's vertices
  // by their x (and, where given, their u). Unused vertices are left out; a vertex used with two
  // pairs is two, in the order its corners first use them; a triangle soup's (every corner a
  // vertex of its own) are in its corners' order.
  const std::string v = "v 1 0 0\nv 2 0 0\nv 3 0 1\nv 4 1 0\nv 5 1 1\nvt 0 0\nvt 1 1\n";
  struct Case {
    const char* name;
    std::string faces;
    std::vector<float> xs;
    std::vector<std::uint32_t> indices;
    std::vector<float> us = {};
  };
  const std::vector<Case> cases = {
      {"every vertex used: the corners as read",
       "f 3 1 2\nf 2 4 3\nf 5 1 4\n",
       {1, 2, 3, 4, 5},
       {2, 0, 1, 1, 3, 2, 4, 0, 3}},
      {"an unused vertex left out", "f 3 1 2\nf 2 4 3\n", {1, 2, 3, 4}, {2, 0, 1, 1, 3, 2}},
      {"a dropped face uses none", "f 5 4 9\nf 4 2 1\nf 1 2 4\n", {1, 2, 4}, {2, 1, 0, 0, 1, 2}},
      {"a face dropped for a point that is not finite uses none",
       "v nan 0 0\nf 4 5 6\nf 5 4 1\nf 1 4 5\n",
       {1, 4, 5},
       {2, 1, 0, 0, 1, 2}},
      {"a triangle soup in its corners' order, a dropped face between",
       "v 6 1 1\nf 6 1 2\nf 1 2 9\nf 5 3 4\n",
       {6, 1, 2, 5, 3, 4},
       {0, 1, 2, 3, 4, 5}},
      {"every vertex used, a face between dropped",
       "f 1 2 3\nf 1 2 9\nf 3 4 5\n",
       {1, 2, 3, 4, 5},
       {0, 1, 2, 2, 3, 4}},
      {"every vertex used, by a triangle and a quad (cut by its ears)",
       "f 4 3 5\nf 1 2 3 4\n",
       {1, 2, 3, 4, 5},
       {3, 2, 4, 3, 0, 1, 1, 2, 3}},
      {"a later part's vertex used earlier",
       "f 5 4 3\nf 1 2 3\nf 4 5 1\n",
       {1, 2, 3, 4, 5},
       {4, 3, 2, 0, 1, 2, 3, 4, 0}},
      {"a vertex with two texture coordinates, the second first used",
       "f 3/2 1/1 2/1\nf 3/1 2/1 4/1\n",
       {1, 2, 3, 3, 4},
       {2, 0, 1, 3, 1, 4},
       {0, 0, 1, 0, 0}},
      {"a vertex's second texture coordinate found last, after a dropped face",
       "f 1/1 2/1 3/1\nf 5/1 4/1 9/1\nf 2/1 4/1 5/1\nf 3/2 1/1 2/1\n",
       {1, 2, 3, 3, 4, 5},
       {0, 1, 2, 1, 4, 5, 3, 0, 1},
       {0, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BytesOf(v + c.faces);
    for (std::size_t parts : {1, 2, 3}) {
      SCOPED_TRACE(parts);
      const ModelData model = ReadObjInParts(bytes, parts);
      std::vector<float> xs, us;
      for (std::size_t k = 0; k < model.VertexCount(); ++k) xs.push_back(model.positions[k * 3]);
      EXPECT_EQ(xs, c.xs);
      EXPECT_EQ(model.indices, c.indices);
      if (!c.us.empty()) {
        for (std::size_t k = 0; k < model.VertexCount(); ++k) us.push_back(model.uvs[k * 2]);
        EXPECT_EQ(us, c.us);
      }
    }
  }
}

// --- STL

TEST(ReadStl, SolidsLoopsAndDamage) {
  const std::string facet =
      "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 "
      "vertex 0 1 0 endloop endfacet\n";
  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t faces;
    std::string problem = {};  // the first triangle left out, or why there are none
  };
  Bytes nanStl = BinaryStl(kSquareTriangles);
  const float nan = std::nanf("");
  std::memcpy(&nanStl[84 + 12], &nan, 4);
  const std::vector<Case> cases = {
      {"binary", BinaryStl(kSquareTriangles), 2},
      {"binary with a NaN corner", nanStl, 1, "triangle 0 has a corner that is not a finite point"},
      {"binary of no faces", BinaryStl({}), 0, "holds no triangles"},
      {"ASCII", BytesOf(AsciiStl(kSquareTriangles)), 2},
      {"several solids", BytesOf(AsciiStl(kSquareTriangles, "a") + AsciiStl(kSquareTriangles)), 4},
      {"upper case and CR LF",
       BytesOf("SOLID X\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nVERTEX 0 0 0"
               "\r\nVERTEX 1 0 0\r\nVERTEX 0 1 0\r\nENDLOOP\r\nENDFACET\r\n"),
       1},
      {"a loop of four corners fanned",
       BytesOf("solid q\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 1 1 0 "
               "vertex 0 1 0 endloop endfacet endsolid q"),
       2},
      {"a loop of two corners",
       BytesOf("solid q\nfacet outer loop vertex 0 0 0 vertex 1 0 0 "
               "endloop endfacet\n" +
               facet),
       1, "facet 0 has fewer than three vertices"},
      {"a malformed vertex",
       BytesOf("solid q\nfacet outer loop vertex 0 x 0 vertex 1 0 0 "
               "vertex 0 1 0 endloop endfacet\n" +
               facet),
       1, "facet 0 has a vertex that is not three numbers"},
      {"truncated inside a loop", BytesOf("solid q\n" + facet + facet.substr(0, 60)), 1,
       "facet 1 has fewer than three vertices"},
      {"no endsolid, no last line break", BytesOf("solid q\n" + facet + facet), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = Read(c.bytes);
    EXPECT_EQ(model.FaceCount(), c.faces);
    EXPECT_EQ(model.problem, c.problem);
  }
  // A loop of a U's corners is cut inside its outline: no triangle over its notch, though a fan
  // from its first corner would cover it.
  std::string u = "solid u\nfacet normal 0 -1 0 outer loop";
  for (const auto& [x, z] : std::vector<std::pair<int, int>>{
           {0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})
    u += " vertex " + std::to_string(x) + " 0 " + std::to_string(z);
  const ModelData cut = Read(BytesOf(u + " endloop endfacet endsolid u\n"));
  ASSERT_EQ(cut.FaceCount(), 6u);
  for (std::size_t face = 0; face < 6; ++face)
    EXPECT_FALSE(CoversInXz(cut, face, 1.5f, 2)) << "triangle " << face << " covers the notch";
  // The face left out takes no other face's corners with it.
  const ModelData kept = Read(nanStl);
  EXPECT_EQ(kept.positions, Triangles(kSquareTriangles.begin() + 9, kSquareTriangles.end()));
  EXPECT_EQ(kept.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // A binary file whose count does not match its size is no STL at all.
  Bytes wrong = BinaryStl(kSquareTriangles);
  wrong[80] = 3;
  EXPECT_EQ(DetectModelFormat(wrong), ModelFormat::Unknown);
}

// --- glTF

// A document as the writer makes it, edited by `edit`, read as a binary file.
ModelData ReadEdited(const std::function<void(Json&)>& edit,
                     const GltfParts& base = GltfMesh(kSquare, kSquareFaces)) {
  GltfParts g = base;
  edit(g.json);
  return Read(Glb(g));
}

TEST(ReadGltf, EmbeddedBinaryAndBesideGiveTheSameModel) {
  const GltfParts g = GltfMesh(kSquare, kSquareFaces, {0, 0, 1, 0, 1, 1, 0, 1},
                               {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
  const auto folder =
      std::filesystem::temp_directory_path() / ("kordava_gltf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "the buffer.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(g.bin.data()),
             static_cast<std::streamsize>(g.bin.size()));
  std::ofstream(folder / "model.gltf") << GltfJson(g, "the%20buffer.bin");
  const ModelData beside = ReadModelFile((folder / "model.gltf").string());
  std::filesystem::remove_all(folder);
  const ModelData binary = Read(Glb(g)), embedded = Read(GltfJson(g));
  for (const ModelData* model : {&beside, &embedded}) {
    EXPECT_EQ(model->positions, binary.positions);
    EXPECT_EQ(model->indices, binary.indices);
    EXPECT_EQ(model->uvs, binary.uvs);
    EXPECT_EQ(model->normals, binary.normals);
  }
  EXPECT_EQ(binary.FaceCount(), 2u);
  // v turned to run up the picture; the normal +Z of Y up is -Y of Z up.
  EXPECT_EQ(binary.uvs[1], 1.0f);
  EXPECT_EQ(binary.normals[1], -1.0f);
}

TEST(ReadGltf, NodesTransformsModesAndAccessors) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    std::size_t faces;
    float firstX = 0;          // the first vertex's x
    std::string problem = {};  // why there are no faces, or the first triangle left out
  };
  const std::vector<Case> cases = {
      {"as written", [](Json&) {}, 2},
      {"a translated node",
       [](Json& j) {
         j["nodes"][0]["translation"] = {5, 0, 0};
       },
       2, 5},
      {"a scaled child of a translated parent",
       [](Json& j) {
         j["nodes"] = Json::array({{{"children", {1}}, {"translation", {1, 0, 0}}},
                                   {{"mesh", 0}, {"scale", {2, 2, 2}}}});
       },
       2, 1},
      {"a matrix",
       [](Json& j) { j["nodes"][0]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}; },
       2, 3},
      {"the mesh on two nodes",
       [](Json& j) {
         j["nodes"] = Json::array({{{"mesh", 0}}, {{"mesh", 0}}});
         j["scenes"][0]["nodes"] = {0, 1};
       },
       4},
      {"the default scene chosen",
       [](Json& j) {
         j["scenes"] = Json::array({{{"nodes", Json::array()}}, {{"nodes", {0}}}});
         j["scene"] = 1;
       },
       2},
      {"no scenes: the root nodes",
       [](Json& j) {
         j.erase("scenes");
         j.erase("scene");
       },
       2},
      // Strips and fans drop the triangles without area that join their parts: of the strip
      // 0 1 2 0 2 3 stay 012, 102 and 032; of the fan 120 and 230.
      {"a strip", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 5; }, 3},
      {"a fan", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 6; }, 2},
      {"lines have no faces", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }, 0, 0,
       "its default scene holds no triangles"},
      {"no indices", [](Json& j) { j["meshes"][0]["primitives"][0].erase("indices"); }, 1},
      {"8-bit indices in 16-bit room",
       [](Json& j) {
         // The six 16-bit indices read as twelve bytes: 0,0,1,0,2,0 | 0,0,2,0,3,0, four
         // triangles (listed triangles are kept as the file has them).
         j["accessors"][1]["componentType"] = 5121;
         j["accessors"][1]["count"] = 12;
       },
       4},
      {"sparse positions",
       [](Json& j) {
         // Vertex 0 replaced by the buffer's first vertex of the second view (the indices'
         // bytes read as a float are tiny): still two faces.
         j["accessors"][0]["sparse"] = {{"count", 1},
                                        {"indices", {{"bufferView", 1}, {"componentType", 5121}}},
                                        {"values", {{"bufferView", 0}, {"byteOffset", 12}}}};
       },
       2, 1},
      {"an index past the vertices drops its triangle",
       [](Json& j) { j["accessors"][0]["count"] = 3; }, 1, 0,
       "mesh 0, primitive 0: triangle 1 names vertex 3 of 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = ReadEdited(c.edit);
    EXPECT_EQ(model.FaceCount(), c.faces);
    EXPECT_EQ(model.problem, c.problem);
    if (c.faces) {
      EXPECT_EQ(model.positions[0], c.firstX);
    }
  }
}

TEST(ReadGltf, ALargeMeshKeepsItsTrianglesInOrderWhereSomeAreDropped) {
  // A strip of 200000 triangles, read in slices on several threads; triangles that name no
  // vertex or touch one off at infinity are dropped wherever they fall in it.
  constexpr std::uint32_t kQuads = 100000;
  std::vector<float> xyz;
  std::vector<std::uint32_t> faces;
  for (std::uint32_t i = 0; i <= kQuads; ++i)
    xyz.insert(xyz.end(), {float(i), 0, 0, float(i), 1, 0});
  for (std::uint32_t i = 0; i < kQuads; ++i)
    faces.insert(faces.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 1});
  xyz[3 * 70001] = INFINITY;  // vertex 70001, in the triangles of quads 35000 and 35001
  for (const std::size_t at : {std::size_t{0}, std::size_t{3 * 99999 + 1}, std::size_t{333334}})
    faces[at] = 2 * kQuads + 2;  // no such vertex
  std::vector<std::uint32_t> expected;
  for (std::size_t t = 0; t < faces.size() / 3; ++t) {
    const std::uint32_t* c = &faces[t * 3];
    if (std::max({c[0], c[1], c[2]}) < xyz.size() / 3 &&
        std::none_of(c, c + 3, [](std::uint32_t v) { return v == 70001; }))
      expected.insert(expected.end(), c, c + 3);
  }
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "as written");
    const ModelData model = ReadEdited(
        [&](Json& j) {
          if (mirrored) j["nodes"][0]["scale"] = {-1, 1, 1};
        },
        GltfMesh(xyz, faces));
    ASSERT_EQ(model.indices.size(), expected.size());
    EXPECT_TRUE(model.smoothing.empty());  // glTF faces have no groups
    EXPECT_EQ(model.problem, "mesh 0, primitive 0: triangle 0 names vertex 200002 of 200002");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::uint32_t want = expected[mirrored && i % 3 ? i + 3 - 2 * (i % 3) : i];
      if (model.indices[i] != want) {
        ADD_FAILURE() << "corner " << i << " is " << model.indices[i] << ", not " << want;
        break;
      }
    }
  }
}

TEST(ReadGltf, ZerosKeepTheSignsTheyAlwaysHad) {
  // Placing a vertex sums its products with the transform, so a zero comes out as +0 unless
  // every term was -0; the identity gives the same zeros as any other transform would.
  const std::vector<float> xyz = {-0.0f, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<float> normals = {-0.0f, -0.0f, -1, -0.0f, 0, 1, 0, 0, 1, 0, 0, 1};
  const ModelData model = Read(Glb(GltfMesh(xyz, kSquareFaces, {}, normals)));
  ASSERT_EQ(model.FaceCount(), 2u);
  EXPECT_FALSE(std::signbit(model.positions[0]));
  EXPECT_TRUE(std::signbit(model.normals[0]));
  EXPECT_FALSE(std::signbit(model.normals[3]));
}

TEST(ReadGltf, UnreadableFilesGiveAnEmptyModel) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"glTF 1", [](Json& j) { j["asset"]["version"] = "1.0"; },
       "glTF 1.0 is not supported, only 2"},
      {"a node that is its own child", [](Json& j) { j["nodes"][0]["children"] = {0}; },
       "node 0 is reached twice in the scene"},
      {"a node reached twice",
       [](Json& j) {
         j["nodes"] = Json::array({{{"children", {2}}}, {{"children", {2}}}, {{"mesh", 0}}});
         j["scenes"][0]["nodes"] = {0, 1};
       },
       "node 2 is reached twice in the scene"},
      {"a cycle below the root",
       [](Json& j) {
         j["nodes"] = Json::array({{{"children", {1}}}, {{"children", {2}}}, {{"children", {1}}}});
       },
       "node 1 is reached twice in the scene"},
      {"a child that names no node", [](Json& j) { j["nodes"][0]["children"] = {7}; },
       "node 0's child 7 does not exist"},
      {"a child that is no number", [](Json& j) { j["nodes"][0]["children"] = {"x"}; },
       "node 0's child is not a number"},
      {"a scene that names nothing", [](Json& j) { j["scene"] = 4; },
       "the file's scene 4 does not exist"},
      {"a mesh that names nothing", [](Json& j) { j["nodes"][0]["mesh"] = 3; },
       "node 0's mesh 3 does not exist"},
      {"a matrix of 15 numbers",
       [](Json& j) {
         j["nodes"][0]["matrix"] = Json::array({1, 0});
       },
       "node 0's matrix is malformed"},
      {"an accessor past its view", [](Json& j) { j["accessors"][0]["count"] = 5; },
       "accessor 0 runs past the end of buffer view 0"},
      {"an accessor that does not exist",
       [](Json& j) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; },
       "accessor 7 does not exist"},
      {"an offset past its view", [](Json& j) { j["accessors"][0]["byteOffset"] = 1000; },
       "accessor 0 runs past the end of buffer view 0"},
      {"a view past its buffer", [](Json& j) { j["bufferViews"][0]["byteLength"] = 100000; },
       "buffer view 0 runs past the end of buffer 0"},
      {"a stride below the element", [](Json& j) { j["bufferViews"][0]["byteStride"] = 4; },
       "buffer view 0's byteStride is less than accessor 0's elements of 12 bytes"},
      {"a buffer longer than the chunk", [](Json& j) { j["buffers"][0]["byteLength"] = 9999; },
       "buffer 0 holds 60 bytes, not the 9999 it says"},
      {"float indices",
       [](Json& j) {
         j["accessors"][1]["componentType"] = 5126;
         j["accessors"][1]["count"] = 3;
       },
       "mesh 0, primitive 0: indices accessor 1 is not of unsigned integers"},
      {"positions of two components", [](Json& j) { j["accessors"][0]["type"] = "VEC2"; },
       "mesh 0, primitive 0: POSITION accessor 0 is not VEC3"},
      {"a sparse index past the count",
       [](Json& j) {
         j["accessors"][0]["sparse"] = {
             {"count", 1},
             {"indices", {{"bufferView", 1}, {"byteOffset", 2}, {"componentType", 5121}}},
             {"values", {{"bufferView", 0}}}};
         j["bufferViews"][1]["byteOffset"] = 48;  // the indices' first byte is 0, then 1, 2
         j["accessors"][0]["count"] = 1;
       },
       "accessor 0's sparse index 1 is past its 1 elements"},
      {"zeros beyond the file's size",
       [](Json& j) {
         j["accessors"][0].erase("bufferView");
         j["accessors"][0]["count"] = 100000000;
       },
       "accessor 0 has 100000000 elements, more than the file's bytes"},
      {"Draco",
       [](Json& j) {
         j["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         j["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"] =
             Json::object();
       },
       "Draco compression is not supported"},
      {"meshopt", [](Json& j) { j["extensionsUsed"] = {"EXT_meshopt_compression"}; },
       "meshopt compression is not supported"},
      {"a buffer file outside", [](Json& j) { j["buffers"][0]["uri"] = "/etc/passwd"; },
       "buffer 0 (\"/etc/passwd\") is outside the model's folder"},
      {"a buffer of another scheme", [](Json& j) { j["buffers"][0]["uri"] = "http://x/y.bin"; },
       "buffer 0 (\"http://x/y.bin\") is outside the model's folder"},
      {"points only", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 0; },
       "its default scene holds no triangles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelData model = ReadEdited(c.edit);
    EXPECT_EQ(model.FaceCount(), 0u);
    EXPECT_EQ(model.problem, c.problem);
  }
  // JSON nested deeper than allowed, malformed JSON, a truncated file.
  std::string deep = "{\"asset\":{\"version\":\"2.0\"},\"x\":";
  for (int i = 0; i < kMaxGltfJsonDepth; ++i) deep += "[";
  EXPECT_EQ(Read(deep).problem, "its JSON nests deeper than 64 levels");
  EXPECT_EQ(Read(std::string("{\"asset\": {\"version\": \"2.0\"}, ")).problem,
            "its JSON is malformed at byte 31");
  // The parser stops on a number beyond a double with an error of another kind.
  EXPECT_EQ(Read(std::string("{\"asset\": {\"version\": \"2.0\"}, \"x\": 1e999}")).problem,
            "its JSON is malformed");
  const Bytes glb = Glb(GltfMesh(kSquare, kSquareFaces));
  for (std::size_t n = 0; n < glb.size(); n += 7) Read(Bytes(glb.begin(), glb.begin() + n));
  // A binary file's total length shorter than its own header.
  Bytes shortTotal = glb;
  shortTotal[8] = 4;
  shortTotal[9] = shortTotal[10] = shortTotal[11] = 0;
  EXPECT_EQ(Read(shortTotal).problem, "its header gives a length of 4 bytes");
}

TEST(ModelFormats, AModelBeyondTheBudgetIsRefusedBeforeItIsRead) {
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, Bytes>>{
           {"OBJ", BytesOf(ObjText(kSquare, {{0, 1, 2, 3}}))},
           {"STL", BinaryStl(kSquareTriangles)},
           {"glTF", Glb(GltfMesh(kSquare, kSquareFaces))}}) {
    SCOPED_TRACE(name);
    const ModelData refused = ReadModel(bytes, {}, 100);
    EXPECT_EQ(refused.FaceCount(), 0u);
    EXPECT_TRUE(refused.problem.starts_with("needs ")) << refused.problem;
    EXPECT_TRUE(refused.problem.ends_with(" of memory, more than the 100 bytes a model may take"))
        << refused.problem;
    const ModelData read = ReadModel(bytes, {}, 1 << 20);
    EXPECT_EQ(read.FaceCount(), 2u);
    EXPECT_EQ(read.problem, "");
  }
}

TEST(ModelFormats, SizesAreToldInTheUnitThatFits) {
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0 bytes"},
                                                         {1023, "1023 bytes"},
                                                         {1024, "1 KiB"},
                                                         {12 * 1024, "12 KiB"},
                                                         {7 << 19, "3.5 MiB"},
                                                         {(10 << 20) - 1, "10 MiB"},
                                                         {kMaxModelFileBytes, "1 GiB"},
                                                         {std::uint64_t{3} << 40, "3 TiB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

TEST(ModelFormats, RandomDamageIsSane) {
  std::mt19937 random(7);
  const std::vector<Bytes> files = {
      BytesOf(ObjText(kSquare, {{0, 1, 2, 3}}, {0, 0, 1, 0, 1, 1, 0, 1})),
      BytesOf(AsciiStl(kSquareTriangles)), BinaryStl(kSquareTriangles),
      Glb(GltfMesh(kSquare, kSquareFaces)), BytesOf(GltfJson(GltfMesh(kSquare, kSquareFaces)))};
  for (const Bytes& file : files)
    for (int round = 0; round < 300; ++round) {
      Bytes bytes = file;
      for (int k = 0; k < 4; ++k)
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
      Read(bytes);
    }
}

}  // namespace
}  // namespace kordava
