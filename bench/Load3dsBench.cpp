// 3DS loading: our reader beside Debian's lib3ds and assimp on generated files of about 1, 10
// and 100 MB. Each load runs in a fresh process, so its peak memory is its own. Prints
// milliseconds, MB/s and peak resident memory per loader and file.
//   bench_load3ds [FOLDER]          generate the files into FOLDER (default /tmp) and compare
//   bench_load3ds --load WHO FILE   one load (WHO: ours, lib3ds, assimp); prints "ms faces"
#include <assimp/scene.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Writer3ds.h"
#include "engine/Model3ds.h"

extern char** environ;

namespace {

using namespace kordava::tools;

// A wavy grid of side x side vertices with texture coordinates and one smoothing group.
Bytes GridObject(int side, int index) {
  std::vector<float> xyz, uv;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      xyz.insert(xyz.end(), {static_cast<float>(j + index * side), static_cast<float>(i),
                             std::sin(i * 0.1f) * std::cos(j * 0.1f)});
      uv.insert(uv.end(), {static_cast<float>(j) / side, static_cast<float>(i) / side});
    }
  std::vector<std::uint16_t> faces;
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      const auto a = static_cast<std::uint16_t>(i * side + j);
      const auto b = static_cast<std::uint16_t>(a + 1),
                 c = static_cast<std::uint16_t>(a + side + 1),
                 d = static_cast<std::uint16_t>(a + side);
      faces.insert(faces.end(), {a, b, c, a, c, d});
    }
  const std::vector<std::uint32_t> groups(faces.size() / 3, 1);
  return Object("Grid" + std::to_string(index),
                TriangleMesh(Concat(
                    {VertexList(xyz), TexCoordList(uv), FaceList(faces, SmoothingList(groups))})));
}

std::string MakeFile(const std::filesystem::path& folder, const char* name, int side, int objects) {
  const auto path = folder / name;
  if (std::filesystem::exists(path)) return path.string();
  Bytes all;
  for (int k = 0; k < objects; ++k) Append(all, GridObject(side, k));
  const Bytes file = File(all);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path.string();
}

int LoadOnce(const std::string& who, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t faces = 0;
  if (who == "ours") {
    faces = kordava::Read3dsFile(path).FaceCount();
  } else if (who == "lib3ds") {
    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    if (!file) return 1;
    for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) faces += mesh->faces;
    lib3ds_file_free(file);
  } else if (who == "assimp") {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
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
  return 0;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return LoadOnce(argv[2], argv[3]);
  const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
  struct Target {
    const char* name;
    int side, objects;
  };
  // 181 x 181 vertices make 64800 faces, as many as an object's 16-bit count allows.
  const Target targets[] = {{"kordava_bench_1mb.3ds", 150, 1},
                            {"kordava_bench_10mb.3ds", 181, 7},
                            {"kordava_bench_100mb.3ds", 181, 70}};
  const int kRuns = 3;  // the best of three
  std::printf("%-26s %-7s %10s %9s %10s %9s\n", "file", "loader", "ms", "MB/s", "peak MB", "faces");
  for (const Target& t : targets) {
    const std::string path = MakeFile(folder, t.name, t.side, t.objects);
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    double oursMs = 0;
    long oursKb = 0;
    for (const char* who : {"ours", "lib3ds", "assimp"}) {
      Result best;
      for (int run = 0; run < kRuns; ++run) {
        const Result r = Measure(argv[0], who, path);
        if (r.ok && (!best.ok || r.ms < best.ms)) best = r;
      }
      if (!best.ok) {
        std::printf("%-26s %-7s %10s\n", t.name, who, "failed");
        continue;
      }
      std::printf("%-26s %-7s %10.1f %9.1f %10.1f %9zu", t.name, who, best.ms,
                  mb / (best.ms / 1000), best.peakKb / 1024.0, best.faces);
      if (std::strcmp(who, "ours") == 0) {
        oursMs = best.ms;
        oursKb = best.peakKb;
        std::printf("\n");
      } else {
        std::printf("   ours %.1fx faster, %.2fx the memory\n", best.ms / oursMs,
                    static_cast<double>(oursKb) / best.peakKb);
      }
    }
  }
  return 0;
}
