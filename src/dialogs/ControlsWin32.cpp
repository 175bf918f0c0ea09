// Win32 glue for the portable controls.
#include "dialogs/ControlsWin32.h"

namespace kordava {

bool ApplyScroll(ScrollBar& bar, WPARAM wParam) {
  // The 16-bit thumb position carries every track: a range of 16-bit values spans at most 65535.
  const std::int16_t thumb = bar.ValueAtTrack(HIWORD(wParam));
  switch (LOWORD(wParam)) {
    case SB_LINELEFT:
      bar.SetValue(bar.Stepped(-bar.smallChange));
      return true;
    case SB_LINERIGHT:
      bar.SetValue(bar.Stepped(bar.smallChange));
      return true;
    case SB_PAGELEFT:
      bar.SetValue(bar.Stepped(-bar.largeChange));
      return true;
    case SB_PAGERIGHT:
      bar.SetValue(bar.Stepped(bar.largeChange));
      return true;
    case SB_LEFT:
      bar.SetValue(bar.ValueAtTrack(0));
      return true;
    case SB_RIGHT:
      bar.SetValue(bar.ValueAtTrack(bar.TrackLength()));
      return true;
    case SB_THUMBTRACK:
      bar.Drag(thumb);
      return true;
    case SB_THUMBPOSITION:
      bar.EndDrag(thumb);
      return true;
  }
  return false;
}

}  // namespace kordava
