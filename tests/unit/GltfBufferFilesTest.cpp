// The files the glTF reader asks for, over the traced MappedFile: a buffer URI that is refused
// is never asked for; one that is accepted is asked for once, inside the model's folder.
#include <gtest/gtest.h>

#include "TracedFiles.h"
#include "WriterModels.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelGltf.h"

namespace kordava {
namespace {

using namespace tools;

constexpr char kFolder[] = "/models/heart/";

// A square whose one buffer is the file `uri`, as a .gltf file's text.
Bytes SquareWithBufferAt(const std::string& uri, Bytes* buffer = nullptr) {
  const GltfParts g = GltfMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
  if (buffer) *buffer = g.bin;
  return BytesOf(GltfJson(g, uri));
}

struct TracedTest : ::testing::Test {
  void SetUp() override {
    traced::files.clear();
    traced::asked.clear();
  }
};

TEST_F(TracedTest, RefusedBufferUrisAreNeverOpened) {
  // A file of every name the URIs might reach, so a refusal cannot be a file not found.
  // Each URI with why it is refused.
  const std::vector<std::pair<std::string, std::string>> uris = {
      {"/etc/passwd", "is outside the model's folder"},
      {"%2Fetc%2Fpasswd", "is outside the model's folder"},
      {"%5C%5Cserver%5Cshare%5Cx.bin", "is outside the model's folder"},
      {"//server/share/x.bin", "is outside the model's folder"},
      {"C:x.bin", "is outside the model's folder"},
      {"C:%5Cx.bin", "is outside the model's folder"},
      {"file:///etc/passwd", "is outside the model's folder"},
      {"http://host.invalid/x", "is outside the model's folder"},
      {"../x.bin", "is outside the model's folder"},
      {"parts/../../x.bin", "is outside the model's folder"},
      {"COM1", "names a device"},
      {"NUL.bin", "names a device"},
      {"CONIN$", "names a device"},
      {"parts/con/x.bin", "names a device"},
      {"x.bin.", "has a name ending in a dot or blank"},
      {"a%00.bin", "has a character that Windows cannot hold in a name"},
  };
  for (const auto& [uri, why] : uris) {
    SCOPED_TRACE(uri);
    traced::asked.clear();
    const Bytes model = SquareWithBufferAt(uri);
    for (const char* path : {"/etc/passwd", "/models/x.bin", "/models/heart/COM1",
                             "/models/heart/NUL.bin", "/models/heart/CONIN$"})
      traced::files[path] = Bytes(96, 0);
    const ModelData read = ReadGltf(model, kFolder);
    EXPECT_EQ(read.FaceCount(), 0u);
    EXPECT_EQ(read.problem, "buffer 0 (\"" + uri + "\") " + why);
    CountGltf(model, kFolder);
    EXPECT_TRUE(traced::asked.empty()) << traced::asked.front();
  }
}

TEST_F(TracedTest, AcceptedBufferUrisAreOpenedInsideTheFolder) {
  const struct {
    const char* uri;
    const char* path;
  } cases[] = {{"mesh.bin", "mesh.bin"},
               {"parts/mesh%20one.bin", "parts/mesh one.bin"},
               {"parts%5C..%5Cmesh.bin", "mesh.bin"},
               {"./parts/./mesh.bin", "parts/mesh.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    traced::files.clear();
    traced::asked.clear();
    Bytes buffer;
    const Bytes model = SquareWithBufferAt(c.uri, &buffer);
    const std::string path = std::string(kFolder) + c.path;
    traced::files[path] = buffer;
    EXPECT_EQ(ReadGltf(model, kFolder).FaceCount(), 2u);
    EXPECT_EQ(traced::asked, std::vector<std::string>{path});
  }
  // Accepted, but not there.
  traced::files.clear();
  EXPECT_EQ(ReadGltf(SquareWithBufferAt("parts/mesh.bin"), kFolder).problem,
            "buffer 0's file \"parts/mesh.bin\" cannot be read");
}

TEST_F(TracedTest, TheModelFileItselfIsOpenedAsGiven) {
  Bytes buffer;
  traced::files["/models/heart/model.gltf"] = SquareWithBufferAt("mesh.bin", &buffer);
  traced::files["/models/heart/mesh.bin"] = buffer;
  EXPECT_EQ(ReadModelFile("/models/heart/model.gltf").FaceCount(), 2u);
  EXPECT_EQ(traced::asked,
            (std::vector<std::string>{"/models/heart/model.gltf", "/models/heart/mesh.bin"}));
}

}  // namespace
}  // namespace kordava
