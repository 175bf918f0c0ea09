// The saver window's class, for finding it; the window has no controls.
#pragma once

namespace kordava::form1 {

inline constexpr wchar_t kClassName[] = L"KordavaSaverWindow";

}  // namespace kordava::form1
