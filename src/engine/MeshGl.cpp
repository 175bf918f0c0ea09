// A mesh's arrays in OpenGL: vertex arrays (indexed unless every three vertices are a face), in
// buffer objects where the driver has them (OpenGL 1.5 or ARB_vertex_buffer_object), client-side in
// plain 1.1.
#include "engine/MeshGl.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/SystemMemory.h"
#include "engine/GlContext.h"
#include "engine/Textures.h"

namespace kordava {
namespace {

// Where a mesh's arrays lie: the lists of its MeshArrays, or a part of them that is still built.
struct ArrayPlaces {
  const float* positions = nullptr;
  const float* normals = nullptr;
  const float* uvs = nullptr;
  const std::uint32_t* indices = nullptr;
  bool flatShading = false;  // each face lit by its last vertex's normal
};

ArrayPlaces PlacesOf(const MeshArrays& arrays) {
  return {arrays.positions.data(), arrays.normals.data(), arrays.uvs.data(),
          arrays.indices.empty() ? nullptr : arrays.indices.data(), arrays.flatShading};
}

}  // namespace

// The arrays of a mesh as far as they are built on other threads: the first frame draws each
// slice of faces as soon as it is final, so that most of the building hides behind the draw.
class ArraysFeed final : public BuildListener {
 public:
  void Placed(const MeshArrays& arrays) override {
    const std::lock_guard lock(mutex_);
    places_ = PlacesOf(arrays);
    placed_ = true;
    changed_.notify_all();
  }
  void Ready(std::size_t faces) override {
    const std::lock_guard lock(mutex_);
    ready_ = faces;
    changed_.notify_all();
  }
  // The build returned or failed: nothing more comes.
  void End() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  // Waits for the lists' places; false when the build ended without them.
  bool WaitPlaced(ArrayPlaces& places) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return placed_ || ended_; });
    places = places_;
    return placed_;
  }
  // Waits until more than `drawn` faces are final or the build ended; how many are.
  std::size_t WaitBeyond(std::size_t drawn) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_ > drawn || ended_; });
    return ready_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  ArrayPlaces places_;
  bool placed_ = false;
  std::size_t ready_ = 0;
  bool ended_ = false;
};

void BufferFunctions::Fetch(const GlContext& context) {
  *this = {};
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool core = version && version[0] >= '1' && version[0] <= '9' && version[1] == '.' &&
                    (version[0] > '1' || version[2] >= '5');
  const char* suffix = core ? "" : HasGlExtension("GL_ARB_vertex_buffer_object") ? "ARB" : nullptr;
  if (!suffix) return;
  const auto get = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        context.ProcAddress((std::string(name) + suffix).c_str()));
  };
  get(gen, "glGenBuffers");
  get(remove, "glDeleteBuffers");
  get(bind, "glBindBuffer");
  get(data, "glBufferData");
  get(subData, "glBufferSubData");
  if (!Usable()) *this = {};
}

