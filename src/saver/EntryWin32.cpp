// The process entry: hands control to Form1, whose load decides the course of the process.
// commctrl.h needs windows.h before it.
// clang-format off
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
// clang-format on

#include "dialogs/about/Form4Win32.h"
#include "dialogs/settings/Form2Win32.h"
#include "dialogs/viewer/Form3Win32.h"
#include "platform/HostWin32.h"
#include "saver/Form1Scene.h"
#include "saver/Form1Win32.h"

using namespace kordava;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before any DLL is loaded by name (the delay-loaded opengl32.dll and comctl32.dll among
  // them): only System32, never the program's own folder, which a planted DLL could share.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return Guarded([&] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    HostWin32& host = TheHost();
    host.formOpener = [instance, &host](FormId form, WindowHandle owner) {
      switch (form) {
        case FormId::SettingsDialog: {
          static const auto counter = MakeEnginePolygonCounter();
          // Owned by the window named on the command line while it exists (the Screen Saver
          // Settings), without owner otherwise.
          HWND ownerWindow = reinterpret_cast<HWND>(owner);
          ShowSettingsDialog(instance, host, *counter,
                             IsWindow(ownerWindow) ? ownerWindow : nullptr);
          break;
        }
        case FormId::TextureViewer:
          ShowTextureViewer(instance, host);
          break;
        case FormId::AboutBox:
          ShowAboutBox(instance, host, reinterpret_cast<HWND>(owner));
          break;
      }
    };

    StartForm1(instance, host);
    host.RunMessageLoop();
    return 0;
  });
}
