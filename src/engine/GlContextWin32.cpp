// OpenGL on the saver's window through WGL: the window's own device context (its class has
// CS_OWNDC), a double-buffered pixel format with a depth buffer, and swap control when offered.
#include <windows.h>

#include <cstdint>

#include "engine/Engine3D.h"
#include "engine/GlContext.h"

namespace kordava {
namespace {

using SwapIntervalProc = BOOL(WINAPI*)(int);

// Binds an OpenGL context to one window for the object's whole life. The constructor runs in a
// fixed order: device context, pixel format, rendering context, made current, then the swap
// function's lookup. A throwing constructor never reaches the destructor, so each failing step
// releases by hand what the earlier ones took.
class WglContext final : public GlContext {
 public:
  explicit WglContext(HWND window) : window_(window) {
    if (!IsWindow(window_)) throw EngineError("Okno pro kreslení neexistuje.");
    dc_ = GetDC(window_);
    if (!dc_) throw EngineError("Nelze získat kontext zařízení okna.");
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc_, &pfd);
    // Must come before wglCreateContext, which needs a device context whose pixel format is set.
    if (format == 0 || !SetPixelFormat(dc_, format, &pfd)) {
      ReleaseDC(window_, dc_);
      throw EngineError("Okno nepodporuje OpenGL (formát pixelů).");
    }
    context_ = wglCreateContext(dc_);
    if (!context_) {
      ReleaseDC(window_, dc_);
      throw EngineError("Nelze vytvořit kontext OpenGL.");
    }
    if (!wglMakeCurrent(dc_, context_)) {
      wglDeleteContext(context_);
      ReleaseDC(window_, dc_);
      throw EngineError("Nelze aktivovat kontext OpenGL.");
    }
    // Looked up only now, since wglGetProcAddress needs a current context; stays null where the
    // driver lacks the extension.
    swapInterval_ = reinterpret_cast<SwapIntervalProc>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  }
  ~WglContext() override {
    // Unbinds the calling thread's context before deleting it.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
    // A destroyed window has taken its own device context with it.
    if (IsWindow(window_)) ReleaseDC(window_, dc_);
  }
  bool Usable() const override { return IsWindow(window_) != FALSE; }
  void DrawableSize(int& width, int& height) override {
    // Zeroed, so a failed query gives 0 by 0.
    RECT client{};
    GetClientRect(window_, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
  }
  bool MakeCurrent() override { return wglMakeCurrent(dc_, context_) != FALSE; }
  void Present() override { SwapBuffers(dc_); }
  void SetSwapInterval(int interval) override {
    // Without the extension the request is silently dropped.
    if (swapInterval_) swapInterval_(interval);
  }
  void* ProcAddress(const char* name) const override {
    // Some drivers answer a function they lack with a small number instead of null.
    const auto address =
        reinterpret_cast<std::intptr_t>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    // Turns -1 to 3 into null: an answer of 2 becomes null, while a real address passes unchanged.
    return address >= -1 && address <= 3 ? nullptr : reinterpret_cast<void*>(address);
  }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
  SwapIntervalProc swapInterval_ = nullptr;
};

}  // namespace

// Throws EngineError when any step fails, so the result is never null.
std::unique_ptr<GlContext> CreateWindowContext(WindowHandle window) {
  return std::make_unique<WglContext>(reinterpret_cast<HWND>(window));
}

}  // namespace kordava
