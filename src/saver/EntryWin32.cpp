// The process entry: hands control to Form1, whose load decides the course of the process.
// commctrl.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "dialogs/settings/Form2Win32.h"
#include "platform/win32/HostWin32.h"
#include "saver/Form1Win32.h"
#include "saver/SaverScene.h"

using namespace kordava;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return Guarded([&] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    HostWin32& host = TheHost();
    host.formOpener = [instance, &host](FormId form, WindowHandle) {
      switch (form) {
        case FormId::SettingsDialog: {
          static const auto counter = MakeEnginePolygonCounter();
          ShowSettingsDialog(instance, host, *counter);
          break;
        }
        case FormId::TextureViewer:
        case FormId::AboutBox:
          break;
      }
    };

    static Form1Win32 window;
    static Form1Scene form(host, window, Nastaveni);
    window.Create(instance, form);
    form.Form_Load();
    host.RunMessageLoop();
    return 0;
  });
}
