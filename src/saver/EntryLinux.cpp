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

#include "platform/linux/ConfigFileLinux.h"
#include "platform/linux/HostX11.h"
#include "platform/linux/WindowX11.h"
#include "saver/EntryWayland.h"
#include "saver/Form1X11.h"
#include "saver/SaverScene.h"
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
    const std::string programFolder = LinuxProgramFolder(argv[0]);
    if (UsesWayland(options, IsSet("WAYLAND_DISPLAY"), IsSet("XSCREENSAVER_WINDOW")))
      return RunWayland(options, programFolder, KeepDriversLoaded);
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
    form.Form_Load();  // the saver's run ends the process
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kordava: %s\n", error.what());
  }
  return 1;
}
