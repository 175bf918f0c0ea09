// Our 3D layer: the engine, scene, mesh and global objects with the operations the saver and the
// settings dialog call. Conventions of this layer:
//   - Y up, left-handed, the camera at the origin looking along +Z, angles in degrees, a fixed
//     perspective of 45 degrees across the smaller side of the window (of each
//     viewport). SetOrientation(-90, 0, 0) stands
//     a Z-up 3DS model upright before the camera at z = 500, its front towards the camera;
//   - truth flags are 16-bit (-1 true, 0 false) as the callers hold them;
//   - failures throw EngineError; a path that names no file or a file that cannot be read is not
//     a failure (an empty mesh, a mesh drawn without texture);
//   - the OpenGL context is made at the first frame (ClearFrame), never before: loading a model
//     and counting its polygons needs none. While it is made, the pictures are decoded and the
//     meshes prepared for drawing on other threads; the first frame hands them to OpenGL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GlContext.h"
#include "engine/Viewport.h"

namespace kordava {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Mesh3D;
class Scene3D;
struct EngineState;

class Engine3D {
 public:
  Engine3D();
  ~Engine3D();
  Engine3D(const Engine3D&) = delete;
  Engine3D& operator=(const Engine3D&) = delete;

  // -1: a frames-per-second figure in the top left corner, updated about once a second and drawn
  // on every frame; 0: none.
  void ShowFps(std::int16_t on);
  // Draws into `window`'s client area from now on; the viewport follows the client size on every
  // frame. `flag` is unused. Returns -1.
  std::int32_t AttachWindow(WindowHandle window, std::int16_t flag);
  // Starts a frame on black (makes the context at the first frame). `flag` is unused.
  void ClearFrame(std::int32_t flag);
  // Shows the frame (with the frames-per-second figure when on).
  void PresentFrame();
  // 1: vertical sync, a present waits for the display's refresh; other values change nothing.
  void SetEngineOption(std::int32_t option);
  // Frees textures, meshes and the context. Calls after it do nothing.
  void ReleaseEverything();
  // Draws the scene once into each of `viewports`, each with the perspective for its own aspect,
  // and the frames-per-second figure into the primary one (the first, when none is marked). An
  // empty list, the default, is one primary viewport over the whole client area.
  void SetViewports(std::vector<Viewport> viewports);

  // Where frames go instead of the platform's window context (offscreen tests and benchmarks).
  // Takes effect at the next first frame.
  void UseContextFactory(GlContextFactory factory);
  // The context of the frames, once one is made; nullptr before the first frame.
  GlContext* Context();

 private:
  friend class Scene3D;
  friend class Globals3D;
  std::unique_ptr<EngineState> state_;
};

class Scene3D {
 public:
  explicit Scene3D(Engine3D& engine);
  ~Scene3D();

  // 0: nearest texel, no filtering. From 1 up: mipmapped trilinear filtering, with anisotropic
  // filtering of `level` samples where the driver offers it (clamped to its maximum).
  void SetFilterLevel(float level);
  // Draws every mesh of the scene into the current frame. `flag` is unused.
  void DrawScene(std::int16_t flag);
  // A new, empty mesh of this scene. `name` is unused.
  std::shared_ptr<Mesh3D> NewMesh(std::string_view name);
  // Registers the JPG, BMP, PNG, GIF or TGA picture at `path` under `name`, to be decoded for
  // the first frame that draws; returns its id (never 0). A path that names no file, a file that
  // is not a picture and a picture refused for its size give an empty texture: meshes then draw
  // without one. A picture larger than OpenGL takes is scaled down. `a` and `b` are unused.
  std::int32_t LoadTextureFile(std::string_view path, std::int32_t a, std::int32_t b,
                               std::string_view name);
  // 1 points, 2 wire frame, 3 solid (the default); other values change nothing.
  void SetFillMode(std::int32_t mode);

