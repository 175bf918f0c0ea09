// 3DS loading as the user waits for it, beside Debian's lib3ds and assimp, on generated files of
// about 1, 10 and 100 MB. Ours: a mesh of a scene loaded through the engine's own operations and
// drawn once into a small offscreen context (made before the clock starts), so the time runs from
// the file name to the arrays built and handed to OpenGL. lib3ds: the file loaded and every
// mesh's smoothing-group normals computed. assimp: ReadFile with smooth normals generated. A
// second table times the readers alone. Each load runs in a fresh process, so its peak memory is
// its own; the best of five runs counts.
//   bench_load3ds [FOLDER]          generate the files into FOLDER (default /tmp) and compare
//   bench_load3ds --load WHO FILE   one load (WHO: ours, lib3ds, assimp, and each with
//                                   "-reader" for the reader alone); prints "ms faces peak-kB"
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

int LoadOnce(const std::string& who, const std::string& path) {
  // The context is the scene's, not the load's: made before the clock starts.
  std::unique_ptr<GlContext> context;
  if (who == "ours") context = CreateOffscreenContext(64, 64);
  auto start = std::chrono::steady_clock::now();
  std::size_t faces = 0;
  if (who == "ours") {
    faces = bench::OursWhole(path, std::move(context), start);
  } else if (who == "ours-reader") {
    faces = ReadModelFile(path).FaceCount();
  } else if (who == "lib3ds" || who == "lib3ds-reader") {
    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    if (!file) return 1;
    for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
      faces += mesh->faces;
      if (who == "lib3ds") {
        std::vector<Lib3dsVector> normals(static_cast<std::size_t>(mesh->faces) * 3);
        lib3ds_mesh_calculate_normals(mesh, normals.data());
      }
    }
    lib3ds_file_free(file);
  } else if (who == "assimp" || who == "assimp-reader") {
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(path, who == "assimp" ? unsigned{aiProcess_GenSmoothNormals} : 0u);
    if (!scene) return 1;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
  } else {
    return 2;
  }
  bench::ReportLoad(start, faces);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return LoadOnce(argv[2], argv[3]);
  const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
  const int side = bench::kMaxGridSide;
  const std::vector<std::string> files = {
      bench::MakeGridFile(folder / "kordava_bench_1mb.3ds", 150, 1),
      bench::MakeGridFile(folder / "kordava_bench_10mb.3ds", side, 7),
      bench::MakeGridFile(folder / "kordava_bench_100mb.3ds", side, 70)};
  const auto loaders = [](const std::string&) {
    return std::vector<std::string>{"ours", "lib3ds", "assimp"};
  };
  bench::Table(argv[0], "Whole load: file name to a mesh ready to draw", files, loaders);
  bench::Table(argv[0], "Reader alone", files, loaders, "-reader");
  return 0;
}
