// The Linux program on Wayland: Form1 runs the saver as on Windows, its frames through EGL on a
// surface per output; or the idle waiter starts it as the seat goes idle.
#include "saver/EntryWayland.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/ConfigFileLinux.h"
#include "platform/HostWayland.h"
#include "platform/IdleTimerWayland.h"
#include "saver/Form1Scene.h"
#include "saver/Form1Wayland.h"

extern char** environ;

namespace kordava {
namespace {

// This program again, with `arguments`; 0 when it cannot be started (said on stderr).
pid_t StartSaver(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("kordava")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (const int error =
          posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ)) {
    std::fprintf(stderr, "kordava: cannot start the saver: %s\n", std::strerror(error));
    return 0;
  }
  return pid;
}

bool Ended(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

int RunWayland(FlagOptions& options, const std::string& programFolder,
               const std::function<void()>& contextMade) {
  if (options.idleSeconds) {
    std::vector<std::string> arguments = options.saverArguments;
    if (!options.wayland) arguments.push_back("--wayland");
    return RunIdleWaiter(*options.idleSeconds, arguments);
  }
  AddConfigFileSettings(options);
  AddDefaultPaths(options.settings, LinuxAssetFolder(programFolder));
  return RunWaylandSaver(options, programFolder, contextMade);
}

int RunWaylandSaver(FlagOptions& options, const std::string& programFolder,
                    const std::function<void()>& contextMade) {
  InstallWaylandSignals(false);
  ConnectionWayland client;
  SaverSurfacesWayland surfaces(client);
  HostWayland host(options.settings, client, surfaces, programFolder);
  Form1Wayland view(surfaces);
  Form1Scene form(host, view, Nastaveni);
  view.Connect(host, form);
  form.UseContextFactory([&surfaces, &contextMade](WindowHandle) {
    auto context = surfaces.CreateContext();
    if (contextMade) contextMade();
    return context;
  });
  form.Form_Load();  // the saver's run ends the process
  return 1;
}

int RunIdleWaiter(unsigned seconds, const std::vector<std::string>& saverArguments) {
  InstallWaylandSignals(true);
  ConnectionWayland client;
  IdleTimerWayland timer(client, seconds * 1000);
  pid_t saver = 0;
  for (;;) {
    client.Dispatch(-1);
    const WaylandEvents events = client.TakeEvents();
    if (saver && Ended(saver)) saver = 0;
    if (events.stop) {
      if (saver) {
        kill(saver, SIGTERM);
        waitpid(saver, nullptr, 0);
      }
      return 0;
    }
    // Idle again only after input: the saver's end by the user is such input.
    if (timer.TakeIdled() && !saver) saver = StartSaver(saverArguments);
  }
}

}  // namespace kordava
