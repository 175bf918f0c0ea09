// Loads timed each in a process of its own, so each peak of memory is the load's own: the
// benchmark runs itself with "--load WHO FILE", and the child prints "ms faces peak-kB". Ours is
// the whole load as the saver waits for it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine3D.h"
#include "engine/Gl.h"

extern char** environ;

namespace kordava::bench {

// The whole load through the engine: a mesh of a scene loaded and drawn once into `context`
// (made before the clock starts), so the time runs from the file name to the arrays built and
// handed to OpenGL; `start` is set when the clock starts. The face count is the mesh's.
inline std::size_t OursWhole(const std::string& path, std::unique_ptr<GlContext> context,
                             std::chrono::steady_clock::time_point& start) {
  Engine3D engine;
  engine.UseContextFactory(
      [&context](WindowHandle) -> std::unique_ptr<GlContext> { return std::move(context); });
  engine.AttachWindow(1, -1);
  Scene3D scene(engine);
  start = std::chrono::steady_clock::now();
  auto mesh = scene.NewMesh("");
  mesh->LoadModelFile(path, kSaverModelLoading);
  mesh->SetLocation(0, 0, 500);
  mesh->SetOrientation(-90, 0, 0);
  engine.ClearFrame(0);
  scene.DrawScene(-1);
  glFinish();
  return static_cast<std::size_t>(mesh->PolygonTotal());
}

// In the child: prints the load's figures and ends at once (freeing is not part of the load).
[[noreturn]] inline void ReportLoad(std::chrono::steady_clock::time_point start,
                                    std::size_t faces) {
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
  std::_Exit(0);
}

struct Result {
  double ms = 0;
  std::size_t faces = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs one load in a child process: its time, face count and peak resident memory.
inline Result Measure(const char* self, const std::string& who, const std::string& path) {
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

// One table: each file with each loader (ours first), best of five, and the peers' ratios to
// ours. `loaders(file)` names the loaders for a file; `suffix` is added to each name.
template <typename Loaders>
void Table(const char* self, const char* title, const std::vector<std::string>& files,
           Loaders loaders, const char* suffix = "") {
  constexpr int kRuns = 5;
  std::printf("\n%s (best of %d, each load in its own process)\n", title, kRuns);
  std::printf("%-26s %-7s %9s %8s %9s %9s   %s\n", "file", "loader", "ms", "MB/s", "peak MB",
              "faces", "ours against it");
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename().string();
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    Result ours;
    for (const std::string& loader : loaders(path)) {
      Result best;
      for (int run = 0; run < kRuns; ++run) {
        const Result r = Measure(self, loader + suffix, path);
        if (r.ok && (!best.ok || r.ms < best.ms)) best = r;
      }
      if (!best.ok) {
        std::printf("%-26s %-7s %9s\n", name.c_str(), loader.c_str(), "failed");
        continue;
      }
      std::printf("%-26s %-7s %9.1f %8.1f %9.1f %9zu", name.c_str(), loader.c_str(), best.ms,
                  mb / (best.ms / 1000), best.peakKb / 1024.0, best.faces);
      if (loader == "ours") {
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

}  // namespace kordava::bench
