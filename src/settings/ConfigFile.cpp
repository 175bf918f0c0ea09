// The settings file's lines, read and written over the flags' own conversions.
#include "settings/ConfigFile.h"

#include <set>

#include "settings/Flags.h"

namespace kordava {
namespace {

// Turns the settings file's text into stored setting texts and back, line by line. Both directions
// cut the text with Lines and take lines apart with Parse, whose results are views into the
// caller's text, so that text must outlive them. Reading converts a value and stores it under the
// setting's written key; updating reads the same keys from the given store and formats them with
// Line. An update goes over the lines twice, because where a setting is added can depend on lines
// further down.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A line break ends a line rather than starting one: "a\nb\n" gives two lines, not three. A last
// line without a break still counts, as substr(0, npos) takes the whole rest.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// A line that sets something: its name and value; nothing for a blank line or a comment.
struct Assignment {
  std::string_view name, value;  // the whole line as the name when it has no '='
  bool hasEquals = false;
};
std::optional<Assignment> Parse(std::string_view line) {
  // Trimming first lets an indented '#' open a comment and drops the '\r' that a CRLF file leaves
  // at the end.
  line = Trimmed(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  // Only the first '=' splits, so "texture = a=b.jpg" gives the value "a=b.jpg".
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return Assignment{line, {}, false};
  return Assignment{Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), true};
}

std::string Line(const SettingInfo& info, std::string_view stored) {
  return std::string(info.flag) + " = " + SettingValueText(info, stored);
}

std::string NewFile(SettingsStore& given) {
  std::string text =
      "# Kordava's settings on Wayland: one \"setting = value\" a line; flags on the command\n"
      "# line win over these. `kordava --help` tells each one's values.\n";
  for (const SettingInfo& info : kSettings) {
    const auto stored = given.Read(info.written);
    if (stored)
      text += Line(info, *stored) + "\n";
    else if (info.type == SettingType::Path)
      text += "# " + std::string(info.flag) + " = /path/to/file\n";
    else
      text += "# " + Line(info, info.defaultText) + "\n";
  }
  return text;
}

}  // namespace

void ReadConfigText(std::string_view text, std::string_view fileName, std::string_view home,
                    SettingsStore& store, std::vector<std::string>& warnings) {
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto assignment = Parse(lines[i]);
    if (!assignment) continue;
    const std::string where =
        "kordava: " + std::string(fileName) + ":" + std::to_string(i + 1) + ": ";
    if (!assignment->hasEquals) {
      warnings.push_back(where + "\"" + std::string(assignment->name) +
                         "\" is no \"setting = value\" line; ignored");
      continue;
    }
    const SettingInfo* info = SettingNamed(assignment->name);
    if (!info) {
      warnings.push_back(where + "no setting \"" + std::string(assignment->name) +
                         "\"; the line is ignored");
      continue;
    }
    std::string value(assignment->value);
    // Only the '~' is cut: "~/a.jpg" with the home "/home/u" becomes "/home/u/a.jpg". Without a
    // home the text stays as written.
    if (info->type == SettingType::Path && value.starts_with("~/") && !home.empty())
      value = std::string(home) + value.substr(1);
    const SettingValue converted = ConvertSettingValue(*info, value);
    if (converted.stored)
      WriteSetting(store, info->written, *converted.stored);
    else
      warnings.push_back(where + std::string(info->flag) + " needs " + converted.wanted +
                         ", not \"" + value + "\"; the default is used");
  }
}

std::string UpdateConfigText(std::string_view text, SettingsStore& given) {
  if (Trimmed(text).empty()) return NewFile(given);
  const std::vector<std::string_view> lines = Lines(text);
  const auto settingOf = [](std::string_view line) -> const SettingInfo* {
    const auto assignment = Parse(line);
    return assignment && assignment->hasEquals ? SettingNamed(assignment->name) : nullptr;
  };
  // A setting the file does not set yet goes below its commented line ("# zoom = 100") where
  // there is one, else at the end.
  std::set<Key> set;
  // This pass must finish before the next starts: an active line may stand below the setting's
  // commented one, and the setting must then not be added at the comment as well.
  for (std::string_view line : lines)
    if (const SettingInfo* info = settingOf(line)) set.insert(info->key);
  std::set<Key> written;
  std::string updated;
  for (std::string_view line : lines) {
    const SettingInfo* info = settingOf(line);
    const auto stored = info ? given.Read(info->written) : std::nullopt;
    if (!stored) {
      updated += std::string(line) + "\n";
      const std::string_view rest = Trimmed(line);
      // Without its '#', "# zoom = 100" parses like an active line. Prose without '=' or with an
      // unknown name gives nullptr and is just kept.
      const SettingInfo* commented = rest.starts_with('#') ? settingOf(rest.substr(1)) : nullptr;
      if (!commented || set.count(commented->key) || written.count(commented->key)) continue;
      if (const auto value = given.Read(commented->written)) {
        updated += Line(*commented, *value) + "\n";
        written.insert(commented->key);
      }
    } else if (written.insert(info->key).second) {
      // The first line of a given setting is replaced and its later ones are dropped. If "zoom =
      // 70" stayed below a new "zoom = 90", the next read would end with 70, as the later line
      // wins.
      updated += Line(*info, *stored) + "\n";
    }
  }
  for (const SettingInfo& info : kSettings)
    if (const auto stored = given.Read(info.written); stored && !written.count(info.key))
      updated += Line(info, *stored) + "\n";
  return updated;
}

}  // namespace kordava
