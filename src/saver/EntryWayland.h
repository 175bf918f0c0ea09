// The Linux program on a Wayland desktop: the saver on every output, or a waiter that shows it
// whenever the seat has been idle a while.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/Flags.h"

namespace kordava {

// The Wayland program: the idle waiter with --idle, else the saver at once.
int RunWayland(FlagOptions& options, const std::string& programFolder,
               const std::function<void()>& contextMade);

// Runs the saver until the stop rule, a stop signal or the loss of the compositor ends the
// process; returns only on a failure, reported on stderr. `contextMade` runs once the OpenGL
// context is there.
int RunWaylandSaver(FlagOptions& options, const std::string& programFolder,
                    const std::function<void()>& contextMade);

// Waits for the seat to be idle `seconds`, runs the saver (this program with `saverArguments`)
// until the user ends it, and waits again; SIGTERM or SIGINT ends both. Returns the exit code.
int RunIdleWaiter(unsigned seconds, const std::vector<std::string>& saverArguments);

}  // namespace kordava
