// The settings file of the Linux program on Wayland (kordava.conf): one "flag = value" line a
// setting, with the flags' names and values ("speed-x = 20", "mode = wire", "fps = on",
// "texture = ~/Pictures/heart.jpg"); blank lines and lines that start with '#' say nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace kordava {

// Reads a file's text into `store` as the texts the registry would hold, a later line of a
// setting winning over an earlier one. A line that names no setting or holds a bad value is
// reported in `warnings` ("kordava: FILE:LINE: ..."), and the setting keeps what it had. A path
// that starts with "~/" is taken in `home`.
void ReadConfigText(std::string_view text, std::string_view fileName, std::string_view home,
                    SettingsStore& store, std::vector<std::string>& warnings);

// The file's text with the settings `given` written in: each one's line replaced where the
// file has one (its later lines dropped), else added below its commented-out line or at the
// end; every other line kept as it was. An empty text becomes a new file that lists every setting,
// those not given commented out with their default.
std::string UpdateConfigText(std::string_view text, SettingsStore& given);

}  // namespace kordava
