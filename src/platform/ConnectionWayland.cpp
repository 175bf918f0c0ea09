// The Wayland connection: the registry, the outputs, the seat and the wait.
#include "platform/ConnectionWayland.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/StopSignalsPosix.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kordava {

// Connects to the Wayland compositor, binds the globals it offers and turns its events into state
// that a caller polls. The constructor gathers the first state with two roundtrips. After that
// Dispatch waits on the socket and a signal pipe, the listeners record input in this struct and
// outputs in the connection's lists, and TakeEvents hands the input over and resets it.
// InstallWaylandSignals makes the pipe, through which a signal can end the wait; without it only
// the socket is watched. A lost connection ends the process in Lost.
struct ConnectionWayland::Input {
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_touch* touch = nullptr;
  double enteredX = 0, enteredY = 0;
  WaylandEvents events;
};

namespace {

// Read end, then write end. The bytes carry no meaning beyond waking poll in Dispatch; what
// happened is kept in flags such as `childSignal`. -1 means the pipe was not made.
int signalPipe[2] = {-1, -1};
// volatile sig_atomic_t is a type that a signal handler may portably write while the main code
// reads it.
volatile std::sig_atomic_t childSignal = 0;

void OnChildEnded(int) {
  // The handler can run between a failed call and the look at its errno, as after the flush in
  // Dispatch, so it must leave errno as it found it.
  const int saved = errno;
  childSignal = 1;
  const char byte = 1;
  // A full pipe makes this fail, which does no harm: the bytes already in it wake poll just as
  // well.
  [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  // Binding above the offered version is a protocol error, and binding above the wanted one could
  // bring events that the listeners have no handler for. Offered 9 and wanted 5 gives 5; offered 3
  // gives 3.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

void InstallWaylandSignals(bool watchChildren) {
  // The pipe is made once and kept by later calls. O_NONBLOCK keeps a handler from hanging on a
  // full pipe and lets the emptying loop in Dispatch end; O_CLOEXEC keeps the pipe out of programs
  // that are started.
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw WaylandError(std::string("no pipe for the signals: ") + std::strerror(errno));
  InstallStopSignals();
  WakeOnStopSignal(signalPipe[1]);
  if (!watchChildren) return;
  struct sigaction action {};
  action.sa_handler = OnChildEnded;
  sigemptyset(&action.sa_mask);
  // SA_NOCLDSTOP leaves out children that are merely stopped or continued, so the flag means that
  // one ended.
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
}

// The listeners: each decodes an event into the client's state and nothing more.
struct WaylandListeners {
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto& c = *static_cast<ConnectionWayland*>(data);
    const std::string_view is(interface);
    if (is == wl_compositor_interface.name) {
      c.compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is == xdg_wm_base_interface.name) {
      c.wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
      xdg_wm_base_add_listener(c.wmBase_, &kWmBase, &c);
    } else if (is == zwlr_layer_shell_v1_interface.name) {
      c.layerShell_ =
          Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (is == wl_seat_interface.name && !c.seat_) {
      // Only the first seat is bound; the devices of further seats are not listened to.
      c.seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
      wl_seat_add_listener(c.seat_, &kSeat, &c);
    } else if (is == ext_idle_notifier_v1_interface.name) {
      c.idleNotifier_ =
          Bind<ext_idle_notifier_v1>(registry, name, &ext_idle_notifier_v1_interface, version, 1);
    } else if (is == org_kde_kwin_idle_interface.name) {
      c.kdeIdle_ =
          Bind<org_kde_kwin_idle>(registry, name, &org_kde_kwin_idle_interface, version, 1);
    } else if (is == wl_output_interface.name) {
      // Each output is a global of its own, so this branch can run several times, also long after
      // the start when a monitor is plugged in.
      c.AddOutput(name, version);
    }
  }
  static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& c = *static_cast<ConnectionWayland*>(data);
    // The event gives a number but not the kind of global, so both lists are searched; the number
    // of anything other than an output matches nothing. An output still in `announced_` was never
    // reported as added, so its removal is not reported either.
    const auto drop = [&](std::vector<std::unique_ptr<WaylandOutput>>& list, bool tell) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->name != name) continue;
        // The callback comes before the proxy and the object are destroyed, so it can still use
        // both.
        if (tell && c.onOutputRemoved) c.onOutputRemoved(**it);
        // The release request exists from version 3 of wl_output; for an older one only the
        // client's proxy can be destroyed.
        if (wl_output_get_version((*it)->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
          wl_output_release((*it)->output);
        else
          wl_output_destroy((*it)->output);
        list.erase(it);
        return;
      }
    };
    drop(c.outputs_, true);
    drop(c.announced_, false);
  }
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    // The pong must carry the ping's serial; a compositor may treat a client that does not answer
    // as hung.
    xdg_wm_base_pong(base, serial);
  }
  static constexpr xdg_wm_base_listener kWmBase{Ping};

