// A mesh's life in OpenGL: the model as read placed and its arrays built on threads of their own,
// drawn from memory at their first frame (slice by slice while the build still runs), and from
// the frame after in the driver's buffer objects where it has them; and the drawing of a mesh
// in its placement and looks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <variant>

#include "engine/Gl.h"
#include "engine/MeshGeometry.h"

namespace kordava {

class GlContext;
class Textures;

// The buffer object functions of a context; all null where it has none.
struct BufferFunctions {
  gl::GenBuffers gen = nullptr;
  gl::DeleteBuffers remove = nullptr;
  gl::BindBuffer bind = nullptr;
  gl::BufferData data = nullptr;
  gl::BufferSubData subData = nullptr;

  bool Usable() const { return gen && remove && bind && data && subData; }
  // Takes them from the current context: OpenGL 1.5's, else ARB_vertex_buffer_object's.
  void Fetch(const GlContext& context);
};

enum class Culling { ShowBackFaces, HideBackFaces };
enum class FillMode { Points, WireFrame, Solid };

// How a mesh is placed and looks.
struct MeshLooks {
  float location[3] = {0, 0, 0};
  Matrix3 orientation = kIdentity3;
  float scale[3] = {1, 1, 1};
  std::uint32_t tint = 0xFFFFFFFF;  // 0xAARRGGBB
  Culling culling = Culling::HideBackFaces;
  bool reflection = false;
  std::int32_t texture = 0;  // an id of the scene's Textures, 0 for none
};

// What a draw takes from the engine.
struct DrawSettings {
  const BufferFunctions& buffers;
  Textures& textures;
  FillMode fill;
  std::uint64_t frame;  // the frame being drawn, counted from 1
};

class ArraysFeed;

class MeshGl {
 public:
  MeshGl();
  ~MeshGl();
  MeshGl(const MeshGl&) = delete;
  MeshGl& operator=(const MeshGl&) = delete;

  // Takes a newly read model in place of the one before (a build of that one is waited for and
  // dropped; its buffer objects are given back at the next draw), and starts placing it on a
  // thread of its own.
  void Load(ModelData model, Placing placing, bool smooth);
  std::size_t FaceCount() const { return faceCount_; }
  // The faces the mesh's next draw draws for the first time: its model's, until they are drawn.
  std::size_t FacesToDrawFirst() const {
    return std::holds_alternative<Waiting>(state_) || std::holds_alternative<Building>(state_)
               ? faceCount_
               : 0;
  }
  // Starts building the arrays on a thread of their own, unless they are built or being built.
  // They are built for `looks` as they are then: a flat model's arrays share its vertices unless
  // the looks show a reflection, which reads each corner's normal.
  void StartBuilding(const MeshLooks& looks);
  // Draws the mesh in the current viewport. The first draw of a model takes its arrays from the
  // build (waiting for each slice of faces); a draw in a later frame first hands them to buffer
  // objects, where the driver has them.
  void Draw(const MeshLooks& looks, const DrawSettings& settings);
  // While a build started by StartBuilding runs and nothing is drawn yet: draws a triangle of no
  // area in the mesh's place and state, so that the driver makes its programs for that state
  // meanwhile.
  void DrawStandInWhileBuilding(const MeshLooks& looks, const DrawSettings& settings);
  // Gives the buffer objects back through `buffers` (nullptr once the context is gone: they went
  // with it) and waits for a build still under way; nothing is drawn after.
  void Release(const BufferFunctions* buffers);

 private:
  // Loaded and being placed, its arrays not started (a new mesh: no model).
  struct Waiting {
    std::future<ModelData> placed;
    bool smooth;
  };
  struct Building {
    std::future<MeshArrays> arrays;
    std::shared_ptr<ArraysFeed> feed;  // how far they are
  };
  // Built, drawn from here; in a frame after `frame` they go to buffer objects.
  struct ClientArrays {
    MeshArrays arrays;
    std::uint64_t frame = 0;
  };
  // In the driver's memory, a buffer object each (positions, normals, texture coordinates,
  // indices); 0 for a list the driver could not take, drawn from `arrays`.
  struct BufferObjects {
    std::array<GLuint, 4> names{};
    MeshArrays arrays;
    std::size_t faces = 0;  // the lists above may have gone to the driver
  };
  struct Released {};

  void FinishBuilding(std::uint64_t frame);
  void HandOver(const BufferFunctions& buffers);

  std::variant<Waiting, Building, ClientArrays, BufferObjects, Released> state_;
  std::size_t faceCount_ = 0;
  bool hasUvs_ = false;
  std::array<GLuint, 4> retired_{};  // the buffer objects of the model before, until a draw
};

}  // namespace kordava
