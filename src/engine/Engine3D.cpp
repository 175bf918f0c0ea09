// The engine objects and their OpenGL drawing: indexed vertex arrays, in buffer objects where
// the driver has them (OpenGL 1.5 or ARB_vertex_buffer_object), client-side in plain 1.1.
#include "engine/Engine3D.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/SystemMemory.h"
#include "engine/FpsText.h"
#include "engine/Gl.h"
#include "engine/MeshGeometry.h"
#include "engine/SceneState.h"
#include "engine/models/ModelFile.h"
#include "engine/pictures/Picture.h"

namespace kordava {
namespace {

// Where a mesh's arrays lie: the lists of its MeshArrays, or a part of them that is still built.
struct ArrayPlaces {
  const float* positions = nullptr;
  const float* normals = nullptr;
  const float* uvs = nullptr;
  const std::uint32_t* indices = nullptr;
};

ArrayPlaces PlacesOf(const MeshArrays& arrays) {
  return {arrays.positions.data(), arrays.normals.data(), arrays.uvs.data(),
          arrays.indices.empty() ? nullptr : arrays.indices.data()};
}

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

}  // namespace

struct MeshData {
  ModelData model;  // the reader's, until the first draw prepares it
  bool smooth = true;
  std::size_t faceCount = 0;
  std::future<MeshArrays> building;  // the arrays being made
  std::shared_ptr<ArraysFeed> feed;  // how far they are, while the first draw streams them
  bool streaming = false;            // the first draw takes its faces from `feed`
  ArrayPlaces streamed;              // where, meanwhile
  MeshArrays arrays;  // made by the first draw; emptied once they are in buffer objects
  bool prepared = false;
  std::uint64_t preparedInFrame = 0;
  bool handedOver = false;  // the arrays went to buffer objects (or the driver has none)
  // The arrays in the driver's memory, a buffer object each (positions, normals, texture
  // coordinates, indices); 0 for one drawn from here.
  std::array<GLuint, 4> buffers{};
  std::size_t indexCount = 0;
  bool hasUvs = false;

  float location[3] = {0, 0, 0};
  Matrix3 orientation = kIdentity3;
  int turnsSinceCleanUp = 0;
  float scale[3] = {1, 1, 1};
  std::uint32_t tint = 0xFFFFFFFF;
  int culling = 3;
  bool reflection = false;
  std::int32_t texture = 0;
};

namespace {

struct Texture {
  std::string name;
  std::string path;
  bool decoded = false;  // the file is read (the picture is then known, or known to be none)
  std::future<std::optional<Picture>> decoding;  // while the context is made
  Picture picture;  // until it is handed to OpenGL; empty when the file gave nothing
  bool usable = false;
  bool seeThrough = false;  // some texel's alpha is below 255
  GLuint glName = 0;
  float appliedFilter = -1;
};

constexpr float kFovDegrees = 45.0f;
constexpr double kNear = 10.0, kFar = 10000.0;

bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length)
    if ((p == all || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  return false;
}

// Nearest-texel resampling, for an OpenGL that takes only power-of-two sides.
void ResampleTo(Picture& picture, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * picture.width / width);
      const int sy = static_cast<int>(static_cast<long long>(y) * picture.height / height);
      std::memcpy(&out[(static_cast<std::size_t>(y) * width + x) * 4],
                  &picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4], 4);
    }
  picture.width = width;
  picture.height = height;
  picture.rgba = std::move(out);
}

