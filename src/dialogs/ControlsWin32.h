// Win32 glue for the portable controls of src/dialogs/ControlState.h, shared by the dialogs' views.
#pragma once

#include <windows.h>

#include "dialogs/ControlState.h"

namespace kordava {

// Moves `bar` as the notification code and thumb position of a WM_HSCROLL / WM_VSCROLL `wParam`
// ask: arrows and track clicks step it, Home and End go to the ends, a thumb drag follows with
// Drag and ends with EndDrag. Returns false for a code that moves nothing (SB_ENDSCROLL).
bool ApplyScroll(ScrollBar& bar, WPARAM wParam);

}  // namespace kordava
