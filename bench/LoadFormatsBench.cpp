// OBJ, STL and glTF loading as the user waits for it, beside Debian's tinyobjloader (OBJ) and
// assimp (all three), on generated files of about 10 and 100 MB: a wavy grid with texture
// coordinates and normals (OBJ as v/vt/vn triangles, STL binary, glTF binary with 32-bit
// indices). Each peer does the work that makes triangles with normals ready to draw:
// tinyobjloader loads the file and its triangles' corners are gathered into position and normal
// arrays; assimp reads it triangulated, with normals made where the file has none; each also
// with "+gl", its triangles then drawn once as ours are. Ours is the whole load through the
// engine (BenchLoad.h), to the first frame drawn.
//   bench_load_formats [FOLDER]          generate the files into FOLDER (default /tmp), compare
//   bench_load_formats --load WHO FILE   one load (WHO: ours, tinyobj, assimp, each peer with
//                                        "+gl"; ours-reader for our reader alone, ours-arrays
//                                        with the arrays built)
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <fstream>

#include "BenchLoad.h"
#include "WriterModels.h"
#include "engine/MeshGeometry.h"
#include "engine/ModelFile.h"

namespace {

using namespace kordava;

struct Grid {
  std::vector<float> xyz, normals, uv;  // Y up
  std::vector<std::uint32_t> indices;
};

// A wavy grid of side x side vertices in x-y, facing +Z.
Grid MakeGrid(int side) {
  Grid g;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const float z = std::sin(i * 0.1f) * std::cos(j * 0.1f);
      g.xyz.insert(g.xyz.end(), {static_cast<float>(j), static_cast<float>(i), z});
      const float dx = std::sin(i * 0.1f) * std::sin(j * 0.1f) * 0.1f,
                  dy = -std::cos(i * 0.1f) * std::cos(j * 0.1f) * 0.1f;
      const float length = std::sqrt(dx * dx + dy * dy + 1);
      g.normals.insert(g.normals.end(), {dx / length, dy / length, 1 / length});
      g.uv.insert(g.uv.end(), {static_cast<float>(j) / side, static_cast<float>(i) / side});
    }
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      const auto a = static_cast<std::uint32_t>(i * side + j);
      const std::uint32_t b = a + 1, c = a + side + 1, d = a + side;
      g.indices.insert(g.indices.end(), {a, b, c, a, c, d});
    }
  return g;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ObjOf(const Grid& g) {
  std::string s;
  char line[128];
  for (std::size_t v = 0; v < g.xyz.size() / 3; ++v) {
    std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n",
                  g.xyz[v * 3], g.xyz[v * 3 + 1], g.xyz[v * 3 + 2], g.uv[v * 2], g.uv[v * 2 + 1],
                  g.normals[v * 3], g.normals[v * 3 + 1], g.normals[v * 3 + 2]);
    s += line;
  }
  for (std::size_t f = 0; f < g.indices.size(); f += 3) {
    const std::uint32_t a = g.indices[f] + 1, b = g.indices[f + 1] + 1, c = g.indices[f + 2] + 1;
    std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
    s += line;
  }
  return s;
}

std::string StlOf(const Grid& g) {
  tools::Triangles t;
  t.reserve(g.indices.size() * 3);
  for (std::uint32_t i : g.indices) t.insert(t.end(), &g.xyz[i * 3], &g.xyz[i * 3] + 3);
  const tools::Bytes b = tools::BinaryStl(t);
  return std::string(b.begin(), b.end());
}

std::string GlbOf(const Grid& g) {
  const tools::Bytes b = tools::Glb(tools::GltfMesh(g.xyz, g.indices, g.uv, g.normals));
  return std::string(b.begin(), b.end());
}

// The file of `name` in `folder`, made from a grid of `side` unless it exists.
std::string MakeFile(const std::filesystem::path& folder, const std::string& name, int side,
                     std::string (*format)(const Grid&)) {
  const auto path = folder / name;
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(folder);
    Write(path, format(MakeGrid(side)));
  }
  return path.string();
}

// Ours to its arrays ("ours-arrays"), and tinyobjloader: the file loaded and its triangles'
// corners gathered into position and normal arrays, drawn with "+gl".
int PeerLoad(const std::string& who, const std::string& path, std::size_t& faces) {
  if (who == "ours-arrays") {
    ModelData model = ReadModelFile(path);
    ToLeftHanded(model);
    CentreAndFit(model, true);
    faces = BuildMeshArrays(std::move(model), true).FaceCount();
  } else if (who == "tinyobj" || who == "tinyobj+gl") {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), nullptr,
                          true))
      return 1;
    // Triangles ready to draw: each corner's position, normal and texture coordinates.
    std::vector<float> positions, normals, uvs;
    for (const tinyobj::shape_t& shape : shapes) {
      faces += shape.mesh.num_face_vertices.size();
      for (const tinyobj::index_t& index : shape.mesh.indices) {
        const auto v = static_cast<std::size_t>(index.vertex_index);
        positions.insert(positions.end(), &attrib.vertices[v * 3], &attrib.vertices[v * 3] + 3);
        if (index.normal_index >= 0) {
          const auto n = static_cast<std::size_t>(index.normal_index);
          normals.insert(normals.end(), &attrib.normals[n * 3], &attrib.normals[n * 3] + 3);
        }
        if (index.texcoord_index >= 0) {
          const auto t = static_cast<std::size_t>(index.texcoord_index);
          uvs.insert(uvs.end(), &attrib.texcoords[t * 2], &attrib.texcoords[t * 2] + 2);
        }
      }
    }
    if (who == "tinyobj+gl") {
      if (normals.size() != positions.size()) return 1;  // the generated files give normals
      bench::DrawPeer({{positions.data(), normals.data(), positions.size() / 3}}, true);
    }
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return bench::LoadOnce(argv[2], argv[3], aiProcess_Triangulate | aiProcess_GenSmoothNormals,
                           !std::string_view(argv[3]).ends_with(".stl"), PeerLoad);
  const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
  const std::vector<std::string> files = {MakeFile(folder, "kordava_bench_10mb.obj", 230, ObjOf),
                                          MakeFile(folder, "kordava_bench_100mb.obj", 730, ObjOf),
                                          MakeFile(folder, "kordava_bench_10mb.stl", 320, StlOf),
                                          MakeFile(folder, "kordava_bench_100mb.stl", 1000, StlOf),
                                          MakeFile(folder, "kordava_bench_10mb.glb", 430, GlbOf),
                                          MakeFile(folder, "kordava_bench_100mb.glb", 1360, GlbOf)};
  bench::Table(
      argv[0], "Whole load: file name to a mesh ready to draw", files, [](const std::string& path) {
        if (path.ends_with(".obj"))
          return std::vector<std::string>{"ours", "tinyobj", "tinyobj+gl", "assimp", "assimp+gl"};
        return std::vector<std::string>{"ours", "assimp", "assimp+gl"};
      });
  return 0;
}
