// Where the 3D layer draws: an OpenGL context on a window (WGL on Windows, GLX on X11) or
// offscreen (EGL in the native build). The engine makes one at its first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/WindowHandle.h"

#ifndef _WIN32
struct _XDisplay;  // Xlib's Display
#endif

namespace kordava {

// One surface a frame is drawn into, whole, with the projection for its own aspect.
struct FrameSurface {
  int id = 0;
  bool primary = true;  // the one that shows the frames-per-second figure
};

class GlContext {
 public:
  virtual ~GlContext() = default;
  // False once the window is gone; the engine then draws nothing and presents nothing.
  virtual bool Usable() const = 0;
  // The size of the drawable in pixels (the window's client area).
  virtual void DrawableSize(int& width, int& height) = 0;
  // Makes the context current on this thread; false when it cannot be (its window went), and the
  // engine then draws nothing into it.
  virtual bool MakeCurrent() = 0;
  virtual void Present() = 0;
  // The surfaces the next frame goes to. A window's context has the one; a context with a
  // surface per output (Wayland) waits here until at least one of them is ready for a frame or
  // an event has come, and an empty list draws nothing this time.
  virtual std::vector<FrameSurface> BeginFrame() { return {FrameSurface{}}; }
  // Makes surface `id` (of BeginFrame's list) current, the one DrawableSize and Present act on;
  // false when it has gone since.
  virtual bool SelectSurface(int id) {
    (void)id;
    return true;
  }
  // 1 waits for the display's vertical blank on each present, where the driver offers it.
  virtual void SetSwapInterval(int interval) = 0;
  // The address of an OpenGL function beyond 1.1 for this context; nullptr where the driver has
  // none (or the platform does not say), and the caller then does without it.
  virtual void* ProcAddress(const char* name) const {
    (void)name;
    return nullptr;
  }
};

// Makes a context for `window`; throws EngineError when no OpenGL can be had.
using GlContextFactory = std::function<std::unique_ptr<GlContext>(WindowHandle window)>;

// The platform's own: a WGL context on the window (Windows), an offscreen EGL context of
// 640 x 480 pixels (native build).
std::unique_ptr<GlContext> CreateWindowContext(WindowHandle window);

#ifndef _WIN32
// An offscreen EGL context of the given size (native build: render tests and benchmarks).
std::unique_ptr<GlContext> CreateOffscreenContext(int width, int height);

// A GLX context on the X window `window`, made from that window's own visual (a window made by
// someone else, such as the screen saver daemon, takes no other). `windowExists` tells whether
// the window is still there. Frames are paced: `delayMicroseconds` from one present to the next
// when given, else by the swap interval where GLX offers swap control, else 60 a second.
// Throws EngineError when the window's visual has no OpenGL.
std::unique_ptr<GlContext> CreateGlxContext(_XDisplay* display, WindowHandle window,
                                            std::function<bool()> windowExists,
                                            std::optional<long> delayMicroseconds);
#endif

}  // namespace kordava
