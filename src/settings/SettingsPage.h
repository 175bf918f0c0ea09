// XScreenSaver's settings page for kordava (kordava.xml), made from the settings table so that
// every control sends a flag the program takes, with the program's own range and default.
#pragma once

#include <string>

namespace kordava {

// The whole XML file, UTF-8.
std::string SettingsPageXml();

}  // namespace kordava
