// Offscreen OpenGL for the native build: EGL on Mesa's surfaceless platform with a pbuffer, the
// same OpenGL 1.1 that the Windows program draws with.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/Engine3D.h"
#include "engine/GlContext.h"

namespace kordava {
namespace {

// Gives the native build OpenGL without a window: each context draws into a pbuffer of its own,
// whose size is fixed when it is made. All contexts share one EGL display, opened and initialised
// by the first that asks; a failure is kept too, so later constructors throw as well. The
// constructor picks a configuration, makes the surface and the context, and leaves the context
// current on the calling thread. CreateWindowContext takes the same path at 640 x 480 and ignores
// its window.
EGLDisplay Display() {
  static EGLDisplay display = [] {
    EGLDisplay d =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
    return d;
  }();
  return display;
}

class EglContext final : public GlContext {
 public:
  EglContext(int width, int height) : width_(width), height_(height) {
    display_ = Display();
    // EGL starts each thread on OpenGL ES, so desktop OpenGL must be bound before
    // eglCreateContext.
    if (display_ == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
      throw EngineError("EGL is not available");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // A search that matches nothing still succeeds with a count of 0, hence the second test.
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1)
      throw EngineError("no EGL configuration for offscreen OpenGL");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) throw EngineError("no EGL pbuffer");
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
    // From here on a failure frees by hand what was already made, because the destructor does not
    // run for an object whose constructor threw.
    if (context_ == EGL_NO_CONTEXT) {
      eglDestroySurface(display_, surface_);
      throw EngineError("no EGL context");
    }
    if (!MakeCurrent()) {
      eglDestroyContext(display_, context_);
      eglDestroySurface(display_, surface_);
      throw EngineError("eglMakeCurrent failed");
    }
  }
  ~EglContext() override {
    // EGL puts off destroying a context or surface that is still current, so both are released
    // from this thread first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglDestroySurface(display_, surface_);
  }
  // There is no window that could go away under the pbuffer.
  bool Usable() const override { return true; }
  void DrawableSize(int& width, int& height) override {
    width = width_;
    height = height_;
  }
  bool MakeCurrent() override {
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
  }
  // A pbuffer has no front buffer: the picture stays in place to be read back.
  void Present() override { eglWaitClient(); }
  // EGL applies the interval to the current context's draw surface, so this context has to be
  // current.
  void SetSwapInterval(int interval) override { eglSwapInterval(display_, interval); }
  void* ProcAddress(const char* name) const override {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
  }

 private:
  int width_, height_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<GlContext> CreateOffscreenContext(int width, int height) {
  return std::make_unique<EglContext>(width, height);
}

std::unique_ptr<GlContext> CreateWindowContext(WindowHandle) {
  return CreateOffscreenContext(640, 480);
}

}  // namespace kordava
