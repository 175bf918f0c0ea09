// 3DS loading as the user waits for it, beside Debian's lib3ds and assimp, on generated files of
// about 1, 10 and 100 MB. Ours: a mesh of a scene loaded through the engine's own operations and
// drawn once into a small offscreen context (made before the clock starts), so the time runs from
// the file name to the arrays built and drawn. lib3ds: the file loaded and every mesh's
// smoothing-group normals computed; assimp: ReadFile with smooth normals generated; each also
// with "+gl", its triangles then drawn once as ours are (BenchLoad.h), so that it does all the
// work ours does before the first frame. A second table times the readers alone. Each load runs in
// a fresh process, so its peak memory is its own; the best of five runs counts.
//   bench_load3ds [FOLDER]          generate the files into FOLDER (default /tmp) and compare
//   bench_load3ds --load WHO FILE   one load (WHO: ours, lib3ds, lib3ds+gl, assimp, assimp+gl,
//                                   or ours, lib3ds, assimp with "-reader" for the reader
//                                   alone); prints "ms faces peak-kB"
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
#include "engine/ModelFile.h"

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
    bench::DrawPeer(parts, false);
  }
  lib3ds_file_free(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return bench::LoadOnce(argv[2], argv[3], aiProcess_GenSmoothNormals, false, Lib3dsLoad);
  const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
  const int side = bench::kMaxGridSide;
  const std::vector<std::string> files = {
      bench::MakeGridFile(folder / "kordava_bench_1mb.3ds", 150, 1),
      bench::MakeGridFile(folder / "kordava_bench_10mb.3ds", side, 7),
      bench::MakeGridFile(folder / "kordava_bench_100mb.3ds", side, 70)};
  const auto loaders = [](const std::string&) {
    return std::vector<std::string>{"ours", "lib3ds", "lib3ds+gl", "assimp", "assimp+gl"};
  };
  bench::Table(argv[0], "Whole load: file name to a mesh ready to draw", files, loaders);
  const auto readers = [](const std::string&) {
    return std::vector<std::string>{"ours", "lib3ds", "assimp"};
  };
  bench::Table(argv[0], "Reader alone", files, readers, "-reader");
  return 0;
}
