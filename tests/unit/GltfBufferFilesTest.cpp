// The files the glTF reader asks for, over the traced MappedFile: a buffer URI that is refused
// is never asked for; one that is accepted is asked for once, inside the model's folder.
#include <gtest/gtest.h>

#include "TracedFiles.h"
#include "WriterModels.h"
#include "engine/ModelFile.h"
#include "engine/ModelGltf.h"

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
  const std::vector<std::string> uris = {"/etc/passwd",
                                         "%2Fetc%2Fpasswd",
                                         "%5C%5Cserver%5Cshare%5Cx.bin",
                                         "//server/share/x.bin",
                                         "C:x.bin",
                                         "C:%5Cx.bin",
                                         "file:///etc/passwd",
                                         "http://host.invalid/x",
                                         "../x.bin",
                                         "parts/../../x.bin",
                                         "COM1",
                                         "NUL.bin",
                                         "CONIN$",
                                         "parts/con/x.bin",
                                         "x.bin.",
                                         "a%00.bin"};
  for (const std::string& uri : uris) {
    SCOPED_TRACE(uri);
    traced::asked.clear();
    const Bytes model = SquareWithBufferAt(uri);
    for (const char* path : {"/etc/passwd", "/models/x.bin", "/models/heart/COM1",
                             "/models/heart/NUL.bin", "/models/heart/CONIN$"})
      traced::files[path] = Bytes(96, 0);
    EXPECT_EQ(ReadGltf(model, kFolder).FaceCount(), 0u);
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
