// The connection to a Wayland compositor: the globals the saver binds, the outputs as they come
// and go, the seat's input decoded into plain events, and the one wait of the program (the
// compositor's socket and the stop signals together).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_touch;
struct wl_output;
struct wl_surface;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;

namespace kordava {

class WaylandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WaylandOutput {
  std::uint32_t name = 0;  // the registry's name for it
  wl_output* output = nullptr;
  int width = 0, height = 0;  // its current mode, in pixels
  int scale = 1;
  class ConnectionWayland* client = nullptr;  // the connection it belongs to
};

// What the dispatch saw since the last TakeEvents().
struct WaylandEvents {
  bool input = false;  // a key, a button or a touch
  int moves = 0;       // pointer moves beyond the slack from where the pointer entered
  bool stop = false;   // SIGTERM or SIGINT
  bool childEnded = false;
};

class ConnectionWayland {
 public:
  // Connects to $WAYLAND_DISPLAY (wayland-0 when unset) and binds the globals. Throws
  // WaylandError with a sentence for the user.
  ConnectionWayland();
  ~ConnectionWayland();
  ConnectionWayland(const ConnectionWayland&) = delete;
  ConnectionWayland& operator=(const ConnectionWayland&) = delete;

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  wl_seat* Seat() const { return seat_; }
  ext_idle_notifier_v1* IdleNotifier() const { return idleNotifier_; }
  org_kde_kwin_idle* KdeIdle() const { return kdeIdle_; }
  // In the order the compositor announced them.
  const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }

  // Called once an output's facts are known, and just before one goes.
  std::function<void(WaylandOutput&)> onOutputAdded;
  std::function<void(WaylandOutput&)> onOutputRemoved;

  // Sends what is queued, then handles what the compositor sent; waits up to `timeoutMs`
  // (negative: without limit) for something to arrive when nothing has yet. Returns early on a
  // signal. A lost compositor ends the process with a message and exit code 1.
  void Dispatch(int timeoutMs);
  // Sends the requests and waits until the compositor has handled them and answered.
  void Roundtrip();
  WaylandEvents TakeEvents();
  bool HasEvents() const;

 private:
  friend struct WaylandListeners;
  struct Input;  // the seat's devices and what their events said
  void Lost();
  void AddOutput(std::uint32_t name, std::uint32_t version);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* idleNotifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  std::vector<std::unique_ptr<WaylandOutput>> announced_;  // facts not yet complete
  std::unique_ptr<Input> input_;
};

// The stop signals (platform/StopSignalsPosix.h) and, for the idle waiter, SIGCHLD wake the
// wait through a pipe.
void InstallWaylandSignals(bool watchChildren);

// Pointer moves within this many pixels of where the pointer entered are no move: a mouse
// resting on a desk jitters.
inline constexpr double kPointerSlack = 4;

}  // namespace kordava
