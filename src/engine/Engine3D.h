// Our 3D layer: the engine, scene, mesh and global objects with the operations the saver and the
// settings dialog call. Conventions of this layer:
//   - Y up, left-handed, camera at the origin looking along +Z, angles in degrees;
//   - truth flags are 16-bit (-1 true, 0 false) as the callers hold them;
//   - failures throw EngineError; a path that names no file or a file that cannot be read is not
//     a failure (an empty mesh, a mesh drawn without texture).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kordava {

using WindowHandle = std::uintptr_t;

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

  void ShowFps(std::int16_t on);
  // Draws into `window`'s client area from now on. The GL context is made at the first frame,
  // so attaching alone touches no pixel. The result means nothing.
  std::int32_t AttachWindow(WindowHandle window, std::int16_t flag);
  void ClearFrame(std::int32_t flag);
  void PresentFrame();
  // 1: vertical sync.
  void SetEngineOption(std::int32_t option);
  // Frees textures, meshes and the context; no call follows on this engine.
  void ReleaseEverything();

 private:
  friend class Scene3D;
  friend class Globals3D;
  std::unique_ptr<EngineState> state_;
};

class Scene3D {
 public:
  explicit Scene3D(Engine3D& engine);
  ~Scene3D();

  void SetFilterLevel(float level);  // 0 nearest texel; 1..10 mipmapped, anisotropic samples
  void DrawScene(std::int16_t flag);
  std::shared_ptr<Mesh3D> NewMesh(std::string_view name);
  // Loads a JPG or BMP picture and registers it under `name`; returns its id.
  std::int32_t LoadTextureFile(std::string_view path, std::int32_t a, std::int32_t b,
                               std::string_view name);
  void SetFillMode(std::int32_t mode);  // 1 points, 2 wire frame, 3 solid

 private:
  Engine3D& engine_;
};

class Globals3D {
 public:
  explicit Globals3D(Engine3D& engine);
  // Components and opacity 0..1, packed as 0xAARRGGBB.
  std::uint32_t MakeColor(float r, float g, float b, float a);
  std::int32_t TextureByName(std::string_view name);

 private:
  Engine3D& engine_;
};

struct MeshData;

class Mesh3D {
 public:
  Mesh3D();
  ~Mesh3D();

  void SetReflection(std::int16_t on, std::int32_t a, std::int16_t b);
  // Reads every mesh object of a 3DS file into this mesh, centred and fitted to the standard size.
  void LoadModelFile(std::string_view path, std::int16_t a, std::int16_t b, std::int16_t c,
                     std::int16_t d, std::int16_t e);
  void TurnX(float degrees, std::int16_t relative);
  void TurnY(float degrees, std::int16_t relative);
  void TurnZ(float degrees, std::int16_t relative);
  void SetScaling(float x, float y, float z);
  void SetTint(std::uint32_t color, std::int32_t flag);
  void SetFaceCulling(std::int32_t mode);  // 1 shows back faces, 3 hides them
  void SetLocation(float x, float y, float z);
  void SetOrientation(float x, float y, float z);
  void ApplyTexture(std::int32_t texture, float flag);
  std::int32_t PolygonTotal() const;

 private:
  friend class Scene3D;
  std::unique_ptr<MeshData> data_;
};

}  // namespace kordava
