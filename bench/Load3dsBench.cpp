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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchModels.h"
#include "engine/Engine3D.h"
#include "engine/Gl.h"
#include "engine/Model3ds.h"

extern char** environ;

namespace {

using namespace kordava;

// The whole load through the engine; the face count is the mesh's.
std::size_t OursWhole(const std::string& path, std::unique_ptr<GlContext> context,
                      std::chrono::steady_clock::time_point& start) {
  Engine3D engine;
  engine.UseContextFactory(
      [&context](WindowHandle) -> std::unique_ptr<GlContext> { return std::move(context); });
  engine.AttachWindow(1, -1);
  Scene3D scene(engine);
  start = std::chrono::steady_clock::now();
  auto mesh = scene.NewMesh("");
  mesh->LoadModelFile(path, 0, -1, 0, -1, -1);
  mesh->SetLocation(0, 0, 500);
  mesh->SetOrientation(-90, 0, 0);
  engine.ClearFrame(0);
  scene.DrawScene(-1);
  glFinish();
  return static_cast<std::size_t>(mesh->PolygonTotal());
}

int LoadOnce(const std::string& who, const std::string& path) {
  // The context is the scene's, not the load's: made before the clock starts.
  std::unique_ptr<GlContext> context;
  if (who == "ours") context = CreateOffscreenContext(64, 64);
  auto start = std::chrono::steady_clock::now();
  std::size_t faces = 0;
  if (who == "ours") {
    faces = OursWhole(path, std::move(context), start);
  } else if (who == "ours-reader") {
    faces = Read3dsFile(path).FaceCount();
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
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The peak of this process's own memory (the parent's does not count, as it may in rusage
  // after a spawn).
  long peakKb = 0;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld kB", &peakKb) == 1) break;
    std::fclose(status);
  }
  std::printf("%.3f %zu %ld\n", ms, faces, peakKb);
  std::fflush(stdout);
  std::_Exit(0);  // freeing is not part of the load
}

struct Result {
  double ms = 0;
  std::size_t faces = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs one load in a child process: its time, face count and peak resident memory.
Result Measure(const char* self, const std::string& who, const std::string& path) {
  int pipeFds[2];
  Result result;
  if (pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string load = "--load";
  char* argv[] = {const_cast<char*>(self), load.data(), const_cast<char*>(who.c_str()),
                  const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return result;
  }
  char text[128] = {};
  const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.ok = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
              std::sscanf(text, "%lf %zu %ld", &result.ms, &result.faces, &result.peakKb) == 3;
  return result;
}

// One table: each file with each loader, best of five, and the peers' ratios to ours.
void Table(const char* self, const char* title, const std::vector<std::string>& files,
           const char* suffix) {
  constexpr int kRuns = 5;
  std::printf("\n%s (best of %d, each load in its own process)\n", title, kRuns);
  std::printf("%-26s %-7s %9s %8s %9s %9s   %s\n", "file", "loader", "ms", "MB/s", "peak MB",
              "faces", "ours against it");
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename().string();
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    Result ours;
    for (const char* loader : {"ours", "lib3ds", "assimp"}) {
      Result best;
      for (int run = 0; run < kRuns; ++run) {
        const Result r = Measure(self, std::string(loader) + suffix, path);
        if (r.ok && (!best.ok || r.ms < best.ms)) best = r;
      }
      if (!best.ok) {
        std::printf("%-26s %-7s %9s\n", name.c_str(), loader, "failed");
        continue;
      }
      std::printf("%-26s %-7s %9.1f %8.1f %9.1f %9zu", name.c_str(), loader, best.ms,
                  mb / (best.ms / 1000), best.peakKb / 1024.0, best.faces);
      if (std::strcmp(loader, "ours") == 0) {
        ours = best;
        std::printf("\n");
      } else if (ours.ok) {
        std::printf("   %.2fx faster, %.2fx the memory\n", best.ms / ours.ms,
                    static_cast<double>(ours.peakKb) / static_cast<double>(best.peakKb));
      } else {
        std::printf("\n");
      }
    }
  }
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
  Table(argv[0], "Whole load: file name to a mesh ready to draw", files, "");
  Table(argv[0], "Reader alone", files, "-reader");
  return 0;
}
