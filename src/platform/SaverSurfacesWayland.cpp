// The saver's Wayland surfaces and their EGL context.
#include "platform/SaverSurfacesWayland.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/Engine3D.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kordava {

struct OutputSurface {
  SaverSurfacesWayland* owner = nullptr;
  int id = 0;
  WaylandOutput* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  int width = 0, height = 0;  // as configured, in the surface's own units
  int scale = 1;              // pixels per unit: the output's scale when the surface was made
  std::uint32_t serial = 0;
  bool ackPending = false;
  bool configured = false;
  bool closed = false;
  wl_callback* frame = nullptr;  // the compositor has not yet asked for the next frame
  std::chrono::steady_clock::time_point presented;
  wl_egl_window* window = nullptr;
  EGLSurface egl = EGL_NO_SURFACE;
  int pixelWidth = 0, pixelHeight = 0;
  bool intervalSet = false;
};

namespace {

// A surface whose frame callback has not come for this long is not shown (its output is off or
// hidden): the frames no longer wait for it.
constexpr auto kStalled = std::chrono::milliseconds(250);

constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

OutputSurface& Of(void* data) {
  return *static_cast<OutputSurface*>(data);
}

}  // namespace

struct SurfaceListeners {
  static void Configure(OutputSurface& s, std::uint32_t serial, int width, int height) {
    s.serial = serial;
    s.ackPending = true;
    s.configured = true;
    // A size of 0 leaves it to the client: the output's own.
    const int scale = std::max(1, s.output->scale);
    s.width = width > 0 ? width : s.output->width / scale;
    s.height = height > 0 ? height : s.output->height / scale;
  }
  static void LayerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height) {
    Configure(Of(data), serial, static_cast<int>(width), static_cast<int>(height));
  }
  static void LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).closed = true; }
  static constexpr zwlr_layer_surface_v1_listener kLayer{LayerConfigure, LayerClosed};

  // A toplevel's size comes first, its surface's serial closes the round.
  static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                wl_array*) {
    Of(data).width = width;
    Of(data).height = height;
  }
  static void ToplevelClose(void* data, xdg_toplevel*) { Of(data).owner->closeAsked_ = true; }
  static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, nullptr,
                                                   nullptr};
  static void XdgConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    OutputSurface& s = Of(data);
    Configure(s, serial, s.width, s.height);
  }
  static constexpr xdg_surface_listener kXdg{XdgConfigure};

  static void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    Of(data).frame = nullptr;
  }
  static constexpr wl_callback_listener kFrame{FrameDone};
};

SaverSurfacesWayland::SaverSurfacesWayland(ConnectionWayland& client) : client_(client) {
  if (!client_.LayerShell() && !client_.WmBase())
    throw WaylandError(
        "the Wayland compositor offers neither the layer shell nor xdg-shell to show a saver");
  client_.onOutputAdded = [this](WaylandOutput& output) {
    if (shown_) Add(output);
  };
  client_.onOutputRemoved = [this](WaylandOutput& output) { Remove(output); };
}

SaverSurfacesWayland::~SaverSurfacesWayland() {
  Close();
  client_.onOutputAdded = nullptr;
  client_.onOutputRemoved = nullptr;
  if (eglDisplay_) eglTerminate(eglDisplay_);
}

void SaverSurfacesWayland::Show() {
  shown_ = true;
  for (const auto& output : client_.Outputs()) Add(*output);
  client_.Roundtrip();
}

void SaverSurfacesWayland::Close() {
  shown_ = false;
  for (const auto& surface : surfaces_) Destroy(*surface);
  surfaces_.clear();
  wl_display_flush(client_.Display());
}