  // `data` is the WaylandOutput that AddOutput registered. It is held by unique_ptr, so its
  // address stays the same when it moves from `announced_` to `outputs_`, and later events still
  // reach it.
  static WaylandOutput* Announced(void* data) { return static_cast<WaylandOutput*>(data); }
  static void Geometry(void*, wl_output*, int, int, int, int, int, const char*, const char*, int) {}
  static void Mode(void* data, wl_output*, std::uint32_t flags, int width, int height, int) {
    // A compositor may list modes that are not in use; their sizes must not overwrite the current
    // one.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Announced(data)->width = width;
    Announced(data)->height = height;
  }
  static void Scale(void* data, wl_output*, int factor) { Announced(data)->scale = factor; }
  // The facts are complete: the output joins the list (and is told about once).
  static void Done(void* data, wl_output*) {
    // Later rounds of facts end here too. The output is then no longer in `announced_`, so the
    // loop finds nothing and no second report is made, though Mode and Scale have already updated
    // it.
    ConnectionWayland& c = *Announced(data)->client;
    for (auto it = c.announced_.begin(); it != c.announced_.end(); ++it) {
      if (it->get() != data) continue;
      c.outputs_.push_back(std::move(*it));
      c.announced_.erase(it);
      // Called last, when both lists are in order again and the output is at its final place.
      if (c.onOutputAdded) c.onOutputAdded(*c.outputs_.back());
      return;
    }
  }
  // The two null entries are for events of version 4; AddOutput binds at most version 3, so they
  // are not sent.
  static constexpr wl_output_listener kOutput{Geometry, Mode, Done, Scale, nullptr, nullptr};

  // A class of devices that comes gets its object; one that goes loses it (the old object
  // would hear nothing when the class comes back).
  template <typename Device, typename Listener>
  static void Follow(bool present, Device*& device, wl_seat* seat, Device* (*get)(wl_seat*),
                     void (*release)(Device*), void (*destroy)(Device*), const Listener& listener,
                     void* data) {
    // The seat sends its full set of capabilities each time, so the change is found by comparing
    // it with the device held. A device that is still present keeps its object.
    if (present && !device) {
      device = get(seat);
      // This is what the typed add_listener functions do inside; the generic call lets one
      // template serve keyboard, pointer and touch.
      wl_proxy_add_listener(reinterpret_cast<wl_proxy*>(device),
                            reinterpret_cast<void (**)()>(const_cast<Listener*>(&listener)), data);
    } else if (!present && device) {
      // The keyboard's constant serves all three devices, since their release requests all came
      // with version 3.
      wl_seat_get_version(seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION ? release(device)
                                                                     : destroy(device);
      device = nullptr;
    }
  }
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    // The devices' listeners get the Input as their data, while the seat's own listener gets the
    // connection.
    auto& in = *static_cast<ConnectionWayland*>(data)->input_;
    Follow(caps & WL_SEAT_CAPABILITY_KEYBOARD, in.keyboard, seat, wl_seat_get_keyboard,
           wl_keyboard_release, wl_keyboard_destroy, kKeyboard, &in);
    Follow(caps & WL_SEAT_CAPABILITY_POINTER, in.pointer, seat, wl_seat_get_pointer,
           wl_pointer_release, wl_pointer_destroy, kPointer, &in);
    Follow(caps & WL_SEAT_CAPABILITY_TOUCH, in.touch, seat, wl_seat_get_touch, wl_touch_release,
           wl_touch_destroy, kTouch, &in);
  }
  static void SeatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener kSeat{Capabilities, SeatName};

