// The about box's window: a fixed tool window owned by the settings dialog.
#pragma once

#include <windows.h>

#include "platform/Host.h"

namespace kordava {

namespace about {

// Control ids of the about box's child windows.
enum ControlId : int {
  IDC_Label1 = 401,
  IDC_Label2,
  IDC_Label3,
  IDC_Label4,
  IDC_Label5,
  IDC_Label6,
  IDC_Label7,
  IDC_Label8,
  IDC_Image1 = 411,
  IDC_Image2,
  IDC_Image3,
  IDC_Frame1 = 421,
};

}  // namespace about

inline constexpr wchar_t kForm4ClassName[] = L"KordavaAboutBox";

// Shows the one about box, owned by `owner`: activates an open one, or creates and shows it.
void ShowAboutBox(HINSTANCE instance, Host& host, HWND owner);

}  // namespace kordava
