// The Linux program's flags: parsed against the settings table, so each flag has the range and
// default of the dialog's control and the key it stands for.
#include "settings/Flags.h"

#include <algorithm>
#include <charconv>

namespace kordava {
namespace {

// A frame period longer than this is surely a mistake (ten seconds).
constexpr long kLongestDelay = 10'000'000;
// An idle time longer than a day is surely a mistake.
constexpr long kLongestIdle = 86'400;

std::string Dashed(std::string_view name) {
  return "--" + std::string(name);
}

// A whole decimal number, all of the text.
std::optional<long> WholeNumber(std::string_view text, int base = 10) {
  // std::from_chars does not take a "0x" prefix itself, even in base 16.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // A number too large for long comes back as an error too, so callers need only check their own
  // range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Walks the arguments once with next_ as the cursor: Run hands each flag to One, and Value moves
// the cursor on when a flag takes the next argument. It keeps a reference to the caller's vector,
// which must outlive it, and Run moves the result out, so one Parser serves one Run.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  FlagOptions Run() {
    while (next_ < arguments_.size()) {
      // The slice from first to next_ covers a flag together with the value it took. For "--idle
      // 60 --delay 500" the first slice is held back and "--delay 500" is copied to
      // saverArguments.
      const std::size_t first = next_;
      passOn_ = true;
      One(arguments_[next_++]);
      if (passOn_)
        options_.saverArguments.insert(options_.saverArguments.end(), arguments_.begin() + first,
                                       arguments_.begin() + next_);
    }
    return std::move(options_);
  }

 private:
  void One(std::string_view argument) {
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      Warn("kordava: argument \"" + std::string(argument) + "\" ignored");
      return;
    }
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    // A value left from an earlier "--delay=500" would otherwise be taken by the next flag that
    // asks for one.
    inlineValue_.reset();
    // Split at the first '=', so the value itself may contain more of them.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      inlineValue_ = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    // The settings table is asked first, so a setting there would win over one of the program's
    // own flags of the same name.
    if (const SettingInfo* info = SettingNamed(name)) return Setting(*info, name);
    // The "no-" form exists for on/off settings alone; for a bar, a mode or a path the name falls
    // through to the unknown option warning.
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
        // WholeNumber can return a negative number, which must not reach the unsigned cast. "0x2a"
        // is read in base 16 and gives window 42.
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
    } else if (name == "wayland") {
      options_.wayland = true;
    } else if (name == "idle") {
      // Set before the value is looked at, so a bad or absent value keeps --idle from the started
      // saver too; passed on, it would ask that saver to wait as well.
      passOn_ = false;
      if (const auto text = Value(name)) {
        const auto seconds = WholeNumber(*text);
        // The upper limit also makes the cast to unsigned safe from truncation.
        if (seconds && *seconds >= 1 && *seconds <= kLongestIdle)
          options_.idleSeconds = static_cast<unsigned>(*seconds);
        else
          Warn("kordava: --idle needs seconds from 1 to " + std::to_string(kLongestIdle) +
               ", not \"" + *text + "\"; ignored");
      }
    } else if (name == "write-config") {
      options_.writeConfig = true;
    } else if (name == "install" || name == "noinstall") {
      // A colormap matters only to the window's creator; the window is true colour anyway.
    } else if (name == "visual") {
      // The value must still be consumed, or Run would meet it as an argument of its own and warn
      // about it.
      Value(name);  // the window's own visual is what counts
    } else {
      Warn("kordava: unknown option \"" + std::string(argument) + "\" ignored");
    }
  }

  void Setting(const SettingInfo& info, std::string_view name) {
    // Returns before Value is called, so an on/off flag leaves the next argument for Run to read
    // as a flag.
    if (IsOnOff(info)) return Set(info, "1");
    const auto text = Value(name);
    if (!text) return;
    const SettingValue value = ConvertSettingValue(info, *text);
    if (value.stored) return Set(info, *value.stored);
    // Nothing is stored here, so a valid value from an earlier use of the same flag stays in
    // force.
    Warn("kordava: " + Dashed(info.flag) + " needs " + value.wanted + ", not \"" + *text +
         "\"; the default is used");
  }

  // The value after the flag: after "=" or the next argument.
  std::optional<std::string> Value(std::string_view name) {
    if (inlineValue_) return inlineValue_;
    // The next argument is taken as it stands, even with a leading dash; that is how a bar whose
    // range goes below zero gets a negative number.
    if (next_ < arguments_.size()) return arguments_[next_++];
    Warn("kordava: " + Dashed(name) + " needs a value");
    return std::nullopt;
  }

  // Writes under the key that the settings file uses too. A repeated flag overwrites the text
  // there, so the last valid one counts.
  void Set(const SettingInfo& info, std::string_view text) {
    WriteSetting(options_.settings, info.written, text);
  }
  void Warn(std::string line) { options_.warnings.push_back(std::move(line)); }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  std::optional<std::string> inlineValue_;
  bool passOn_ = true;  // the argument goes on to the saver the idle waiter starts
  FlagOptions options_;
};

}  // namespace

