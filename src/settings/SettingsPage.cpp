// XScreenSaver's settings page, one control per setting of the table.
#include "settings/SettingsPage.h"

#include <iterator>

#include "settings/Flags.h"

namespace kordava {
namespace {

// The page's texts are our own, but a quote or an ampersand would still break the attribute.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Attribute(std::string_view name, std::string_view value) {
  std::string out(" ");
  out.append(name).append("=\"").append(Escaped(value)).append("\"");
  return out;
}

// The page's id of a setting: its flag without dashes.
std::string IdOf(const SettingInfo& info) {
  std::string id;
  for (const char c : info.flag)
    if (c != '-') id += c;
  return id;
}

std::string Flag(const SettingInfo& info, std::string_view prefix = "--") {
  return std::string(prefix).append(info.flag);
}

// The daemon passes a slider's value only when it differs from the page's default, so that
// default is the program's own.
std::string Slider(const SettingInfo& info) {
  return "  <number" + Attribute("id", IdOf(info)) + Attribute("type", "slider") +
         Attribute("arg", Flag(info) + " %") + Attribute("_label", info.pageLabel) +
         Attribute("_low-label", info.pageLow) + Attribute("_high-label", info.pageHigh) +
         Attribute("low", std::to_string(BarLow(info))) +
         Attribute("high", std::to_string(BarHigh(info))) + Attribute("default", info.defaultText) +
         "/>\n";
}

// A box starts checked only without arg-set, so the flag it sends is the one away from the
// program's default.
std::string CheckBox(const SettingInfo& info) {
  const bool on = info.defaultText == "1";
  return "  <boolean" + Attribute("id", IdOf(info)) + Attribute("_label", info.pageLabel) +
         (on ? Attribute("arg-unset", Flag(info, "--no-")) : Attribute("arg-set", Flag(info))) +
         "/>\n";
}

// The option without arg-set is the default one.
std::string Choice(const SettingInfo& info) {
  std::string out = "  <select" + Attribute("id", IdOf(info)) + ">\n";
  for (std::size_t i = 0; i < std::size(kModeNames); ++i) {
    const bool isDefault = info.defaultText == std::to_string(i + 1);
    out += "    <option" + Attribute("id", kModeNames[i]) + Attribute("_label", kModeLabels[i]) +
           (isDefault ? "" : Attribute("arg-set", Flag(info) + " " + std::string(kModeNames[i]))) +
           "/>\n";
  }
  return out + "  </select>\n";
}

std::string FileField(const SettingInfo& info) {
  return "  <file" + Attribute("id", IdOf(info)) + Attribute("_label", info.pageLabel) +
         Attribute("arg", Flag(info) + " %") + "/>\n";
}

std::string Control(const SettingInfo& info) {
  if (IsOnOff(info)) return CheckBox(info);
  if (IsBar(info)) return Slider(info);
  if (info.key == Key::RMod) return Choice(info);
  return FileField(info);
}

}  // namespace

std::string SettingsPageXml() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
      "<screensaver name=\"kordava\" _label=\"Kordava\" gl=\"yes\">\n\n"
      "  <command arg=\"--root\"/>\n\n";
  for (const SettingInfo& info : kSettings) xml += Control(info);
  xml +=
      "\n  <_description>\n"
      "Kordava: jeden otexturovaný 3D model (3DS, OBJ, STL nebo glTF s obrázkem JPG, BMP, PNG,\n"
      "GIF nebo TGA) se otáčí na černé obrazovce. Bez zadané textury a modelu ukáže srdce, které\n"
      "je součástí programu.\n"
      "  </_description>\n"
      "</screensaver>\n";
  return xml;
}

}  // namespace kordava
