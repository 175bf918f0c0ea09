// Frame cost: processor time per frame of the saver's scene at 1920 x 1080 offscreen, with the
// default heart and with a generated model of about a million faces (16 tori), beside a bare loop
// that draws the same arrays with the same OpenGL state and nothing else, once from client-side
// arrays (OpenGL 1.1) and once from buffer objects; and the heart on two such monitors (two
// viewports on a 3840 x 1080 window) beside the bare loop drawing the same two. Processor time
// counts every thread of the process, the software renderer's included.
//   bench_frame MODEL TEXTURE [FRAMES [FOLDER]]   FOLDER holds the generated model (/tmp)
#define GL_GLEXT_PROTOTYPES  // the buffer object functions, which libOpenGL exports
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchModels.h"
#include "engine/Engine3D.h"
#include "engine/Gl.h"
#include "engine/MeshGeometry.h"
#include "engine/SceneState.h"
#include "engine/models/ModelFile.h"
#include "engine/pictures/Picture.h"

using namespace kordava;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The saver's scene through the engine, as the frame loop drives it (without the event pump),
// drawn once or, as on two such monitors side by side, into two viewports of a window twice as
// wide.
double EngineFrames(const char* model, const char* texture, int frames, int viewports = 1) {
  Engine3D engine;
  engine.UseContextFactory(
      [viewports](WindowHandle) { return CreateOffscreenContext(kWidth * viewports, kHeight); });
  engine.AttachWindow(1, -1);
  engine.SetEngineOption(1);
  Scene3D scene(engine);
  scene.SetFilterLevel(0);
  engine.ShowFps(0);
  scene.SetFillMode(3);
  auto mesh = scene.NewMesh("");
  mesh->LoadModelFile(model, 0, -1, 0, -1, -1);
  scene.LoadTextureFile(texture, -1, -1, "TexturaSrdce");
  Globals3D globals(engine);
  mesh->ApplyTexture(globals.TextureByName("TexturaSrdce"), -1);
  mesh->SetLocation(0, 0, 500);
  mesh->SetOrientation(-90, 0, 0);
  mesh->SetTint(globals.MakeColor(1, 1, 1, 1), 0);
  mesh->SetScaling(1, 1, 1);
  mesh->SetFaceCulling(3);
  mesh->SetReflection(0, 0, -1);
  if (viewports == 2)
    engine.SetViewports({{0, 0, kWidth, kHeight, false}, {kWidth, 0, kWidth, kHeight, true}});
  const auto frame = [&] {
    engine.ClearFrame(0);
    scene.DrawScene(-1);
    engine.PresentFrame();
    mesh->TurnX(0, -1);
    mesh->TurnY(0.1f, -1);
    mesh->TurnZ(0.4f, -1);
  };
  for (int i = 0; i < 20; ++i) frame();
  const double start = CpuSeconds();
  for (int i = 0; i < frames; ++i) frame();
  return (CpuSeconds() - start) / frames;
}