// The match is exact, case included, and the result points into the settings table, so callers do
// not own it.
const SettingInfo* SettingNamed(std::string_view flag) {
  for (const SettingInfo& info : kSettings)
    if (info.flag == flag) return &info;
  return nullptr;
}

// The kinds are told apart in a fixed order: on/off, bar, mode, and what is left counts as a path.
// On failure `stored` is empty and `wanted` completes the caller's "needs ..." warning.
SettingValue ConvertSettingValue(const SettingInfo& info, std::string_view text) {
  if (IsOnOff(info)) {
    for (std::string_view on : {"on", "yes", "true", "1"})
      if (text == on) return {"1", ""};
    for (std::string_view off : {"off", "no", "false", "0"})
      if (text == off) return {"0", ""};
    return {std::nullopt, "on or off"};
  }
  if (IsBar(info)) {
    const auto value = WholeNumber(text);
    // Storing the parsed number rather than the text evens out spellings: "007" is stored as "7".
    if (value && *value >= BarLow(info) && *value <= BarHigh(info))
      return {std::to_string(*value), ""};
    return {std::nullopt, "a whole number from " + std::to_string(BarLow(info)) + " to " +
                              std::to_string(BarHigh(info))};
  }
  if (info.key == Key::RMod) {
    // Stored modes count from 1 and the names from 0: "wire" is at index 1, so both "wire" and "2"
    // are stored as "2".
    for (std::size_t i = 0; i < std::size(kModeNames); ++i)
      if (text == kModeNames[i] || text == std::to_string(i + 1))
        return {std::to_string(i + 1), ""};
    return {std::nullopt, "points, wire or solid"};
  }
  // Only emptiness is checked; whether the file exists is not looked at here.
  if (text.empty()) return {std::nullopt, "a file path"};
  return {std::string(text), ""};
}

std::string SettingValueText(const SettingInfo& info, std::string_view stored) {
  if (IsOnOff(info)) return stored == "1" ? "on" : "off";
  // The size is tested before the first character is read, and the range keeps the index inside
  // kModeNames: "2" gives index 1, "wire". Another stored text is returned unchanged.
  if (info.key == Key::RMod && stored.size() == 1 && stored[0] >= '1' && stored[0] <= '3')
    return std::string(kModeNames[static_cast<std::size_t>(stored[0] - '1')]);
  return std::string(stored);
}

bool UsesWayland(const FlagOptions& options, bool waylandDisplaySet, bool saverWindowSet) {
  // An explicit request wins even when a window is named too or no Wayland display is set.
  if (options.wayland || options.idleSeconds) return true;
  const bool windowNamed = options.ownWindow || options.windowId || options.root || saverWindowSet;
  return waylandDisplaySet && !windowNamed;
}

FlagOptions ParseFlags(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::string FlagsHelp() {
  std::string text =
      "Usage: kordava [options]\n"
      "A textured 3D model turning on a black screen: an XScreenSaver hack on X11, a saver\n"
      "over every output on Wayland.\n\n";
  auto line = [&text](std::string flag, std::string_view meaning) {
    // Pads the flag to 32 columns so the meanings line up; a longer flag still gets two spaces
    // before its meaning.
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
      // Indexes kModeNames without a check, so the table's default mode must be "1", "2" or "3".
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
  line("--wayland",
       "cover every output of the Wayland desktop (the default where WAYLAND_DISPLAY is set "
       "and no window is named)");
  line("--idle SECONDS",
       "on Wayland, wait for the seat to be idle that long, show the saver, and wait again");
  line("--write-config", "write the settings given with it into the settings file");
  line("--help", "this text");
  text += "\nAlso accepted: -install, -noinstall, -visual V. Each flag may start with - or --.\n";
  text +=
      "On Wayland the settings file $XDG_CONFIG_HOME/kordava/kordava.conf (~/.config/kordava/\n"
      "kordava.conf by default) is read first, one \"flag = value\" a line (speed-x = 20,\n"
      "mode = wire, fps = on); flags on the command line win.\n";
  return text;
}

}  // namespace kordava
