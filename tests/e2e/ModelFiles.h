// Small models of every format the saver reads, for the end-to-end tests: each a square facing
// the viewer (its front to -Y, Z up, for STL; to +Z, Y up, for OBJ and glTF) made of a known
// number of triangles.
#pragma once

#include <string>
#include <vector>

#include "WriterModels.h"

namespace kordava::e2e {

struct ModelFile {
  const wchar_t* name;
  std::string bytes;
  int triangles;
};

inline std::vector<ModelFile> ModelOfEveryFormat() {
  using namespace kordava::tools;
  const auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
  const std::vector<float> yUp = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const Triangles zUp = {-1, 0,  -1, 1, 0,  -1, 1,  0, 1, -1, 0, -1, 1, 0,
                         1,  -1, 0,  1, -1, 0,  -1, 1, 0, -1, 1, 0,  1};
  // A pentagon (three triangles) and a quad (two) over the same square.
  const std::string obj =
      "v -1 -1 0\nv 0 -1.2 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4 5\nf 1 3 4 5\n";
  return {
      {L"square.obj", obj, 5},
      {L"square.stl", text(BinaryStl(zUp)), 3},
      {L"square_ascii.stl", AsciiStl(zUp), 3},
      {L"square.glb", text(Glb(GltfMesh(yUp, {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}))), 4},
      {L"square.gltf", GltfJson(GltfMesh(yUp, {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2})), 5},
  };
}

}  // namespace kordava::e2e