int PowerOfTwoAtMost(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// Hands the picture to OpenGL with its whole chain of mipmaps (made here: OpenGL 1.1 makes
// none itself).
void Upload(Texture& texture) {
  Picture& picture = texture.picture;
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ShrinkToFit(picture, std::max(64, static_cast<int>(maxSide)));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool anySize = (version && version[0] >= '2' && version[1] == '.') ||
                       HasExtension("GL_ARB_texture_non_power_of_two");
  if (!anySize)
    ResampleTo(picture, PowerOfTwoAtMost(picture.width), PowerOfTwoAtMost(picture.height));

  glGenTextures(1, &texture.glName);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  Picture level = std::move(picture);
  for (GLint index = 0;; ++index) {
    glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, level.rgba.data());
    if (level.width == 1 && level.height == 1) break;
    ShrinkToFit(level, std::max(level.width, level.height) / 2);
  }
  texture.picture = {};
}

// Decodes the picture, or takes it from its decoding, once.
void Settle(Texture& texture) {
  if (texture.decoded) return;
  std::optional<Picture> picture =
      texture.decoding.valid() ? texture.decoding.get() : LoadPictureFile(texture.path);
  texture.decoded = true;
  texture.usable = picture.has_value();
  texture.seeThrough = picture && picture->seeThrough;
  if (picture) texture.picture = std::move(*picture);
}

void ApplyFilter(Texture& texture, float level, float maxAnisotropy) {
  if (texture.appliedFilter == level) return;
  texture.appliedFilter = level;
  if (level < 1) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  if (maxAnisotropy >= 1)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    std::clamp(level, 1.0f, maxAnisotropy));
}

}  // namespace

// The buffer object functions of a context; all null where it has none.
struct BufferFunctions {
  gl::GenBuffers gen = nullptr;
  gl::DeleteBuffers remove = nullptr;
  gl::BindBuffer bind = nullptr;
  gl::BufferData data = nullptr;
  gl::BufferSubData subData = nullptr;

  bool Usable() const { return gen && remove && bind && data && subData; }

  void Fetch(const GlContext& context) {
    *this = {};
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool core = version && version[0] >= '1' && version[0] <= '9' && version[1] == '.' &&
                      (version[0] > '1' || version[2] >= '5');
    const char* suffix = core ? "" : HasExtension("GL_ARB_vertex_buffer_object") ? "ARB" : nullptr;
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
};

struct EngineState {
  WindowHandle window = 0;
  GlContextFactory factory;
  std::unique_ptr<GlContext> context;
  bool released = false;
  bool vsync = false;
  bool showFps = false;
  FpsCounter fps;
  bool frameDrawable = false;  // this frame has a context on a window that still exists
  std::uint64_t frame = 0;     // counts the drawable frames
  // The surfaces of this frame with their sizes; `width` and `height` are those of the one
  // being drawn.
  struct Target {
    FrameSurface surface;
    int width = 0, height = 0;
  };
  std::vector<Target> targets;
  int width = 0, height = 0;
  std::vector<Viewport> viewports;  // empty: the whole drawable

  float filterLevel = 0;
  int fillMode = 3;
  float maxAnisotropy = 0;  // 0 when the driver has no anisotropic filtering
  BufferFunctions buffers;
  std::vector<std::shared_ptr<Mesh3D>> meshes;
  std::vector<Texture> textures;  // id = index + 1

  Texture* TextureOf(std::int32_t id) {
    if (id < 1 || static_cast<std::size_t>(id) > textures.size()) return nullptr;
    return &textures[static_cast<std::size_t>(id) - 1];
  }

  // True when there is a context and it is current on a window that still exists.
  bool Current() { return context && context->Usable() && context->MakeCurrent(); }
  // Gives the texture's name back to the driver; the context must be current.
  static void DeleteTexture(Texture& texture) {
    if (texture.glName) glDeleteTextures(1, &texture.glName);
    texture.glName = 0;
  }

  void MakeContext() {
    context = factory ? factory(window) : CreateWindowContext(window);
    if (!context->MakeCurrent()) throw EngineError("Nelze aktivovat kontext OpenGL.");
    context->SetSwapInterval(vsync ? 1 : 0);
    buffers.Fetch(*context);
    maxAnisotropy = 0;
    if (HasExtension("GL_EXT_texture_filter_anisotropic"))
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    SetUpSceneState();
  }