  static ConnectionWayland::Input& In(void* data) {
    return *static_cast<ConnectionWayland::Input*>(data);
  }
  // The keymap comes as a file the client must close; the saver needs no keymap: every key
  // ends it.
  static void Keymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); }
  static void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                  std::uint32_t state) {
    // Only a press counts, so letting go of a key that was already down at the start does not end
    // the saver.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) In(data).events.input = true;
  }
  static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t) {}
  static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
  static constexpr wl_keyboard_listener kKeyboard{Keymap, KeyboardEnter, KeyboardLeave,
                                                  Key,    Modifiers,     RepeatInfo};

  // The cursor is hidden over every surface of ours; where the pointer entered is where its
  // moves count from.
  static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*,
                           wl_fixed_t x, wl_fixed_t y) {
    // The serial must be that of this enter event, or the compositor ignores the request; a null
    // surface means no cursor image.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    In(data).enteredX = wl_fixed_to_double(x);
    In(data).enteredY = wl_fixed_to_double(y);
  }
  static void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
  static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& in = In(data);
    // The distance is taken from the entry point and not from the last event, so slow drift adds
    // up. Entered at (100, 100), a pointer at (103, 104) is 5 away. Once past the slack, each
    // motion event out there adds one to `moves`.
    if (std::hypot(wl_fixed_to_double(x) - in.enteredX, wl_fixed_to_double(y) - in.enteredY) >
        kPointerSlack)
      ++in.events.moves;
  }
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) In(data).events.input = true;
  }
  static void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  // The seat is bound at version 5 at most, and the null entry belongs to an event of version 8.
  static constexpr wl_pointer_listener kPointer{PointerEnter, PointerLeave, Motion,     Button,
                                                Axis,         Frame,        AxisSource, AxisStop,
                                                AxisDiscrete, nullptr};

  static void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*,
                        std::int32_t, wl_fixed_t, wl_fixed_t) {
    In(data).events.input = true;
  }
  static void TouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
  static void TouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchFrame(void*, wl_touch*) {}
  static void TouchCancel(void*, wl_touch*) {}
  static void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}
  static constexpr wl_touch_listener kTouch{TouchDown,   TouchUp,    TouchMotion,     TouchFrame,
                                            TouchCancel, TouchShape, TouchOrientation};
};

ConnectionWayland::ConnectionWayland() : input_(std::make_unique<Input>()) {
  // A null name makes libwayland take the display from the environment, with wayland-0 as its
  // default; the message below names the same one.
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    throw WaylandError(std::string("cannot connect to the Wayland compositor \"") +
                       (name ? name : "wayland-0") + "\"");
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &WaylandListeners::kRegistry, this);
  // The first roundtrip runs Global, which binds objects; their own events can only follow those
  // requests, hence the second. No caller can have set `onOutputAdded` yet, so the outputs present
  // at the start have to be read from `outputs_`.
  Roundtrip();  // the globals
  Roundtrip();  // the outputs' facts and the seat's capabilities
  if (!compositor_) throw WaylandError("the Wayland compositor offers no wl_compositor");
}

ConnectionWayland::~ConnectionWayland() {
  if (!display_) return;
  // Everything bound goes before the registry and the display, since a proxy must not be used
  // after its display is disconnected. `onOutputRemoved` is not called for these outputs.
  for (auto* list : {&outputs_, &announced_})
    for (auto& output : *list) wl_output_destroy(output->output);
  if (input_->keyboard) wl_keyboard_destroy(input_->keyboard);
  if (input_->pointer) wl_pointer_destroy(input_->pointer);
  if (input_->touch) wl_touch_destroy(input_->touch);
  if (seat_) wl_seat_destroy(seat_);
  // The layer shell's destroy request came with version 3; before, the proxy just goes.
  if (layerShell_ && zwlr_layer_shell_v1_get_version(layerShell_) >= 3)
    zwlr_layer_shell_v1_destroy(layerShell_);
  else if (layerShell_)
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (idleNotifier_) ext_idle_notifier_v1_destroy(idleNotifier_);
  if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
  if (compositor_) wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
  // Sends the destroy requests still in the buffer, because disconnecting does not flush them.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void ConnectionWayland::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<WaylandOutput>();
  output->name = name;
  output->client = this;
  // Version 2 brings the scale and the event that closes each round of facts.
  output->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 3);
  wl_output_add_listener(output->output, &WaylandListeners::kOutput, output.get());
  // Version 1 has no Done event, so such an output would stay in `announced_` forever. It joins
  // the list at once, and its mode event fills in the size afterwards.
  if (version < 2) {
    outputs_.push_back(std::move(output));
    if (onOutputAdded) onOutputAdded(*outputs_.back());
    return;
  }
  announced_.push_back(std::move(output));
}

