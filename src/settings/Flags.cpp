// The Linux program's flags: parsed against the settings table, so each flag has the range and
// default of the dialog's control and the key it stands for.
#include "settings/Flags.h"

#include <algorithm>
#include <charconv>

namespace kordava {
namespace {

// A frame period longer than this is surely a mistake (ten seconds).
constexpr long kLongestDelay = 10'000'000;

std::string Dashed(std::string_view name) {
  return "--" + std::string(name);
}

// A whole decimal number, all of the text.
std::optional<long> WholeNumber(std::string_view text, int base = 10) {
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const SettingInfo* SettingNamed(std::string_view name) {
  for (const SettingInfo& info : kSettings)
    if (info.flag == name) return &info;
  return nullptr;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  FlagOptions Run() {
    while (next_ < arguments_.size()) One(arguments_[next_++]);
    return std::move(options_);
  }

 private:
  void One(std::string_view argument) {
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      Warn("kordava: argument \"" + std::string(argument) + "\" ignored");
      return;
    }
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    inlineValue_.reset();
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      inlineValue_ = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    if (const SettingInfo* info = SettingNamed(name)) return Setting(*info, name);
    if (name.starts_with("no-"))
      if (const SettingInfo* info = SettingNamed(name.substr(3)); info && IsOnOff(*info))
        return Set(*info, "0");
    if (name == "help" || name == "h") {
      options_.help = true;
    } else if (name == "root") {
      options_.root = true;
    } else if (name == "window") {
      options_.ownWindow = true;
    } else if (name == "window-id") {
      if (const auto text = Value(name)) {
        const auto id =
            WholeNumber(*text, text->starts_with("0x") || text->starts_with("0X") ? 16 : 10);
        if (id && *id > 0)
          options_.windowId = static_cast<unsigned long>(*id);
        else
          Warn("kordava: --window-id needs a window number, not \"" + *text + "\"");
      }
    } else if (name == "delay") {
      if (const auto text = Value(name)) {
        const auto delay = WholeNumber(*text);
        if (delay && *delay >= 0 && *delay <= kLongestDelay)
          options_.delayMicroseconds = *delay;
        else
          Warn("kordava: --delay needs microseconds from 0 to " + std::to_string(kLongestDelay) +
               ", not \"" + *text + "\"; the default pace is used");
      }
    } else if (name == "install" || name == "noinstall") {
      // A colormap matters only to the window's creator; the window is true colour anyway.
    } else if (name == "visual") {
      Value(name);  // the window's own visual is what counts
    } else {
      Warn("kordava: unknown option \"" + std::string(argument) + "\" ignored");
    }
  }

  void Setting(const SettingInfo& info, std::string_view name) {
    if (IsOnOff(info)) return Set(info, "1");
    const auto text = Value(name);
    if (!text) return;
    if (IsBar(info)) {
      const auto value = WholeNumber(*text);
      if (value && *value >= BarLow(info) && *value <= BarHigh(info))
        return Set(info, std::to_string(*value));
      return Bad(info, *text,
                 "a whole number from " + std::to_string(BarLow(info)) + " to " +
                     std::to_string(BarHigh(info)));
    }
    if (info.key == Key::RMod) {
      for (std::size_t i = 0; i < std::size(kModeNames); ++i)
        if (*text == kModeNames[i] || *text == std::to_string(i + 1))
          return Set(info, std::to_string(i + 1));
      return Bad(info, *text, "points, wire or solid");
    }
    if (text->empty()) return Bad(info, *text, "a file path");
    Set(info, *text);
  }

  // The value after the flag: after "=" or the next argument.
  std::optional<std::string> Value(std::string_view name) {
    if (inlineValue_) return inlineValue_;
    if (next_ < arguments_.size()) return arguments_[next_++];
    Warn("kordava: " + Dashed(name) + " needs a value");
    return std::nullopt;
  }

  void Set(const SettingInfo& info, std::string_view text) {
    WriteSetting(options_.settings, info.written, text);
  }
  void Bad(const SettingInfo& info, const std::string& text, const std::string& wanted) {
    Warn("kordava: " + Dashed(info.flag) + " needs " + wanted + ", not \"" + text +
         "\"; the default is used");
  }
  void Warn(std::string line) { options_.warnings.push_back(std::move(line)); }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  std::optional<std::string> inlineValue_;
  FlagOptions options_;
};

}  // namespace

FlagOptions ParseFlags(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::string FlagsHelp() {
  std::string text =
      "Usage: kordava [options]\n"
      "A textured 3D model turning on a black screen, as an XScreenSaver hack.\n\n";
  auto line = [&text](std::string flag, std::string_view meaning) {
    flag.resize(std::max<std::size_t>(flag.size() + 2, 32), ' ');
    text += "  " + flag + std::string(meaning) + "\n";
  };
  for (const SettingInfo& info : kSettings) {
    const std::string flag = Dashed(info.flag);
    const std::string meaning(info.help);
    if (IsOnOff(info)) {
      line(flag + ", " + Dashed("no-" + std::string(info.flag)),
           meaning + (info.defaultText == "1" ? " (default: on)" : " (default: off)"));
    } else if (IsBar(info)) {
      line(flag + " N", meaning + ", " + std::to_string(BarLow(info)) + ".." +
                            std::to_string(BarHigh(info)) + " (default " +
                            std::string(info.defaultText) + ")");
    } else if (info.key == Key::RMod) {
      const auto index = static_cast<std::size_t>(info.defaultText[0] - '1');
      line(flag + " MODE",
           meaning + ": points, wire or solid (default " + std::string(kModeNames[index]) + ")");
    } else {
      line(flag + " PATH", meaning + " (default: the one in share/kordava/)");
    }
  }
  line("--delay MICROSECONDS",
       "time from one frame to the next (default: the display's "
       "refresh, else 16667)");
  line("--window-id ID", "draw in this window");
  line("--window", "draw in a window of its own (a key or a click closes it)");
  line("--root", "draw on the root window");
  line("--help", "this text");
  text += "\nAlso accepted: -install, -noinstall, -visual V. Each flag may start with - or --.\n";
  return text;
}

}  // namespace kordava