 private:
  Engine3D& engine_;
};

class Globals3D {
 public:
  explicit Globals3D(Engine3D& engine);
  // Components and opacity 0..1 (clamped), packed as 0xAARRGGBB.
  std::uint32_t MakeColor(float r, float g, float b, float a);
  // The id registered under `name` by LoadTextureFile, 0 when there is none.
  std::int32_t TextureByName(std::string_view name);

 private:
  Engine3D& engine_;
};

struct MeshData;

// The flags of LoadModelFile, named.
struct ModelLoading {
  std::int16_t lightmaps, centre, hierarchy, fit, smooth;
};
// How the saver and the settings dialog's polygon count load a model: centred, fitted to the
// standard size, smooth.
inline constexpr ModelLoading kSaverModelLoading{0, -1, 0, -1, -1};

class Mesh3D {
 public:
  Mesh3D();
  ~Mesh3D();
  Mesh3D(const Mesh3D&) = delete;
  Mesh3D& operator=(const Mesh3D&) = delete;

  // -1: the applied texture is mapped as a reflection (sphere mapping from the normals); 0: by
  // the model's texture coordinates. `stage` and `b` are unused.
  void SetReflection(std::int16_t on, std::int32_t stage, std::int16_t b);
  // Reads every mesh of a model file into this mesh, replacing what it held: 3DS, OBJ, STL or
  // glTF 2.0, recognised by its content (engine/models/ModelFile.h). 3DS and STL models are taken
  // as Z up, glTF and OBJ as Y up with their front towards +Z, and turned to stand Z up as 3DS ones
  // do, so SetOrientation(-90, 0, 0) shows any of them upright, front to the camera. A path
  // that names no file or an unreadable file gives an empty mesh. Flags (-1 true, 0 false):
  //   `lightmaps`  unused;
  //   `centre`     moves the model's bounding-box centre to the mesh's origin;
  //   `hierarchy`  unused (every object of the file is merged into the mesh);
  //   `fit`        scales the model so that zoom 1 shows it whole with a margin;
  //   `smooth`     the file's own normals, or normals from its smoothing groups (otherwise
  //                every face is flat).
  void LoadModelFile(std::string_view path, std::int16_t lightmaps, std::int16_t centre,
                     std::int16_t hierarchy, std::int16_t fit, std::int16_t smooth);
  void LoadModelFile(std::string_view path, const ModelLoading& flags) {
    LoadModelFile(path, flags.lightmaps, flags.centre, flags.hierarchy, flags.fit, flags.smooth);
  }
  // Adds `degrees` about the mesh's own X, Y or Z axis (the model's axes as loaded) through its
  // origin. `relative` is unused: turns always add.
  void TurnX(float degrees, std::int16_t relative);
  void TurnY(float degrees, std::int16_t relative);
  void TurnZ(float degrees, std::int16_t relative);
  // Scale factors along the model's axes; a zero factor draws nothing.
  void SetScaling(float x, float y, float z);
  // Modulates the texture by the colour (0xAARRGGBB); an opacity below 1 blends, 0 hides the
  // mesh. `flag` is unused.
  void SetTint(std::uint32_t color, std::int32_t flag);
  // 1 shows back faces, 3 hides them (the default); other values change nothing.
  void SetFaceCulling(std::int32_t mode);
  void SetLocation(float x, float y, float z);
  // Sets the orientation outright: turns of `z`, then `x`, then `y` degrees about the fixed
  // axes, applied to the model in that order.
  void SetOrientation(float x, float y, float z);
  // Draws the whole mesh with the texture `texture` (0 for none). `layer` is unused.
  void ApplyTexture(std::int32_t texture, float layer);
  // The number of triangles of the loaded model.
  std::int32_t PolygonTotal() const;
  // Why the last LoadModelFile gave no faces, or the first damaged part it left out; empty when
  // it read the whole file.
  const std::string& LoadProblem() const { return loadProblem_; }
  // The current orientation: a rotation, row-major, taking the model's axes to the world's.
  std::array<float, 9> Orientation() const;

 private:
  friend class Scene3D;
  friend struct EngineState;
  std::unique_ptr<MeshData> data_;
  std::string loadProblem_;
};

}  // namespace kordava
