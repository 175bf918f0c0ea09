// Loads timed each in a process of its own, so each peak of memory is the load's own: the
// benchmark runs itself with "--load WHO FILE", and the child prints "ms faces peak-kB". Ours is
// the whole load as the saver waits for it.
#pragma once

#include <assimp/scene.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine3D.h"
#include "engine/Gl.h"
#include "engine/MeshGeometry.h"
#include "engine/models/ModelFile.h"

extern char** environ;

namespace kordava::bench {

// When the load's first frame was finished: the time a load takes ends there, for every loader
// alike, so that freeing its lists and its context afterwards (which the saver never waits for,
// as it goes on drawing) is not counted. Unset for a loader that does not draw.
inline std::chrono::steady_clock::time_point drawnAt{};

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
  drawnAt = std::chrono::steady_clock::now();
  return static_cast<std::size_t>(mesh->PolygonTotal());
}

// A part of a model as it is handed to OpenGL: positions and normals per vertex, and three
// indices a triangle (none: every three vertices are one).
struct PeerPart {
  const float* positions = nullptr;
  const float* normals = nullptr;
  std::size_t vertices = 0;
  const std::uint32_t* indices = nullptr;
  std::size_t indexCount = 0;
};

// The coordinates of the parts: a file's that keeps Z up or Y up, or ours, already turned
// left-handed (y mirrored, faces reversed), centred and fitted.
enum class Axes { ZUp, YUp, Ours };

// The parts drawn once from memory into a context made before the clock, in the frame the saver
// draws (one light, depth test, back faces culled, the model fitted into the same sphere, turned
// upright at the same distance). A file's parts are first fitted as ours are.
inline void DrawPeer(const std::vector<PeerPart>& parts, Axes axes) {
  // The file's coordinates as ours has them before fitting: Z up, y mirrored.
  const bool yUp = axes == Axes::YUp;
  const auto ours = [yUp](const float* p) {
    return yUp ? std::array<float, 3>{p[0], p[2], p[1]} : std::array<float, 3>{p[0], -p[1], p[2]};
  };
  float centre[3] = {0, 0, 0}, fit = 1;
  if (axes != Axes::Ours) {
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (const PeerPart& part : parts)
      for (std::size_t v = 0; v < part.vertices; ++v) {
        const auto q = ours(&part.positions[v * 3]);
        for (int k = 0; k < 3; ++k) {
          low[k] = std::min(low[k], q[k]);
          high[k] = std::max(high[k], q[k]);
        }
      }
    float radius2 = 0;
    for (int k = 0; k < 3; ++k) centre[k] = (low[k] + high[k]) / 2;
    for (const PeerPart& part : parts)
      for (std::size_t v = 0; v < part.vertices; ++v) {
        const auto q = ours(&part.positions[v * 3]);
        float d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (q[k] - centre[k]) * (q[k] - centre[k]);
        radius2 = std::max(radius2, d2);
      }
    fit = radius2 > 0 ? kStandardRadius / std::sqrt(radius2) : 1.0f;
  }
  // File -> ours (a signed permutation P), centred and fitted, turned upright (R), at z = 500,
  // z mirrored into OpenGL's eye space: eye = Z (R (fit (P p - c)) + t).
  float perm[9] = {};
  if (axes == Axes::YUp) {
    perm[0] = 1, perm[5] = 1, perm[7] = 1;
  } else {
    perm[0] = 1, perm[4] = axes == Axes::Ours ? 1 : -1, perm[8] = 1;
  }
  const Matrix3 r = AxisRotation(0, -90);
  float linear[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += r[i * 3 + k] * perm[k * 3 + j];
      linear[i * 3 + j] = (i == 2 ? -1.0f : 1.0f) * fit * sum;
    }
  float offset[3];
  for (int i = 0; i < 3; ++i) {
    float rc = 0;
    for (int k = 0; k < 3; ++k) rc += r[i * 3 + k] * centre[k];
    offset[i] = (i == 2 ? -1.0f : 1.0f) * ((i == 2 ? 500.0f : 0.0f) - fit * rc);
  }
  const GLfloat model[16] = {linear[0], linear[3], linear[6], 0,         linear[1], linear[4],
                             linear[7], 0,         linear[2], linear[5], linear[8], 0,
                             offset[0], offset[1], offset[2], 1};
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double half = 10.0 * std::tan(22.5 * 3.14159265358979 / 180.0);
  glFrustum(-half, half, -half, half, 10.0, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(model);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1}, diffuse[] = {0.75f, 0.75f, 0.75f, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Ours reverses each face with the mirror; a file keeps its order.
  glFrontFace(axes == Axes::Ours ? GL_CW : GL_CCW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  for (const PeerPart& part : parts) {
    glVertexPointer(3, GL_FLOAT, 0, part.positions);
    glNormalPointer(GL_FLOAT, 0, part.normals);
    if (part.indices)
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                     part.indices);
    else
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(part.vertices));
  }
  glFinish();
  drawnAt = std::chrono::steady_clock::now();
}