void SaverSurfacesWayland::Add(WaylandOutput& output) {
  auto s = std::make_unique<OutputSurface>();
  s->owner = this;
  s->id = nextId_++;
  s->output = &output;
  s->surface = wl_compositor_create_surface(client_.Compositor());
  // Drawn in the output's own pixels on a high-density output.
  if (output.scale > 1 &&
      wl_surface_get_version(s->surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    s->scale = output.scale;
    wl_surface_set_buffer_scale(s->surface, s->scale);
  }
  if (client_.LayerShell()) {
    s->layer =
        zwlr_layer_shell_v1_get_layer_surface(client_.LayerShell(), s->surface, output.output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "kordava");
    zwlr_layer_surface_v1_add_listener(s->layer, &SurfaceListeners::kLayer, s.get());
    zwlr_layer_surface_v1_set_anchor(s->layer, kAllEdges);
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        s->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  } else {
    s->xdg = xdg_wm_base_get_xdg_surface(client_.WmBase(), s->surface);
    xdg_surface_add_listener(s->xdg, &SurfaceListeners::kXdg, s.get());
    s->toplevel = xdg_surface_get_toplevel(s->xdg);
    xdg_toplevel_add_listener(s->toplevel, &SurfaceListeners::kToplevel, s.get());
    xdg_toplevel_set_title(s->toplevel, "Kordava");
    xdg_toplevel_set_app_id(s->toplevel, "kordava");
    xdg_toplevel_set_fullscreen(s->toplevel, output.output);
  }
  // Committed without a buffer: the compositor answers with the size to take.
  wl_surface_commit(s->surface);
  surfaces_.push_back(std::move(s));
}

void SaverSurfacesWayland::Remove(WaylandOutput& output) {
  for (auto it = surfaces_.begin(); it != surfaces_.end(); ++it)
    if ((*it)->output == &output) {
      Destroy(**it);
      surfaces_.erase(it);
      return;
    }
}

// EGL's surface goes before the window it draws on, which goes before the wl_surface.
void SaverSurfacesWayland::Destroy(OutputSurface& s) {
  if (s.egl != EGL_NO_SURFACE) {
    if (eglGetCurrentSurface(EGL_DRAW) == s.egl)
      eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(eglDisplay_, s.egl);
    s.egl = EGL_NO_SURFACE;
  }
  if (s.window) wl_egl_window_destroy(s.window);
  s.window = nullptr;
  if (s.frame) wl_callback_destroy(s.frame);
  s.frame = nullptr;
  if (s.layer) zwlr_layer_surface_v1_destroy(s.layer);
  if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
  if (s.xdg) xdg_surface_destroy(s.xdg);
  if (s.surface) wl_surface_destroy(s.surface);
  s.layer = nullptr, s.toplevel = nullptr, s.xdg = nullptr, s.surface = nullptr;
}

std::vector<OutputSurface*> SaverSurfacesWayland::Prepare() {
  std::erase_if(surfaces_, [this](const std::unique_ptr<OutputSurface>& s) {
    if (s->closed) Destroy(*s);
    return s->closed;
  });
  std::vector<OutputSurface*> ready;
  for (const auto& surface : surfaces_) {
    OutputSurface& s = *surface;
    if (!s.configured || s.width <= 0 || s.height <= 0) continue;
    if (s.ackPending) {
      if (s.layer) zwlr_layer_surface_v1_ack_configure(s.layer, s.serial);
      if (s.xdg) xdg_surface_ack_configure(s.xdg, s.serial);
      s.ackPending = false;
    }
    const int width = s.width * s.scale, height = s.height * s.scale;
    if (!s.window) {
      s.window = wl_egl_window_create(s.surface, width, height);
      if (!s.window) continue;
      s.egl = eglCreatePlatformWindowSurface(eglDisplay_, eglConfig_, s.window, nullptr);
      if (s.egl == EGL_NO_SURFACE) {
        wl_egl_window_destroy(s.window);
        s.window = nullptr;
        continue;
      }
    } else if (width != s.pixelWidth || height != s.pixelHeight) {
      wl_egl_window_resize(s.window, width, height, 0, 0);
    }
    if (width != s.pixelWidth || height != s.pixelHeight) {
      // Opaque: the compositor need draw nothing behind it.
      wl_region* region = wl_compositor_create_region(client_.Compositor());
      wl_region_add(region, 0, 0, s.width, s.height);
      wl_surface_set_opaque_region(s.surface, region);
      wl_region_destroy(region);
      s.pixelWidth = width, s.pixelHeight = height;
    }
    if (!s.frame) ready.push_back(&s);
  }
  return ready;
}

OutputSurface* SaverSurfacesWayland::Find(int id) {
  for (const auto& surface : surfaces_)
    if (surface->id == id && !surface->closed && surface->egl != EGL_NO_SURFACE)
      return surface.get();
  return nullptr;
}

// One EGL context over every surface. Frames are paced by the compositor: each surface asks for
// a frame callback as it presents and is drawn again only once that came, so a surface the
// compositor does not show costs nothing, and EGL itself never waits (swap interval 0).
class WaylandContext final : public GlContext {
 public:
  WaylandContext(SaverSurfacesWayland& surfaces, EGLContext context)
      : surfaces_(surfaces), display_(surfaces.eglDisplay_), context_(context) {}
  ~WaylandContext() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }

  bool Usable() const override { return true; }

  // The frames keep the pace of one surface, the first that the compositor shows, so that the
  // model turns as fast on many outputs as on one; every other surface ready by then is drawn
  // in the same frame.
  std::vector<FrameSurface> BeginFrame() override {
    for (;;) {
      const std::vector<OutputSurface*> ready = surfaces_.Prepare();
      const auto now = std::chrono::steady_clock::now();
      const OutputSurface* pacer = nullptr;
      for (const auto& s : surfaces_.surfaces_)
        if (s->egl != EGL_NO_SURFACE && (!s->frame || now - s->presented < kStalled)) {
          pacer = s.get();
          break;
        }
      if (!ready.empty() && (!pacer || !pacer->frame)) {
        std::vector<FrameSurface> frame;
        const OutputSurface* first = surfaces_.surfaces_.front().get();
        for (const OutputSurface* s : ready) frame.push_back({s->id, s == first});
        return frame;
      }
      if (surfaces_.client_.HasEvents() || surfaces_.closeAsked_) return {};
      int timeout = -1;
      if (pacer && pacer->frame)
        timeout = 1 + static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           pacer->presented + kStalled - now)
                                           .count());
      surfaces_.client_.Dispatch(timeout);
    }
  }

  bool SelectSurface(int id) override {
    selected_ = id;
    return MakeCurrent();
  }

  void DrawableSize(int& width, int& height) override {
    const OutputSurface* s = surfaces_.Find(selected_);
    width = s ? s->pixelWidth : 0;
    height = s ? s->pixelHeight : 0;
  }

  // Without a surface (before the first frame) the context is made current on none.
  bool MakeCurrent() override {
    OutputSurface* s = surfaces_.Find(selected_);
    if (!s) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    if (eglMakeCurrent(display_, s->egl, s->egl, context_) != EGL_TRUE) return false;
    if (!s->intervalSet) s->intervalSet = eglSwapInterval(display_, 0) == EGL_TRUE;
    return true;
  }

  void Present() override {
    OutputSurface* s = surfaces_.Find(selected_);
    if (!s || eglGetCurrentSurface(EGL_DRAW) != s->egl) return;
    s->frame = wl_surface_frame(s->surface);
    s->presented = std::chrono::steady_clock::now();
    wl_callback_add_listener(s->frame, &SurfaceListeners::kFrame, s);
    eglSwapBuffers(display_, s->egl);
  }

  // The pace is the compositor's frame callbacks, whatever is asked.
  void SetSwapInterval(int) override {}

  void* ProcAddress(const char* name) const override {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
  }

 private:
  SaverSurfacesWayland& surfaces_;
  EGLDisplay display_;
  EGLContext context_;
  int selected_ = 0;
};