namespace {

// What one draw takes its faces from.
struct Source {
  ArrayPlaces places{};
  std::array<GLuint, 4> names{};  // a list's buffer object; 0 for one drawn from its place
  std::size_t faces = 0;
  ArraysFeed* feed = nullptr;  // while the arrays are built: how far
  bool standIn = false;        // filled, whatever the fill mode
};

// Gives the buffer objects `names` back to the driver.
void Delete(const BufferFunctions& buffers, std::array<GLuint, 4>& names) {
  if (buffers.Usable())
    for (GLuint& name : names)
      if (name) buffers.remove(1, &name);
  names = {};
}

bool Hidden(const MeshLooks& looks) {
  return (looks.tint >> 24) == 0 || looks.scale[0] == 0 || looks.scale[1] == 0 ||
         looks.scale[2] == 0;
}

void DrawFrom(const Source& source, const MeshLooks& looks, const DrawSettings& settings,
              bool hasUvs) {
  const float opacity = static_cast<float>(looks.tint >> 24) / 255.0f;
  const BufferFunctions& buffers = settings.buffers;

  // The world's z runs away from the viewer; OpenGL's eye space runs towards it: the first
  // matrix mirrors z, the rest place, turn and scale the mesh.
  const Matrix3& r = looks.orientation;
  const float* s = looks.scale;
  const float* t = looks.location;
  const GLfloat model[16] = {
      r[0] * s[0], r[3] * s[0], -r[6] * s[0], 0, r[1] * s[1], r[4] * s[1], -r[7] * s[1], 0,
      r[2] * s[2], r[5] * s[2], -r[8] * s[2], 0, t[0],        t[1],        -t[2],        1};
  glLoadMatrixf(model);

  const GLfloat colour[] = {static_cast<float>((looks.tint >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((looks.tint >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(looks.tint & 0xFF) / 255.0f, opacity};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  const bool bothSides = looks.culling == Culling::ShowBackFaces;
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, bothSides ? GL_TRUE : GL_FALSE);
  const FillMode fill = source.standIn ? FillMode::Solid : settings.fill;
  glPolygonMode(GL_FRONT_AND_BACK, fill == FillMode::Points      ? GL_POINT
                                   : fill == FillMode::WireFrame ? GL_LINE
                                                                 : GL_FILL);

  Texture* texture = settings.textures.Of(looks.texture);
  const bool textured = texture && texture->usable;
  const bool mapped = textured && (looks.reflection || hasUvs);
  if (mapped) {
    glEnable(GL_TEXTURE_2D);
    settings.textures.Bind(*texture);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (mapped && looks.reflection) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }

  // An array in a buffer object is bound and named by offset 0 into it; one drawn from here
  // by its address.
  const auto at = [&](GLenum target, GLuint name, const void* list) -> const void* {
    if (buffers.Usable()) buffers.bind(target, name);
    return name ? nullptr : list;
  };
  const auto& names = source.names;
  const ArrayPlaces& places = source.places;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[0], places.positions));
  glNormalPointer(GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[1], places.normals));
  const bool uvArray = mapped && !looks.reflection;
  if (uvArray) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[2], places.uvs));
  }
  const auto* indices =
      static_cast<const std::uint32_t*>(at(GL_ELEMENT_ARRAY_BUFFER, names[3], places.indices));

  // While the arrays are built, each slice of faces as soon as it is final (in the driver, the
  // faces of several calls in order are the faces of one).
  const bool indexed = names[3] != 0 || places.indices != nullptr;
  const auto draw = [&] {
    const std::size_t faces = source.faces;
    for (std::size_t drawn = 0; drawn < faces;) {
      const std::size_t ready =
          source.feed ? std::min(source.feed->WaitBeyond(drawn), faces) : faces;
      if (ready <= drawn) break;  // the build failed
      if (indexed)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((ready - drawn) * 3), GL_UNSIGNED_INT,
                       indices + drawn * 3);
      else  // flat faces: every three vertices are one
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(drawn * 3),
                     static_cast<GLsizei>((ready - drawn) * 3));
      drawn = ready;
    }
  };
  const bool blend = opacity < 1;
  if (blend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (mapped && texture->seeThrough) {
    // Opaque, the texture is cut out where its alpha is below a half: the depth test then shows
    // the nearest face whatever the order of the faces, where blending would need them sorted far
    // to near. Blended, a texel of no alpha stays out of the depth, so it hides nothing drawn
    // after it.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(blend ? GL_GREATER : GL_GEQUAL, blend ? 0.0f : 0.5f);
  }
  if (places.flatShading) glShadeModel(GL_FLAT);
  glEnable(GL_CULL_FACE);
  if (bothSides && blend) {
    // See-through with both sides: the far sides first, so the near ones blend over them.
    glCullFace(GL_FRONT);
    draw();
    glCullFace(GL_BACK);
    draw();
  } else {
    if (bothSides) glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    draw();
  }

  glShadeModel(GL_SMOOTH);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  if (buffers.Usable()) {
    buffers.bind(GL_ARRAY_BUFFER, 0);
    buffers.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

}  // namespace

MeshGl::MeshGl() = default;
MeshGl::~MeshGl() = default;

void MeshGl::Load(ModelData model, Placing placing, bool smooth) {
  if (auto* inDriver = std::get_if<BufferObjects>(&state_)) retired_ = inDriver->names;
  state_ = Released{};  // a build of the model before is waited for and dropped
  faceCount_ = model.FaceCount();
  hasUvs_ = !model.uvs.empty() && model.uvs.size() == model.VertexCount() * 2;
  // Placing needs no looks: it runs while the caller goes on (a texture is read, the stand-in
  // drawn) until the arrays' build takes the model.
  std::future<ModelData> placed =
      std::async(std::launch::async, [model = std::move(model), placing]() mutable {
        PlaceModel(model, placing);
        return std::move(model);
      });
  state_ = Waiting{std::move(placed), smooth};
}

void MeshGl::StartBuilding(const MeshLooks& looks) {
  auto* waiting = std::get_if<Waiting>(&state_);
  if (!waiting) return;
  auto feed = std::make_shared<ArraysFeed>();
  const NormalsFor use = looks.reflection ? NormalsFor::Reflection : NormalsFor::Lighting;
  std::future<MeshArrays> arrays = std::async(
      std::launch::async,
      [placed = std::move(waiting->placed), smooth = waiting->smooth, use, feed]() mutable {
        struct Ended {
          ArraysFeed& feed;
          ~Ended() { feed.End(); }
        } ended{*feed};
        return BuildMeshArrays(placed.valid() ? placed.get() : ModelData{}, smooth, feed.get(),
                               use);
      });
  state_ = Building{std::move(arrays), std::move(feed)};
}

// Takes the arrays once they are all built; a build that failed fails here.
void MeshGl::FinishBuilding(std::uint64_t frame) {
  Building building = std::move(std::get<Building>(state_));
  state_ = ClientArrays{{}, frame};  // nothing to draw where the build failed
  std::get<ClientArrays>(state_).arrays = building.arrays.get();
  ReturnFreedMemory();  // the preparation's own lists, before the driver takes its copies
}

// From the frame after the first on, where the driver has buffer objects, the arrays go over
// once, array by array, each freed here as soon as the driver holds it (so the model is never
// held twice whole). An array the driver cannot take is drawn from here.
void MeshGl::HandOver(const BufferFunctions& buffers) {
  BufferObjects inDriver;
  inDriver.arrays = std::move(std::get<ClientArrays>(state_).arrays);
  inDriver.faces = inDriver.arrays.FaceCount();
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }  // errors from before are not the upload's
  const auto upload = [&](GLenum target, auto& list, GLuint& name) {
    if (list.empty()) return;
    buffers.gen(1, &name);
    buffers.bind(target, name);
    buffers.data(target, static_cast<gl::SizeIptr>(list.size() * sizeof list[0]), list.data(),
                 GL_STATIC_DRAW);
    buffers.bind(target, 0);
    if (name && glGetError() == GL_NO_ERROR) {
      list = std::remove_reference_t<decltype(list)>();
    } else if (name) {
      buffers.remove(1, &name);
      name = 0;
    }
  };
  MeshArrays& arrays = inDriver.arrays;
  upload(GL_ARRAY_BUFFER, arrays.positions, inDriver.names[0]);
  upload(GL_ARRAY_BUFFER, arrays.normals, inDriver.names[1]);
  upload(GL_ARRAY_BUFFER, arrays.uvs, inDriver.names[2]);
  upload(GL_ELEMENT_ARRAY_BUFFER, arrays.indices, inDriver.names[3]);
  state_ = std::move(inDriver);
  ReturnFreedMemory();
}

