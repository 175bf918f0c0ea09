// The texture viewer's window: a sizable top-level window with its own task-bar button, the
// viewport with the picture, the two scroll bars and the information picture.
#pragma once

#include <windows.h>

#include "platform/Host.h"

namespace kordava {

// Shows the one texture viewer: brings an open one to the front, or creates it, runs its load
// steps and shows it (or nothing, when the texture cannot be shown).
void ShowTextureViewer(HINSTANCE instance, Host& host);

}  // namespace kordava