  // Makes `target` the surface drawn into; false when it has gone.
  bool Enter(const Target& target) {
    if (!context->SelectSurface(target.surface.id)) return false;
    width = target.width;
    height = target.height;
    return true;
  }

  // The viewports of this frame: those set, or the whole drawable.
  std::vector<Viewport> Areas() const {
    if (!viewports.empty()) return viewports;
    return {Viewport{0, 0, width, height, true}};
  }
  Viewport PrimaryArea() const {
    const std::vector<Viewport> areas = Areas();
    const auto primary =
        std::find_if(areas.begin(), areas.end(), [](const Viewport& v) { return v.primary; });
    return primary != areas.end() ? *primary : areas.front();
  }
  // Makes `area` (client pixels from the top left) OpenGL's viewport (from the bottom left).
  void Select(const Viewport& area) const {
    glViewport(area.x, height - area.y - area.height, area.width, area.height);
  }

  void SetProjection(const Viewport& area) {
    Select(area);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double half = kNear * std::tan(kFovDegrees / 2 * std::numbers::pi / 180.0);
    const double w = std::max(area.width, 1), h = std::max(area.height, 1);
    const double x = w >= h ? half * w / h : half, y = w >= h ? half : half * h / w;
    glFrustum(-x, x, -y, y, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
  }

  void StartFirstFrameWork();
  void Prepare(MeshData& mesh);
  void FinishBuilding(MeshData& mesh);
  void HandOver(MeshData& mesh);
  void DeleteBuffers(MeshData& mesh);
  void DrawMesh(MeshData& mesh, const MeshArrays* standIn = nullptr);
  void DrawAreas();
  void DrawFps();
  void Release();
};

void EngineState::DeleteBuffers(MeshData& mesh) {
  if (buffers.Usable())
    for (GLuint& name : mesh.buffers)
      if (name) buffers.remove(1, &name);
  mesh.buffers = {};
}

namespace {
// Starts building the mesh's arrays on a thread of their own, unless they are already.
void StartBuilding(MeshData& mesh) {
  if (mesh.building.valid()) return;
  mesh.feed = std::make_shared<ArraysFeed>();
  mesh.building =
      std::async(std::launch::async,
                 [model = std::move(mesh.model), smooth = mesh.smooth, feed = mesh.feed]() mutable {
                   struct Ended {
                     ArraysFeed& feed;
                     ~Ended() { feed.End(); }
                   } ended{*feed};
                   return BuildMeshArrays(std::move(model), smooth, feed.get());
                 });
  mesh.model = {};
}
}  // namespace

// Making a context takes a while (tens of milliseconds on a software renderer), and needs no
// picture and no mesh: the pictures are decoded and the meshes prepared on threads of their own
// meanwhile. Only a frame starts this, so loading a model to count its faces stays cheap.
void EngineState::StartFirstFrameWork() {
  for (Texture& texture : textures)
    if (!texture.decoded && !texture.decoding.valid())
      texture.decoding =
          std::async(std::launch::async, [path = texture.path] { return LoadPictureFile(path); });
  for (const auto& mesh : meshes) {
    MeshData& m = *mesh->data_;
    if (!m.prepared && m.faceCount != 0) StartBuilding(m);
  }
}

// Builds the arrays of a newly loaded model. Its first frame draws them from here, slice by
// slice as they are built: a driver's buffer object costs it a fresh copy of every array (on a
// software renderer about as long as the arrays took to build), which the model's first sight
// need not wait for.
void EngineState::Prepare(MeshData& mesh) {
  DeleteBuffers(mesh);
  StartBuilding(mesh);
  mesh.prepared = true;
  mesh.preparedInFrame = frame;
  mesh.handedOver = !buffers.Usable();
  mesh.indexCount = mesh.faceCount * 3;
  mesh.streaming = mesh.feed->WaitPlaced(mesh.streamed);
  if (!mesh.streaming) FinishBuilding(mesh);  // a build that failed fails here
}

// Takes the arrays once they are all built.
void EngineState::FinishBuilding(MeshData& mesh) {
  mesh.streaming = false;
  mesh.feed.reset();
  mesh.indexCount = 0;  // nothing to draw where the build failed
  mesh.arrays = mesh.building.get();
  mesh.indexCount = mesh.arrays.FaceCount() * 3;
  ReturnFreedMemory();  // the preparation's own lists, before the driver takes its copies
}

// From the frame after the first on, where the driver has buffer objects, the arrays go over
// once, array by array, each freed here as soon as the driver holds it (so the model is never
// held twice whole). An array the driver cannot take is drawn from here.
void EngineState::HandOver(MeshData& mesh) {
  mesh.handedOver = true;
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
  MeshArrays& arrays = mesh.arrays;
  upload(GL_ARRAY_BUFFER, arrays.positions, mesh.buffers[0]);
  upload(GL_ARRAY_BUFFER, arrays.normals, mesh.buffers[1]);
  upload(GL_ARRAY_BUFFER, arrays.uvs, mesh.buffers[2]);
  upload(GL_ELEMENT_ARRAY_BUFFER, arrays.indices, mesh.buffers[3]);
  ReturnFreedMemory();
}

// Draws the mesh, or with `standIn` those arrays (from here) in its place and in its state.
void EngineState::DrawMesh(MeshData& mesh, const MeshArrays* standIn) {
  const float opacity = static_cast<float>(mesh.tint >> 24) / 255.0f;
  if (mesh.faceCount == 0 || opacity <= 0 || mesh.scale[0] == 0 || mesh.scale[1] == 0 ||
      mesh.scale[2] == 0)
    return;
  if (!standIn && !mesh.prepared) Prepare(mesh);
  if (!standIn && !mesh.handedOver && frame != mesh.preparedInFrame) HandOver(mesh);
  const ArrayPlaces places = standIn          ? PlacesOf(*standIn)
                             : mesh.streaming ? mesh.streamed
                                              : PlacesOf(mesh.arrays);
  const std::array<GLuint, 4> names = standIn ? std::array<GLuint, 4>{} : mesh.buffers;
  const std::size_t indexCount = standIn ? standIn->indices.size() : mesh.indexCount;

  // The world's z runs away from the viewer; OpenGL's eye space runs towards it: the first
  // matrix mirrors z, the rest place, turn and scale the mesh.
  const Matrix3& r = mesh.orientation;
  const float* s = mesh.scale;
  const float* t = mesh.location;
  const GLfloat model[16] = {
      r[0] * s[0], r[3] * s[0], -r[6] * s[0], 0, r[1] * s[1], r[4] * s[1], -r[7] * s[1], 0,
      r[2] * s[2], r[5] * s[2], -r[8] * s[2], 0, t[0],        t[1],        -t[2],        1};
  glLoadMatrixf(model);

  const GLfloat colour[] = {static_cast<float>((mesh.tint >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((mesh.tint >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(mesh.tint & 0xFF) / 255.0f, opacity};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, mesh.culling == 1 ? GL_TRUE : GL_FALSE);
  glPolygonMode(GL_FRONT_AND_BACK, standIn         ? GL_FILL
                                   : fillMode == 1 ? GL_POINT
                                   : fillMode == 2 ? GL_LINE
                                                   : GL_FILL);

  Texture* texture = TextureOf(mesh.texture);
  const bool textured = texture && texture->usable;
  const bool mapped = textured && (mesh.reflection || mesh.hasUvs);
  if (mapped) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    ApplyFilter(*texture, filterLevel, maxAnisotropy);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (mapped && mesh.reflection) {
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
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[0], places.positions));
  glNormalPointer(GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[1], places.normals));
  const bool uvArray = mapped && !mesh.reflection;
  if (uvArray) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, at(GL_ARRAY_BUFFER, names[2], places.uvs));
  }
  const auto* indices =
      static_cast<const std::uint32_t*>(at(GL_ELEMENT_ARRAY_BUFFER, names[3], places.indices));

