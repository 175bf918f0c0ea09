// The settings file on disk: where it is, reading it at start, writing it atomically.
#pragma once

#include <string>

#include "settings/Flags.h"

namespace kordava {

// $XDG_CONFIG_HOME/kordava/kordava.conf, or ~/.config/kordava/kordava.conf when that is unset
// or not an absolute path.
std::string ConfigFilePath();

// Adds the file's settings to `options` where the flags gave none (flags win). Bad lines are
// reported on stderr; a missing file is no error.
void AddConfigFileSettings(FlagOptions& options);

// `kordava --write-config [flags...]`: the file takes the settings the flags give, its other
// lines kept. The new text goes to a temporary file in the same folder (made when missing),
// which then replaces the old one, so the file is whole at every moment. Returns the exit code;
// says on stderr what went wrong, and writes nothing when a flag was bad.
int WriteConfigFile(FlagOptions& options);

}  // namespace kordava