std::unique_ptr<GlContext> SaverSurfacesWayland::CreateContext() {
  if (!eglDisplay_) {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, client_.Display(), nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
      throw EngineError("EGL does not work on this Wayland display");
    eglDisplay_ = display;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) throw EngineError("EGL offers no OpenGL here");
  const EGLint wanted[] = {EGL_SURFACE_TYPE,
                           EGL_WINDOW_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_DEPTH_SIZE,
                           16,
                           EGL_NONE};
  EGLint count = 0;
  eglChooseConfig(eglDisplay_, wanted, nullptr, 0, &count);
  std::vector<EGLConfig> configs(static_cast<std::size_t>(std::max(count, 0)));
  if (count <= 0 || !eglChooseConfig(eglDisplay_, wanted, configs.data(), count, &count))
    throw EngineError("EGL offers no configuration for OpenGL windows");
  // Eight bits a colour, which every compositor takes (a deeper one may not be), and no alpha:
  // a see-through model must not let the desktop through.
  const auto bits = [this](EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(eglDisplay_, config, attribute, &value);
    return value;
  };
  const auto best = std::find_if(configs.begin(), configs.end(), [&](EGLConfig config) {
    return bits(config, EGL_RED_SIZE) == 8 && bits(config, EGL_GREEN_SIZE) == 8 &&
           bits(config, EGL_BLUE_SIZE) == 8 && bits(config, EGL_ALPHA_SIZE) == 0;
  });
  eglConfig_ = best != configs.end() ? *best : configs.front();
  EGLContext context = eglCreateContext(eglDisplay_, eglConfig_, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) throw EngineError("no EGL context for OpenGL");
  return std::make_unique<WaylandContext>(*this, context);
}

}  // namespace kordava
