// The seat's idle timer.
#include "platform/IdleTimerWayland.h"

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace kordava {

// Turns the compositor's idle event into a flag that the owner polls. The constructor asks one of
// two protocols for a timer on the seat and registers the object itself as the listener's data; a
// later dispatch of the connection's events sets idled_, and TakeIdled reads and clears it.
// Resuming leaves the flag alone, so an idle spell that ended before the poll is still reported.
struct IdleListeners {
  static void Idled(void* data) { static_cast<IdleTimerWayland*>(data)->idled_ = true; }
  static void Resumed(void*) {}
  static constexpr ext_idle_notification_v1_listener kNotification{
      [](void* data, ext_idle_notification_v1*) { Idled(data); },
      [](void* data, ext_idle_notification_v1*) { Resumed(data); }};
  static constexpr org_kde_kwin_idle_timeout_listener kKde{
      [](void* data, org_kde_kwin_idle_timeout*) { Idled(data); },
      [](void* data, org_kde_kwin_idle_timeout*) { Resumed(data); }};
};

IdleTimerWayland::IdleTimerWayland(ConnectionWayland& client, unsigned milliseconds) {
  if (!client.IdleNotifier() && !client.KdeIdle())
    throw WaylandError(
        "the Wayland compositor tells no idle time (it has neither ext_idle_notifier_v1 nor "
        "org_kde_kwin_idle); start the saver from its idle daemon instead, e.g. swayidle -w "
        "timeout 300 'kordava --wayland'");
  if (!client.Seat()) throw WaylandError("the Wayland compositor offers no seat to watch");
  if (client.IdleNotifier()) {
    notification_ = ext_idle_notifier_v1_get_idle_notification(client.IdleNotifier(), milliseconds,
                                                               client.Seat());
    // The listener holds this as a raw pointer, so the object must stay at its address until the
    // destructor destroys the proxy.
    ext_idle_notification_v1_add_listener(notification_, &IdleListeners::kNotification, this);
  } else {
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(client.KdeIdle(), client.Seat(), milliseconds);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &IdleListeners::kKde, this);
  }
}

IdleTimerWayland::~IdleTimerWayland() {
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
}

bool IdleTimerWayland::TakeIdled() {
  // Several idle events between two calls merge into one true, since the flag keeps no count.
  const bool idled = idled_;
  idled_ = false;
  return idled;
}

}  // namespace kordava