  // While the arrays are built, each slice of faces as soon as it is final (in the driver, the
  // faces of several calls in order are the faces of one).
  const bool streaming = !standIn && mesh.streaming;
  const bool indexed = names[3] != 0 || places.indices != nullptr;
  const auto draw = [&] {
    const std::size_t faces = indexCount / 3;
    for (std::size_t drawn = 0; drawn < faces;) {
      const std::size_t ready = streaming ? std::min(mesh.feed->WaitBeyond(drawn), faces) : faces;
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
  glEnable(GL_CULL_FACE);
  if (mesh.culling == 1 && blend) {
    // See-through with both sides: the far sides first, so the near ones blend over them.
    glCullFace(GL_FRONT);
    draw();
    glCullFace(GL_BACK);
    draw();
  } else {
    if (mesh.culling == 1) glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    draw();
  }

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
  if (streaming) FinishBuilding(mesh);
}

void EngineState::DrawFps() {
  const Viewport area = PrimaryArea();
  Select(area);
  const float scale = static_cast<float>(std::max(2, area.height / 360));
  const std::vector<float> quads = TextQuads(fps.Text(), 4 * scale, 4 * scale, scale);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, area.width, area.height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor4f(1.0f, 1.0f, 0.3f, 1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quads.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 2));
  glDisableClientState(GL_VERTEX_ARRAY);
}

void EngineState::Release() {
  if (context) {
    if (Current()) {
      for (Texture& texture : textures) DeleteTexture(texture);
      for (const auto& mesh : meshes) DeleteBuffers(*mesh->data_);
    }
    context.reset();
  }
  // Whatever was left in the driver went with the context. A preparation still under way (its
  // window went before it was drawn) is waited for: no thread of the engine outlives it.
  for (const auto& mesh : meshes) {
    mesh->data_->buffers = {};
    mesh->data_->building = {};
  }
  buffers = {};
  textures.clear();
  meshes.clear();
  released = true;
}

Engine3D::Engine3D() : state_(std::make_unique<EngineState>()) {}

Engine3D::~Engine3D() {
  if (!state_->released) state_->Release();
}

void Engine3D::ShowFps(std::int16_t on) {
  state_->showFps = on != 0;
}

std::int32_t Engine3D::AttachWindow(WindowHandle window, std::int16_t) {
  state_->window = window;
  return -1;
}

void Engine3D::ClearFrame(std::int32_t) {
  EngineState& s = *state_;
  s.frameDrawable = false;
  if (s.released) return;
  if (!s.context) {
    s.StartFirstFrameWork();
    s.MakeContext();
  } else if (!s.Current()) {
    return;  // the window is gone: the frame goes nowhere
  }
  if (!s.context->Usable()) return;
  s.targets.clear();
  for (const FrameSurface& surface : s.context->BeginFrame()) {
    if (!s.context->SelectSurface(surface.id)) continue;
    EngineState::Target& target = s.targets.emplace_back(EngineState::Target{surface});
    s.context->DrawableSize(target.width, target.height);
    s.width = target.width;
    s.height = target.height;
    s.SetProjection(Viewport{0, 0, s.width, s.height, true});
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (s.targets.empty()) return;
  s.frameDrawable = true;
  ++s.frame;
}

void Engine3D::PresentFrame() {
  EngineState& s = *state_;
  if (!s.frameDrawable) return;
  s.frameDrawable = false;
  if (!s.context->Usable()) return;
  s.fps.Frame(FpsCounter::Clock::now());
  for (const EngineState::Target& target : s.targets) {
    if (!s.Enter(target)) continue;
    if (s.showFps && target.surface.primary) s.DrawFps();
    s.context->Present();
  }
}

void Engine3D::SetEngineOption(std::int32_t option) {
  if (option != 1) return;
  state_->vsync = true;
  if (state_->context) state_->context->SetSwapInterval(1);
}

void Engine3D::ReleaseEverything() {
  if (!state_->released) state_->Release();
}

void Engine3D::SetViewports(std::vector<Viewport> viewports) {
  std::erase_if(viewports, [](const Viewport& v) { return v.width <= 0 || v.height <= 0; });
  state_->viewports = std::move(viewports);
}

void Engine3D::UseContextFactory(GlContextFactory factory) {
  state_->factory = std::move(factory);
}

GlContext* Engine3D::Context() {
  return state_->context.get();
}

Scene3D::Scene3D(Engine3D& engine) : engine_(engine) {}
Scene3D::~Scene3D() = default;

void Scene3D::SetFilterLevel(float level) {
  engine_.state_->filterLevel = std::isfinite(level) ? std::clamp(level, 0.0f, 16.0f) : 0.0f;
}

void Scene3D::DrawScene(std::int16_t) {
  EngineState& s = *engine_.state_;
  // The window may have gone since the frame began (a stop in the event pump).
  if (!s.frameDrawable || !s.context->Usable()) return;
  for (Texture& texture : s.textures) {
    Settle(texture);
    if (texture.usable && !texture.glName) Upload(texture);
  }
  // While a new model's arrays are still being built, a triangle of no area (so filled, never
  // outlined) drawn in its place and state has the driver make its programs for that state
  // meanwhile (a software renderer compiles them at their first draw, for some milliseconds).
  static const MeshArrays point{
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, -1, 0, 0, -1, 0, 0, -1}, {0, 0, 0, 0, 0, 0}, {0, 1, 2}};
  for (const auto& mesh : s.meshes) {
    MeshData& m = *mesh->data_;
    if (!m.prepared && m.building.valid() &&
        m.building.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      s.DrawMesh(m, &point);
  }
  for (const EngineState::Target& target : s.targets)
    if (s.Enter(target)) s.DrawAreas();
}

void EngineState::DrawAreas() {
  const std::vector<Viewport> areas = Areas();
  for (auto area = areas.begin(); area != areas.end(); ++area) {
    SetProjection(*area);
    // The frame began cleared whole. Viewports may overlap (mirrored monitors): one over another
    // drawn before starts again on its own black and depth.
    const auto overlaps = [&](const Viewport& v) {
      return v.x < area->x + area->width && area->x < v.x + v.width &&
             v.y < area->y + area->height && area->y < v.y + v.height;
    };
    if (std::any_of(areas.begin(), area, overlaps)) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(area->x, height - area->y - area->height, area->width, area->height);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    for (const auto& mesh : meshes) DrawMesh(*mesh->data_);
  }
}

std::shared_ptr<Mesh3D> Scene3D::NewMesh(std::string_view) {
  auto mesh = std::make_shared<Mesh3D>();
  if (!engine_.state_->released) engine_.state_->meshes.push_back(mesh);
  return mesh;
}

std::int32_t Scene3D::LoadTextureFile(std::string_view path, std::int32_t, std::int32_t,
                                      std::string_view name) {
  EngineState& s = *engine_.state_;
  Texture texture;
  texture.name = name;
  texture.path = path;  // decoded for the first frame that needs it
  // A name registered again takes the new picture under its old id.
  for (std::size_t i = 0; i < s.textures.size(); ++i)
    if (s.textures[i].name == name) {
      if (s.Current()) s.DeleteTexture(s.textures[i]);
      s.textures[i] = std::move(texture);
      return static_cast<std::int32_t>(i + 1);
    }
  s.textures.push_back(std::move(texture));
  return static_cast<std::int32_t>(s.textures.size());
}

void Scene3D::SetFillMode(std::int32_t mode) {
  if (mode >= 1 && mode <= 3) engine_.state_->fillMode = mode;
}

Globals3D::Globals3D(Engine3D& engine) : engine_(engine) {}

std::uint32_t Globals3D::MakeColor(float r, float g, float b, float a) {
  const auto byte = [](float v) {
    if (!(v > 0)) return 0u;  // NaN too
    return static_cast<std::uint32_t>(std::lround(std::min(v, 1.0f) * 255.0f));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::int32_t Globals3D::TextureByName(std::string_view name) {
  const auto& textures = engine_.state_->textures;
  for (std::size_t i = 0; i < textures.size(); ++i)
    if (textures[i].name == name) return static_cast<std::int32_t>(i + 1);
  return 0;
}

Mesh3D::Mesh3D() : data_(std::make_unique<MeshData>()) {}
Mesh3D::~Mesh3D() = default;

void Mesh3D::SetReflection(std::int16_t on, std::int32_t, std::int16_t) {
  data_->reflection = on != 0;
}

void Mesh3D::LoadModelFile(std::string_view path, std::int16_t, std::int16_t centre, std::int16_t,
                           std::int16_t fit, std::int16_t smooth) {
  ModelData model = ReadModelFile(path);
  loadProblem_ = std::move(model.problem);
  ToLeftHanded(model);
  if (centre || fit) CentreAndFit(model, fit != 0);
  data_->building = {};  // a preparation of the model before is waited for and dropped
  data_->feed.reset();
  data_->streaming = false;
  data_->faceCount = model.FaceCount();
  data_->model = std::move(model);
  data_->smooth = smooth != 0;
  data_->hasUvs =
      !data_->model.uvs.empty() && data_->model.uvs.size() == data_->model.VertexCount() * 2;
  data_->arrays = {};
  data_->prepared = false;
}

namespace {
void Turn(MeshData& mesh, int axis, float degrees) {
  if (!std::isfinite(degrees) || degrees == 0) return;
  mesh.orientation = Multiply(mesh.orientation, AxisRotation(axis, std::fmod(degrees, 360.0f)));
  if (++mesh.turnsSinceCleanUp >= 64) {
    Orthonormalize(mesh.orientation);
    mesh.turnsSinceCleanUp = 0;
  }
}
}  // namespace

void Mesh3D::TurnX(float degrees, std::int16_t) {
  Turn(*data_, 0, degrees);
}
void Mesh3D::TurnY(float degrees, std::int16_t) {
  Turn(*data_, 1, degrees);
}
void Mesh3D::TurnZ(float degrees, std::int16_t) {
  Turn(*data_, 2, degrees);
}

void Mesh3D::SetScaling(float x, float y, float z) {
  const auto sane = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  data_->scale[0] = sane(x);
  data_->scale[1] = sane(y);
  data_->scale[2] = sane(z);
}

void Mesh3D::SetTint(std::uint32_t color, std::int32_t) {
  data_->tint = color;
}

void Mesh3D::SetFaceCulling(std::int32_t mode) {
  if (mode == 1 || mode == 3) data_->culling = mode;
}

void Mesh3D::SetLocation(float x, float y, float z) {
  data_->location[0] = x;
  data_->location[1] = y;
  data_->location[2] = z;
}

void Mesh3D::SetOrientation(float x, float y, float z) {
  data_->orientation =
      Multiply(AxisRotation(1, y), Multiply(AxisRotation(0, x), AxisRotation(2, z)));
  data_->turnsSinceCleanUp = 0;
}

void Mesh3D::ApplyTexture(std::int32_t texture, float) {
  data_->texture = texture;
}

std::int32_t Mesh3D::PolygonTotal() const {
  return static_cast<std::int32_t>(std::min<std::size_t>(data_->faceCount, INT32_MAX));
}

std::array<float, 9> Mesh3D::Orientation() const {
  return data_->orientation;
}

}  // namespace kordava
