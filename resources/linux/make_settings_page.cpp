// Writes XScreenSaver's settings page for kordava, made from the settings table, to the file its
// one argument names.
#include <cstdio>
#include <fstream>

#include "settings/SettingsPage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_settings_page OUTPUT.xml\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << kordava::SettingsPageXml();
  out.close();
  return out ? 0 : 1;
}
