// OBJ, STL and glTF loading as the user waits for it, beside Debian's tinyobjloader (OBJ) and
// assimp (all three), on generated closed models (one torus with texture coordinates,
// BenchModels.h) of about 1, 10, 100 and, with "--250", 250 MB: OBJ as v/vt triangles with and
// without normals, STL binary, glTF binary with 32-bit indices, with and without normals. Ours
// is the whole load through the engine to the first frame drawn; the floor maps and sums the
// file and draws as many triangles once from ready arrays (BenchLoad.h). Each peer does the work
// that makes triangles with normals ready to draw, then draws them once as ours are:
// tinyobjloader loads the file and its triangles' corners are gathered into position and normal
// arrays (each face's normal where the file has none); assimp reads it triangulated, with
// smooth normals made where the file has none.
//   bench_load_formats [FOLDER] [--250 | --only MB]   make the files in FOLDER (/tmp), compare
//   bench_load_formats --files FILE...   compare on these files (peers by their extension)
//   bench_load_formats --load WHO FILE   one load (WHO: ours, floor, tinyobj, assimp, each peer
//                                        with "+gl"; ours-reader for our reader alone,
//                                        ours-arrays with the arrays built)
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <fstream>

#include "BenchLoad.h"
#include "BenchModels.h"
#include "engine/MeshGeometry.h"
#include "engine/models/ModelFile.h"

namespace {

using namespace kordava;

// Ours to its arrays ("ours-arrays"), and tinyobjloader: the file loaded and its triangles'
// corners gathered into position and normal arrays, drawn with "+gl".
int PeerLoad(const std::string& who, const std::string& path, std::size_t& faces) {
  if (who == "ours-arrays") {
    ModelData model = ReadModelFile(path);
    PlaceModel(model, {});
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
      // Without normals in the file, each face its own, as ours draws it.
      if (normals.size() != positions.size()) {
        normals.resize(positions.size());
        for (std::size_t c = 0; c + 8 < positions.size(); c += 9) {
          const float* p = &positions[c];
          const float u[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]},
                      w[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
          const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                              u[0] * w[1] - u[1] * w[0]};
          for (int k = 0; k < 9; ++k) normals[c + k] = n[k % 3];
        }
      }
      bench::DrawPeer({{positions.data(), normals.data(), positions.size() / 3}}, bench::Axes::YUp);
    }
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return bench::LoadOnce(
        argv[2], argv[3], aiProcess_Triangulate | aiProcess_GenSmoothNormals,
        std::string_view(argv[3]).ends_with(".stl") ? bench::Axes::ZUp : bench::Axes::YUp,
        PeerLoad);
  const auto peers = [](const std::string& kind) {
    if (kind.starts_with("obj")) return std::vector<std::string>{"tinyobj+gl", "assimp+gl"};
    return std::vector<std::string>{"assimp+gl"};
  };
  if (argc > 2 && std::strcmp(argv[1], "--files") == 0) {
    std::vector<bench::BenchFile> files;
    for (int i = 2; i < argc; ++i) {
      const std::string extension = std::filesystem::path(argv[i]).extension().string();
      files.push_back({extension.empty() ? "?" : extension.substr(1), 0, argv[i]});
    }
    bench::Table(argv[0], "Whole load of the files given", files, peers);
    return 0;
  }
  const std::filesystem::path folder = argc > 1 && argv[1][0] != '-' ? argv[1] : "/tmp";
  struct Kind {
    const char* name;
    const char* extension;
    bench::Bytes (*format)(bench::Mesh, bool);
    bool normals;
  };
  const Kind kinds[] = {{"obj", ".obj", bench::ObjOf, false},
                        {"obj normals", ".obj", bench::ObjOf, true},
                        {"stl", ".stl", bench::StlOf, false},
                        {"glb", ".glb", bench::GlbOf, false},
                        {"glb normals", ".glb", bench::GlbOf, true}};
  const std::vector<int> sizes = bench::SizesFrom(argc, argv);
  std::vector<bench::BenchFile> files;
  for (const Kind& kind : kinds)
    for (const int mb : sizes) {
      const std::string name = "kordava_torus_" + std::to_string(mb) + "mb" +
                               (kind.normals ? "_normals" : "") + kind.extension;
      files.push_back({kind.name, mb, bench::Cached(folder / name, [&] {
                         return bench::TorusFile(mb * 1e6, kind.format, kind.normals);
                       })});
    }
  bench::Table(argv[0], "Whole load: file name to the first frame drawn", files, peers);
  return 0;
}
