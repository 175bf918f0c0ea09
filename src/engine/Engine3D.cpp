// The engine objects: the context made at the first frame, the frame's surfaces and viewports with
// their projections, and the scene's meshes (MeshGl) and textures (Textures) that they draw.
#include "engine/Engine3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/FpsText.h"
#include "engine/Gl.h"
#include "engine/MeshGeometry.h"
#include "engine/MeshGl.h"
#include "engine/SceneState.h"
#include "engine/Textures.h"
#include "engine/WarmHeap.h"
#include "engine/models/ModelFile.h"

namespace kordava {

struct MeshData {
  MeshGl gl;
  MeshLooks looks;
  int turnsSinceCleanUp = 0;
};

namespace {

constexpr float kFovDegrees = 45.0f;
constexpr double kNear = 10.0, kFar = 10000.0;

// The outside engine's codes for the fill mode and the culling; none for a code it ignores.
std::optional<FillMode> FillModeOf(std::int32_t code) {
  switch (code) {
    case 1:
      return FillMode::Points;
    case 2:
      return FillMode::WireFrame;
    case 3:
      return FillMode::Solid;
    default:
      return std::nullopt;
  }
}
std::optional<Culling> CullingOf(std::int32_t code) {
  switch (code) {
    case 1:
      return Culling::ShowBackFaces;
    case 3:
      return Culling::HideBackFaces;
    default:
      return std::nullopt;
  }
}

}  // namespace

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

  FillMode fillMode = FillMode::Solid;
  BufferFunctions buffers;
  std::vector<std::shared_ptr<Mesh3D>> meshes;
  Textures textures;

  // True when there is a context and it is current on a window that still exists.
  bool Current() { return context && context->Usable() && context->MakeCurrent(); }
  DrawSettings Settings() { return {buffers, textures, fillMode, frame}; }

  void MakeContext() {
    context = factory ? factory(window) : CreateWindowContext(window);
    if (!context->MakeCurrent()) throw EngineError("Nelze aktivovat kontext OpenGL.");
    context->SetSwapInterval(vsync ? 1 : 0);
    buffers.Fetch(*context);
    textures.FetchLimits();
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
  void DrawAreas();
  void DrawFps();
  void Release();
};

// Making a context takes a while (tens of milliseconds on a software renderer), and needs no
// picture and no mesh: the pictures are decoded and the meshes prepared on threads of their own
// meanwhile. Only a frame starts this, so loading a model to count its faces stays cheap.
void EngineState::StartFirstFrameWork() {
  textures.StartDecoding();
  for (const auto& mesh : meshes)
    if (mesh->data_->gl.FaceCount() != 0) mesh->data_->gl.StartBuilding(mesh->data_->looks);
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
  // Whatever is left in the driver goes with the context. A preparation still under way (its
  // window went before it was drawn) is waited for: no thread of the engine outlives it.
  const bool current = Current();
  if (current) textures.Delete();
  for (const auto& mesh : meshes) mesh->data_->gl.Release(current ? &buffers : nullptr);
  context.reset();
  buffers = {};
  textures.Clear();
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
  engine_.state_->textures.SetFilterLevel(std::isfinite(level) ? std::clamp(level, 0.0f, 16.0f)
                                                               : 0.0f);
}

void Scene3D::DrawScene(std::int16_t) {
  EngineState& s = *engine_.state_;
  // The window may have gone since the frame began (a stop in the event pump).
  if (!s.frameDrawable || !s.context->Usable()) return;
  s.textures.Upload();
  // While a new model's arrays are still being built, a triangle of no area (so filled, never
  // outlined) drawn in its place and state has the driver make its programs for that state
  // meanwhile (a software renderer compiles them at their first draw, for some milliseconds),
  // and the heap is made ready for the memory the driver takes to draw them.
  std::size_t firstFaces = 0;
  for (const auto& mesh : s.meshes) firstFaces += mesh->data_->gl.FacesToDrawFirst();
  WarmHeap warm(WarmHeap::BytesForFaces(firstFaces));
  for (const auto& mesh : s.meshes)
    mesh->data_->gl.DrawStandInWhileBuilding(mesh->data_->looks, s.Settings());
  warm.Hand();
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
    for (const auto& mesh : meshes) mesh->data_->gl.Draw(mesh->data_->looks, Settings());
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
  // A name registered again takes the new picture under its old id.
  if (const std::int32_t id = s.textures.ByName(name); id && s.Current()) s.textures.Delete(id);
  return s.textures.Register(path, name);
}

void Scene3D::SetFillMode(std::int32_t mode) {
  if (const auto fill = FillModeOf(mode)) engine_.state_->fillMode = *fill;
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
  return engine_.state_->textures.ByName(name);
}

Mesh3D::Mesh3D() : data_(std::make_unique<MeshData>()) {}
Mesh3D::~Mesh3D() = default;

void Mesh3D::SetReflection(std::int16_t on, std::int32_t, std::int16_t) {
  data_->looks.reflection = on != 0;
}

void Mesh3D::LoadModelFile(std::string_view path, std::int16_t, std::int16_t centre, std::int16_t,
                           std::int16_t fit, std::int16_t smooth) {
  ModelData model = ReadModelFile(path);
  loadProblem_ = std::move(model.problem);
  data_->gl.Load(std::move(model), {.centre = centre != 0, .fit = fit != 0}, smooth != 0);
}

namespace {
void Turn(MeshData& mesh, int axis, float degrees) {
  if (!std::isfinite(degrees) || degrees == 0) return;
  Matrix3& orientation = mesh.looks.orientation;
  orientation = Multiply(orientation, AxisRotation(axis, std::fmod(degrees, 360.0f)));
  if (++mesh.turnsSinceCleanUp >= 64) {
    Orthonormalize(orientation);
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
  data_->looks.scale[0] = sane(x);
  data_->looks.scale[1] = sane(y);
  data_->looks.scale[2] = sane(z);
}

void Mesh3D::SetTint(std::uint32_t color, std::int32_t) {
  data_->looks.tint = color;
}

void Mesh3D::SetFaceCulling(std::int32_t mode) {
  if (const auto culling = CullingOf(mode)) data_->looks.culling = *culling;
}

void Mesh3D::SetLocation(float x, float y, float z) {
  data_->looks.location[0] = x;
  data_->looks.location[1] = y;
  data_->looks.location[2] = z;
}

void Mesh3D::SetOrientation(float x, float y, float z) {
  data_->looks.orientation =
      Multiply(AxisRotation(1, y), Multiply(AxisRotation(0, x), AxisRotation(2, z)));
  data_->turnsSinceCleanUp = 0;
}

void Mesh3D::ApplyTexture(std::int32_t texture, float) {
  data_->looks.texture = texture;
}

std::int32_t Mesh3D::PolygonTotal() const {
  return static_cast<std::int32_t>(std::min<std::size_t>(data_->gl.FaceCount(), INT32_MAX));
}

std::array<float, 9> Mesh3D::Orientation() const {
  return data_->looks.orientation;
}

}  // namespace kordava