// The same drawing by hand: one texture, one light, the vertex arrays, the same matrices; with
// two viewports the window is twice as wide, cleared once, and each half draws the mesh.
double BareFrames(const char* modelPath, const char* texturePath, int frames, bool buffers,
                  int viewports = 1) {
  auto context = CreateOffscreenContext(kWidth * viewports, kHeight);
  ModelData model = ReadModelFile(modelPath);
  PlaceModel(model, {});
  const MeshArrays arrays = BuildMeshArrays(std::move(model), true);
  auto picture = LoadPictureFile(texturePath);
  if (!picture) std::exit(1);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, picture->rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The engine's own starting state, then what it sets for each draw of a solid textured mesh.
  SetUpSceneState();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  const GLfloat white[] = {1, 1, 1, 1};
  glEnable(GL_LIGHTING);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  const double half = 10.0 * std::tan(22.5 * 3.14159265358979 / 180.0);
  glFrustum(-half * kWidth / kHeight, half * kWidth / kHeight, -half, half, 10.0, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // With buffer objects a pointer is an offset into the bound buffer.
  GLuint names[4] = {};
  const auto place = [&](GLenum target, int i, const auto& list) -> const void* {
    if (!buffers) return list.data();
    glGenBuffers(1, &names[i]);
    glBindBuffer(target, names[i]);
    glBufferData(target, static_cast<GLsizeiptr>(list.size() * sizeof list[0]), list.data(),
                 GL_STATIC_DRAW);
    return nullptr;
  };
  glVertexPointer(3, GL_FLOAT, 0, place(GL_ARRAY_BUFFER, 0, arrays.positions));
  glNormalPointer(GL_FLOAT, 0, place(GL_ARRAY_BUFFER, 1, arrays.normals));
  glTexCoordPointer(2, GL_FLOAT, 0, place(GL_ARRAY_BUFFER, 2, arrays.uvs));
  const void* indices = place(GL_ELEMENT_ARRAY_BUFFER, 3, arrays.indices);

  Matrix3 r = AxisRotation(0, -90);
  const auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat m[16] = {r[0], r[3], -r[6], 0, r[1], r[4], -r[7], 0,
                           r[2], r[5], -r[8], 0, 0,    0,    -500,  1};
    glLoadMatrixf(m);
    for (int area = 0; area < viewports; ++area) {
      glViewport(area * kWidth, 0, kWidth, kHeight);
      if (arrays.indices.empty())  // flat faces: every three vertices are one
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays.VertexCount()));
      else
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays.indices.size()), GL_UNSIGNED_INT,
                       indices);
    }
    context->Present();
    r = Multiply(Multiply(r, AxisRotation(1, 0.1f)), AxisRotation(2, 0.4f));
  };
  for (int i = 0; i < 20; ++i) frame();
  const double start = CpuSeconds();
  for (int i = 0; i < frames; ++i) frame();
  const double perFrame = (CpuSeconds() - start) / frames;
  glDeleteTextures(1, &texture);
  if (buffers) glDeleteBuffers(4, names);
  return perFrame;
}

// Alternating runs, the best of each, so the loops see the same machine; the figures and ratios.
void Compare(const char* title, const char* model, const char* texture, int frames) {
  double engine = 1e9, clientArrays = 1e9, bufferObjects = 1e9;
  for (int round = 0; round < 3; ++round) {
    engine = std::min(engine, EngineFrames(model, texture, frames));
    clientArrays = std::min(clientArrays, BareFrames(model, texture, frames, false));
    bufferObjects = std::min(bufferObjects, BareFrames(model, texture, frames, true));
  }
  std::printf("\n%s, %d x %d, %d frames a run, best of 3 (ms of processor time a frame)\n", title,
              kWidth, kHeight, frames);
  std::printf("engine frame loop:              %8.3f\n", engine * 1e3);
  std::printf("bare loop, client arrays:       %8.3f   engine/bare %.3f\n", clientArrays * 1e3,
              engine / clientArrays);
  std::printf("bare loop, buffer objects:      %8.3f   engine/bare %.3f\n", bufferObjects * 1e3,
              engine / bufferObjects);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_frame MODEL TEXTURE [FRAMES [FOLDER]]\n");
    return 2;
  }
  const int frames = argc > 3 ? std::max(10, std::atoi(argv[3])) : 300;
  const std::filesystem::path folder = argc > 4 ? argv[4] : "/tmp";
  // 16 tori of 64800 faces.
  const std::string large = bench::Cached(folder / "kordava_torus_1m_faces.3ds",
                                          [] { return bench::TorusFile3ds(16 * 1.43e6); });
  Compare("default heart", argv[1], argv[2], frames);
  Compare("a model of 1036800 faces", large.c_str(), argv[2], std::max(10, frames / 20));
  // The four loops alternate, the best of five rounds each.
  double one = 1e9, two = 1e9, bareOne = 1e9, bareTwo = 1e9;
  for (int round = 0; round < 5; ++round) {
    one = std::min(one, EngineFrames(argv[1], argv[2], frames));
    two = std::min(two, EngineFrames(argv[1], argv[2], frames, 2));
    bareOne = std::min(bareOne, BareFrames(argv[1], argv[2], frames, true));
    bareTwo = std::min(bareTwo, BareFrames(argv[1], argv[2], frames, true, 2));
  }
  std::printf("\ndefault heart on one and on two monitors (ms of processor time a frame)\n");
  std::printf("engine, one viewport:           %8.3f   engine/bare %.3f\n", one * 1e3,
              one / bareOne);
  std::printf("engine, two viewports:          %8.3f   engine/bare %.3f   %.3f x one\n", two * 1e3,
              two / bareTwo, two / one);
  std::printf("bare loop, one viewport:        %8.3f\n", bareOne * 1e3);
  std::printf("bare loop, two viewports:       %8.3f                      %.3f x one\n",
              bareTwo * 1e3, bareTwo / bareOne);
  return 0;
}
