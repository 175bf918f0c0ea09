// 3DS loading as the user waits for it, beside Debian's lib3ds and assimp, on generated closed
// models (tori in smoothing group 1, BenchModels.h) of about 1, 10, 100 and, with "--250", 250
// MB. Ours: a mesh of a scene loaded through the engine's own operations and drawn once into a
// small offscreen context (made before the clock starts), so the time runs from the file name to
// the first frame drawn. The floor: the file mapped and summed and as many triangles drawn once
// from ready arrays. lib3ds+gl: the file loaded, every mesh's smoothing-group normals computed
// and its triangles drawn once as ours are; assimp+gl: ReadFile with smooth normals generated,
// then drawn (BenchLoad.h). Each load runs in a fresh process, so its peak memory is its own.
//   bench_load3ds [FOLDER] [--250 | --only MB]   make the files in FOLDER (/tmp) and compare
//   bench_load3ds --load WHO FILE   one load (WHO: ours, floor, lib3ds, lib3ds+gl, assimp,
//                                   assimp+gl, or ours, lib3ds, assimp with "-reader" for the
//                                   reader alone); prints "ms faces peak-kB"
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "BenchModels.h"
#include "engine/Engine3D.h"
#include "engine/Gl.h"
#include "engine/models/ModelFile.h"

namespace {

using namespace kordava;

// lib3ds: the file loaded and its meshes' normals computed; drawn, each face's corners take
// their positions beside the normals lib3ds gives them.
int Lib3dsLoad(const std::string& who, const std::string& path, std::size_t& faces) {
  if (who != "lib3ds" && who != "lib3ds+gl" && who != "lib3ds-reader") return 2;
  Lib3dsFile* file = lib3ds_file_load(path.c_str());
  if (!file) return 1;
  std::vector<std::vector<float>> positions, normals;
  for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
    faces += mesh->faces;
    if (who == "lib3ds-reader") continue;
    // Without drawing, each mesh's normals go once made.
    if (who != "lib3ds+gl") normals.clear();
    std::vector<float>& n = normals.emplace_back(static_cast<std::size_t>(mesh->faces) * 9);
    lib3ds_mesh_calculate_normals(mesh, reinterpret_cast<Lib3dsVector*>(n.data()));
    if (who != "lib3ds+gl") continue;
    std::vector<float>& p = positions.emplace_back();
    p.reserve(n.size());
    for (Lib3dsDword f = 0; f < mesh->faces; ++f)
      for (int k = 0; k < 3; ++k) {
        const Lib3dsWord point = mesh->faceL[f].points[k];
        if (point >= mesh->points) return 1;
        p.insert(p.end(), mesh->pointL[point].pos, mesh->pointL[point].pos + 3);
      }
  }
  if (who == "lib3ds+gl") {
    std::vector<bench::PeerPart> parts;
    for (std::size_t m = 0; m < positions.size(); ++m)
      parts.push_back({positions[m].data(), normals[m].data(), positions[m].size() / 3});
    bench::DrawPeer(parts, bench::Axes::ZUp);
  }
  lib3ds_file_free(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return bench::LoadOnce(argv[2], argv[3], aiProcess_GenSmoothNormals, bench::Axes::ZUp,
                           Lib3dsLoad);
  const std::filesystem::path folder = argc > 1 && argv[1][0] != '-' ? argv[1] : "/tmp";
  std::vector<bench::BenchFile> files;
  for (const int mb : bench::SizesFrom(argc, argv))
    files.push_back({"3ds", mb,
                     bench::Cached(folder / ("kordava_torus_" + std::to_string(mb) + "mb.3ds"),
                                   [mb] { return bench::TorusFile3ds(mb * 1e6); })});
  bench::Table(argv[0], "Whole load: file name to the first frame drawn", files,
               [](const std::string&) {
                 return std::vector<std::string>{"lib3ds+gl", "assimp+gl"};
               });
  return 0;
}