// assimp's meshes drawn as a peer: their triangles' corners gathered into index lists.
inline void DrawAssimp(const aiScene& scene, Axes axes) {
  std::vector<std::vector<std::uint32_t>> indices(scene.mNumMeshes);
  std::vector<PeerPart> parts;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    if (!mesh.mNormals) continue;
    indices[m].reserve(std::size_t{mesh.mNumFaces} * 3);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
      if (mesh.mFaces[f].mNumIndices == 3)
        indices[m].insert(indices[m].end(), mesh.mFaces[f].mIndices, mesh.mFaces[f].mIndices + 3);
    parts.push_back({&mesh.mVertices[0].x, &mesh.mNormals[0].x, mesh.mNumVertices,
                     indices[m].data(), indices[m].size()});
  }
  DrawPeer(parts, axes);
}

// The floor of a load on this machine: the file mapped and summed, then as many triangles as
// ours draws drawn once from arrays made before the clock (ours, so the same triangles).
inline std::size_t Floor(const std::string& path, std::chrono::steady_clock::time_point& start) {
  ModelData model = ReadModelFile(path);
  PlaceModel(model, {});
  const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
  start = std::chrono::steady_clock::now();
  std::uint64_t sum = 0;
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes != MAP_FAILED) {
      const auto* words = static_cast<const std::uint64_t*>(bytes);
      for (std::size_t i = 0; i < size / 8; ++i) sum += words[i];
      munmap(bytes, size);
    }
  }
  if (fd >= 0) close(fd);
  DrawPeer({{arrays.positions.data(), arrays.normals.data(), arrays.VertexCount(),
             arrays.indices.empty() ? nullptr : arrays.indices.data(), arrays.indices.size()}},
           Axes::Ours);
  // The sum is used, so that the reading is not left out.
  return arrays.FaceCount() + (sum == 1 ? 1 : 0);
}

// In the child: prints the load's figures and ends at once (freeing is not part of the load).
[[noreturn]] inline void ReportLoad(std::chrono::steady_clock::time_point start,
                                    std::size_t faces) {
  const auto end = drawnAt == std::chrono::steady_clock::time_point{}
                       ? std::chrono::steady_clock::now()
                       : drawnAt;
  const double ms = std::chrono::duration<double, std::milli>(end - start).count();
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

// One load in the child (see Measure), whose figures it prints: `who` is ours ("ours", or
// "ours-reader" for the reader alone), the floor ("floor"), assimp ("assimp" with
// `assimpSteps`, "assimp+gl" also drawn, its file's coordinates `assimpAxes`; "assimp-reader"
// with no steps), or a peer of the benchmark's own, which `peer(who, path, faces)` loads: 0
// when done, 1 when the load failed, 2 when it knows no such `who`. The context of those that
// draw is made before the clock starts.
template <typename Peer>
int LoadOnce(const std::string& who, const std::string& path, unsigned assimpSteps, Axes assimpAxes,
             Peer peer) {
  std::unique_ptr<GlContext> context;
  if (who == "ours" || who == "floor" || who.ends_with("+gl"))
    context = CreateOffscreenContext(64, 64);
  auto start = std::chrono::steady_clock::now();
  std::size_t faces = 0;
  if (who == "ours") {
    faces = OursWhole(path, std::move(context), start);
  } else if (who == "floor") {
    faces = Floor(path, start);
  } else if (who == "ours-reader") {
    faces = ReadModelFile(path).FaceCount();
  } else if (who == "assimp" || who == "assimp+gl" || who == "assimp-reader") {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, who == "assimp-reader" ? 0u : assimpSteps);
    if (!scene) return 1;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    if (who == "assimp+gl") DrawAssimp(*scene, assimpAxes);
  } else if (const int done = peer(who, path, faces); done != 0) {
    return done;
  }
  ReportLoad(start, faces);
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

// A benchmark's file: its kind (the format, with or without normals), its size in MB as named,
// and its path.
struct BenchFile {
  std::string kind;
  int megabytes = 0;
  std::string path;
};

// The sizes of the files, in MB: 1, 10 and 100, with "--250" also 250; "--only N" just N.
inline std::vector<int> SizesFrom(int argc, char** argv) {
  std::vector<int> sizes = {1, 10, 100};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--250") == 0) sizes.push_back(250);
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) return {std::atoi(argv[i + 1])};
  }
  return sizes;
}