void ConnectionWayland::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) Lost();
}

void ConnectionWayland::Dispatch(int timeoutMs) {
  // Events already queued (EGL reads the socket too) are handled first, and then there is no
  // waiting: a frame callback among them makes a surface ready now.
  const auto dispatchQueued = [this] {
    const int handled = wl_display_dispatch_pending(display_);
    if (handled < 0) Lost();
    return handled > 0;
  };
  // prepare_read refuses while events are queued, so they are dispatched until it succeeds. From
  // then on a read is announced, and each path must end it with read_events or cancel_read.
  bool handled = dispatchQueued();
  while (wl_display_prepare_read(display_) != 0) handled = dispatchQueued() || handled;
  // Events not yet taken also forbid waiting, so a caller that leaves them untaken gets a Dispatch
  // that returns without sleeping.
  if (handled || HasEvents()) timeoutMs = 0;
  // What does not fit the socket now goes once it takes more.
  const bool unsent = wl_display_flush(display_) < 0;
  if (unsent && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    Lost();
  }
  // A signal that came after the check above has left its byte in the pipe, so poll returns at
  // once instead of sleeping through it. POLLOUT is asked for only with data unsent, or poll would
  // return at once nearly every time.
  pollfd fds[2] = {
      {wl_display_get_fd(display_), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0},
      {signalPipe[0], POLLIN, 0}};
  // Without a pipe only the first entry is watched.
  const int ready = poll(fds, signalPipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
    if (wl_display_read_events(display_) < 0) Lost();
  } else {
    // Reached on a timeout, on an interrupted poll, and when only the pipe or POLLOUT was ready:
    // the announced read has to be withdrawn.
    wl_display_cancel_read(display_);
  }
  if (ready > 0 && (fds[0].revents & POLLOUT) && wl_display_flush(display_) < 0 && errno != EAGAIN)
    Lost();
  if (ready > 0 && signalPipe[0] >= 0 && (fds[1].revents & POLLIN)) {
    char bytes[16];
    // Empties the pipe, or the next poll would wake for the same signal again; the read fails once
    // nothing is left.
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
  }
  // read_events only queues what it read; the listeners run here.
  dispatchQueued();
}

// `moves` therefore counts the motions since the previous call. `childEnded` says that at least
// one child ended, not how many, as several signals can merge into one flag.
WaylandEvents ConnectionWayland::TakeEvents() {
  WaylandEvents events = input_->events;
  input_->events = {};
  events.stop = StopSignalled();
  events.childEnded = childSignal != 0;
  childSignal = 0;
  return events;
}

bool ConnectionWayland::HasEvents() const {
  const WaylandEvents& e = input_->events;
  return e.input || e.moves > 0 || StopSignalled() || childSignal;
}

// Nothing more can be said to the compositor or heard from it, and nothing of ours is left on
// screen: the saver ends here, without unwinding through the drawing that used the connection.
void ConnectionWayland::Lost() {
  // An errno value, or 0 when none was recorded; EPIPE, for example, adds its text in brackets to
  // the message.
  const int error = wl_display_get_error(display_);
  const std::string text = "kordava: the connection to the Wayland compositor was lost" +
                           (error ? std::string(" (") + std::strerror(error) + ")" : "") + "\n";
  // Written straight to the descriptor, because _Exit does not promise to flush stdio buffers; it
  // also skips destructors and atexit handlers.
  [[maybe_unused]] const auto written = write(STDERR_FILENO, text.data(), text.size());
  std::_Exit(1);
}

}  // namespace kordava
