// The Linux program's entry: the flags become the settings, the X window is chosen, and Form1
// runs the saver as on Windows, its frames through GLX; on a Wayland desktop EntryWayland.cpp
// takes over.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/ConfigFileLinux.h"
#include "platform/HostX11.h"
#include "platform/WindowX11.h"
#include "saver/EntryWayland.h"
#include "saver/Form1Scene.h"
#include "saver/Form1X11.h"
#include "settings/Flags.h"

using namespace kordava;

namespace {

#ifdef __SANITIZE_ADDRESS__
// The debug build runs under the address sanitizer. Mesa's OpenGL driver keeps a few bytes of its
// one-time set-up to the end and is unloaded with the display, after which the leak report could
// not name it; so it stays loaded, and its own allocations are left out of the report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_dri.so\n";
}

// The leak check at exit follows every thread's blocks of dynamic thread-local storage, and with
// the driver's among them it reads a block that is gone and crashes (most runs that drew a frame
// and ended on their own window). Those blocks are left unfollowed, which can only make the
// report longer, never hide a leak.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

void KeepDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void KeepDriversLoaded() {}
#endif

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// The saver's window went away while something was under way (the daemon destroys the window,
// then sends SIGTERM): the end of the saver, not a fault.
struct WindowLost {};

// Runs the saver, which ends the process itself. What throws leaves through here, so the engine
// and its threads are released before the process ends.
void RunSaver(FlagOptions& options, const char* argv0) {
  const std::string programFolder = LinuxProgramFolder(argv0);
  AddDefaultPaths(options.settings, LinuxAssetFolder(programFolder));
  InstallStopSignals();
  WindowX11 window(options);
  HostX11 host(options.settings, window, programFolder);
  Form1X11 view(window);
  Form1Scene form(host, view, Nastaveni);
  view.Connect(host, form);
  form.UseContextFactory([&window, delay = options.delayMicroseconds](WindowHandle handle) {
    auto context = CreateGlxContext(
        window.Display(), handle, [&window] { return window.Exists(); }, delay);
    KeepDriversLoaded();
    return context;
  });
  try {
    form.Form_Load();
  } catch (const std::exception&) {
    if (window.Exists()) throw;
    throw WindowLost{};
  }
}

}  // namespace

int main(int argc, char** argv) {
  FlagOptions options = ParseFlags(std::vector<std::string>(argv + 1, argv + argc));
  for (const std::string& warning : options.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (options.help) {
    std::fputs(FlagsHelp().c_str(), stdout);
    return 0;
  }
  if (options.writeConfig) return WriteConfigFile(options);
  try {
    if (UsesWayland(options, IsSet("WAYLAND_DISPLAY"), IsSet("XSCREENSAVER_WINDOW")))
      return RunWayland(options, LinuxProgramFolder(argv[0]), KeepDriversLoaded);
    RunSaver(options, argv[0]);
  } catch (const WindowLost&) {
    StopSignalsHandled();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kordava: %s\n", error.what());
  }
  StopSignalsHandled();
  return 1;
}