// One table: each file with each loader, "ours" and "floor" first, the loaders taking turns
// (so each sees the same machine), the best of five runs each; ours against the floor and each
// peer; then how each loader's time grows from 10 MB to the largest file of each kind (1.00: in
// proportion to the file). `loaders(kind)` names the peers for a kind of file.
template <typename Loaders>
void Table(const char* self, const char* title, const std::vector<BenchFile>& files,
           Loaders loaders) {
  constexpr int kRuns = 5;
  std::printf("\n%s (best of %d, taking turns, each load in its own process)\n", title, kRuns);
  std::printf("%-30s %-11s %9s %8s %8s %9s %8s %8s\n", "file", "loader", "ms", "MB/s", "peak MB",
              "faces", "ours/it", "mem o/it");
  struct Timed {
    std::string kind, loader;
    double megabytes, ms;
  };
  std::vector<Timed> timed;
  for (const BenchFile& file : files) {
    const std::string name = std::filesystem::path(file.path).filename().string();
    const double mb = static_cast<double>(std::filesystem::file_size(file.path)) / 1e6;
    std::vector<std::string> all = {"ours", "floor"};
    for (const std::string& peer : loaders(file.kind)) all.push_back(peer);
    std::vector<Result> best(all.size());
    for (int run = 0; run < kRuns; ++run)
      for (std::size_t i = 0; i < all.size(); ++i) {
        const Result r = Measure(self, all[i], file.path);
        if (r.ok && (!best[i].ok || r.ms < best[i].ms)) best[i] = r;
      }
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!best[i].ok) {
        std::printf("%-30s %-11s %9s\n", name.c_str(), all[i].c_str(), "failed");
        continue;
      }
      const Result& r = best[i];
      std::printf("%-30s %-11s %9.1f %8.1f %8.1f %9zu", name.c_str(), all[i].c_str(), r.ms,
                  mb / (r.ms / 1000), static_cast<double>(r.peakKb) / 1024, r.faces);
      if (i > 0 && best[0].ok)
        std::printf(" %8.2f %8.2f", best[0].ms / r.ms,
                    static_cast<double>(best[0].peakKb) / static_cast<double>(r.peakKb));
      std::printf("\n");
      timed.push_back({file.kind, all[i], mb, r.ms});
    }
  }
  std::printf("\ngrowth from 10 MB (time per MB at the largest size / at 10 MB)\n");
  for (const Timed& ten : timed) {
    const Timed* largest = nullptr;
    for (const Timed& t : timed)
      if (t.kind == ten.kind && t.loader == ten.loader &&
          (!largest || t.megabytes > largest->megabytes))
        largest = &t;
    if (ten.megabytes < 5 || ten.megabytes > 20 || largest->megabytes < 50) continue;
    std::printf("%-16s %-11s %4.0f -> %4.0f MB: %5.2f\n", ten.kind.c_str(), ten.loader.c_str(),
                ten.megabytes, largest->megabytes,
                (largest->ms / largest->megabytes) / (ten.ms / ten.megabytes));
  }
}

}  // namespace kordava::bench
