// The compositor's idle timer on the seat: ext_idle_notifier_v1 where it is offered, else KDE's
// org_kde_kwin_idle (which older wlroots compositors, sway 1.7 among them, have instead).
#pragma once

#include "platform/ConnectionWayland.h"

struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;

namespace kordava {

class IdleTimerWayland {
 public:
  // Throws WaylandError when the compositor has neither timer or no seat.
  IdleTimerWayland(ConnectionWayland& client, unsigned milliseconds);
  ~IdleTimerWayland();
  IdleTimerWayland(const IdleTimerWayland&) = delete;
  IdleTimerWayland& operator=(const IdleTimerWayland&) = delete;

  // True once for each time the seat became idle.
  bool TakeIdled();

 private:
  friend struct IdleListeners;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  bool idled_ = false;
};

}  // namespace kordava
