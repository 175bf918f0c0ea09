// The texture viewer's window: a sizable top-level window with its own task-bar button, the
// viewport with the picture, the two scroll bars and the information picture.
#pragma once

#include <windows.h>

#include "platform/Host.h"

namespace kordava {

namespace viewer {

// Control ids of the viewer's child windows.
enum ControlId : int {
  IDC_Picture1 = 301,
  IDC_Picture2 = 302,
  IDC_HScroll1 = 303,
  IDC_VScroll1 = 304,
  IDC_Image1 = 305,
};

}  // namespace viewer

// The window class of the viewer, for finding it.
inline constexpr wchar_t kForm3ClassName[] = L"KordavaTextureViewer";

// Shows the one texture viewer: brings an open one to the front, or creates it, runs its load
// steps and shows it (or nothing, when the texture cannot be shown).
void ShowTextureViewer(HINSTANCE instance, Host& host);

}  // namespace kordava