// A newly loaded model's first draw waits only for its lists' places and then draws them slice
// by slice as they are built: a driver's buffer object costs it a fresh copy of every array (on a
// software renderer about as long as the arrays took to build), which the model's first sight
// need not wait for.
void MeshGl::Draw(const MeshLooks& looks, const DrawSettings& settings) {
  if (faceCount_ == 0 || Hidden(looks)) return;
  if (std::holds_alternative<Waiting>(state_) || std::holds_alternative<Building>(state_)) {
    Delete(settings.buffers, retired_);
    StartBuilding(looks);
    Building& building = std::get<Building>(state_);
    Source source{.faces = faceCount_, .feed = building.feed.get()};
    const bool streaming = building.feed->WaitPlaced(source.places);
    if (streaming) DrawFrom(source, looks, settings, hasUvs_);
    FinishBuilding(settings.frame);
    if (streaming) return;
  }
  if (const auto* first = std::get_if<ClientArrays>(&state_);
      first && settings.buffers.Usable() && settings.frame != first->frame)
    HandOver(settings.buffers);
  if (const auto* first = std::get_if<ClientArrays>(&state_))
    DrawFrom({PlacesOf(first->arrays), {}, first->arrays.FaceCount()}, looks, settings, hasUvs_);
  else if (const auto* inDriver = std::get_if<BufferObjects>(&state_))
    DrawFrom({PlacesOf(inDriver->arrays), inDriver->names, inDriver->faces}, looks, settings,
             hasUvs_);
}

void MeshGl::DrawStandInWhileBuilding(const MeshLooks& looks, const DrawSettings& settings) {
  const auto* building = std::get_if<Building>(&state_);
  if (!building || building->arrays.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    return;
  if (faceCount_ == 0 || Hidden(looks)) return;
  static const MeshArrays point{
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, -1, 0, 0, -1, 0, 0, -1}, {0, 0, 0, 0, 0, 0}, {0, 1, 2}};
  DrawFrom({.places = PlacesOf(point), .faces = 1, .standIn = true}, looks, settings, hasUvs_);
}

void MeshGl::Release(const BufferFunctions* buffers) {
  if (buffers) {
    Delete(*buffers, retired_);
    if (auto* inDriver = std::get_if<BufferObjects>(&state_)) Delete(*buffers, inDriver->names);
  }
  retired_ = {};
  state_ = Released{};
}

}  // namespace kordava
