// The saver's surfaces on Wayland: one per output, on the layer shell's overlay layer (or, where
// the compositor has no layer shell, a fullscreen xdg_toplevel), each with its own EGL window
// surface; and the OpenGL context that draws into all of them, paced by the compositor's frame
// callbacks.
#pragma once

#include <memory>
#include <vector>

#include "engine/GlContext.h"
#include "platform/ConnectionWayland.h"

namespace kordava {

struct OutputSurface;

class SaverSurfacesWayland {
 public:
  // Throws WaylandError when the compositor offers neither shell.
  explicit SaverSurfacesWayland(ConnectionWayland& client);
  ~SaverSurfacesWayland();
  SaverSurfacesWayland(const SaverSurfacesWayland&) = delete;
  SaverSurfacesWayland& operator=(const SaverSurfacesWayland&) = delete;

  // Covers every output, now and as outputs come, and waits for the compositor's first word on
  // each surface. Nothing shows on a surface before its first frame is drawn.
  void Show();
  // Takes every surface off the screen; the saver draws nowhere from then on.
  void Close();
  // Set when the compositor asks a fullscreen window to close.
  bool CloseAsked() const { return closeAsked_; }

  // The context of the frames: one EGL context for every surface. Throws EngineError when EGL
  // offers no OpenGL here.
  std::unique_ptr<GlContext> CreateContext();

 private:
  friend struct SurfaceListeners;
  friend class WaylandContext;

  void Add(WaylandOutput& output);
  void Remove(WaylandOutput& output);
  void Destroy(OutputSurface& surface);
  // Acknowledges what the compositor configured, drops what it closed, and sizes each EGL
  // window; then the surfaces ready for a frame.
  std::vector<OutputSurface*> Prepare();
  OutputSurface* Find(int id);

  ConnectionWayland& client_;
  std::vector<std::unique_ptr<OutputSurface>> surfaces_;
  void* eglDisplay_ = nullptr;
  void* eglConfig_ = nullptr;
  bool shown_ = false;
  bool closeAsked_ = false;
  int nextId_ = 1;
};

}  // namespace kordava
