// The Linux program's command line: one flag per setting, made from the settings table, the
// flags every XScreenSaver hack accepts, and the program's own (--delay, --help).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace kordava {

struct FlagOptions {
  // The settings the flags gave, as the texts the registry would hold under their keys; a
  // setting without a valid flag is absent, so a read gives its default.
  MemoryStore settings;
  std::optional<unsigned long> windowId;  // --window-id ID (decimal or 0x hex)
  bool ownWindow = false;                 // --window
  bool root = false;                      // --root
  std::optional<long> delayMicroseconds;  // --delay: the time from one frame to the next
  bool wayland = false;                   // --wayland
  std::optional<unsigned> idleSeconds;    // --idle SECONDS: wait for the seat to be idle
  bool writeConfig = false;               // --write-config: the settings file takes the flags
  bool help = false;
  // The arguments without --idle and its value: the saver's, when the idle waiter starts it.
  std::vector<std::string> saverArguments;
  // One line for stderr for each flag that was not understood or held a bad value.
  std::vector<std::string> warnings;
};

// An on/off setting takes its flag alone (and --no-flag); a bar's flag takes a whole number from
// BarLow to BarHigh; the others take a word or a path.
inline bool IsOnOff(const SettingInfo& info) {
  return info.type == SettingType::Truth || info.type == SettingType::ExactlyOne;
}
inline bool IsBar(const SettingInfo& info) {
  return info.barLeft != info.barRight;
}
inline std::int16_t BarLow(const SettingInfo& info) {
  return std::min(info.barLeft, info.barRight);
}
inline std::int16_t BarHigh(const SettingInfo& info) {
  return std::max(info.barLeft, info.barRight);
}

// A setting's flag by its name (without dashes); nullptr for none.
const SettingInfo* SettingNamed(std::string_view flag);

// A value written for a setting's flag: the text the registry would hold for it, or nothing and
// what the setting wants instead ("a whole number from 0 to 100").
struct SettingValue {
  std::optional<std::string> stored;
  std::string wanted;
};
// Bars take whole numbers in their range, the mode its name or number, paths any text but the
// empty one; an on/off setting takes on/off, yes/no, true/false or 1/0.
SettingValue ConvertSettingValue(const SettingInfo& info, std::string_view text);
// The other way: the value to write for a stored text ("on", "wire", "150").
std::string SettingValueText(const SettingInfo& info, std::string_view stored);

// Reads the arguments after the program's name. "--x" and "-x" are the same flag, and a value
// may follow as the next argument or after "=". A bad value is warned about and the setting
// keeps its default; an unknown flag is warned about and skipped.
FlagOptions ParseFlags(const std::vector<std::string>& arguments);

// Whether the program draws on Wayland rather than X11: when asked (--wayland, --idle), or when
// a Wayland display is there and nothing names an X window (no --window, --window-id, --root,
// no XSCREENSAVER_WINDOW from the daemon).
bool UsesWayland(const FlagOptions& options, bool waylandDisplaySet, bool saverWindowSet);

// The text of --help: every flag with its values and its default.
std::string FlagsHelp();

// The render mode's names on the command line, for the stored "1", "2" and "3".
inline constexpr std::string_view kModeNames[] = {"points", "wire", "solid"};
// The same modes as XScreenSaver's settings page names them.
inline constexpr std::string_view kModeLabels[] = {"Bodový model", "Drátový model", "Pevný model"};

}  // namespace kordava
