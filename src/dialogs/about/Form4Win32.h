// The about box's window: a fixed tool window owned by the settings dialog.
#pragma once

#include <windows.h>

#include "platform/Host.h"

namespace kordava {

// Shows the one about box, owned by `owner`: activates an open one, or creates and shows it.
void ShowAboutBox(HINSTANCE instance, Host& host, HWND owner);

}  // namespace kordava
