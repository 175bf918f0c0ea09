// The Linux program's flags: each setting's flag, bad values, the framework's flags, and the
// settings page of xscreensaver-settings against the program.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "settings/Flags.h"
#include "settings/SettingsPage.h"

namespace kordava {
namespace {

const NumberFormat kPoint{"."};

// Throwing makes the running test fail with the report's text; returning would let the reader go
// on and hide the failed conversion.
[[noreturn]] void NoFailureExpected(const SettingConversionError& error) {
  throw std::logic_error("unexpected report: " + error.UserText());
}

// Turns the stored texts into the typed record. Defaults come in at this step and not in
// ParseFlags, so a test of a default has to go through here.
NastaveniRecord ReadBack(FlagOptions& options) {
  NastaveniRecord record;
  ReadSaverSettings(options.settings, kPoint, "/opt/k", record, NoFailureExpected);
  return record;
}

// An absent flag must leave its key absent, not store a default. Velikost reads as 1 here because
// the record holds the zoom as a factor, while the flag takes a percentage.
TEST(Flags, NoFlagsStoreNothingSoEveryReadGivesTheRegistryDefault) {
  FlagOptions options = ParseFlags({});
  EXPECT_TRUE(options.settings.Contents().empty());
  EXPECT_TRUE(options.warnings.empty());
  const NastaveniRecord n = ReadBack(options);
  EXPECT_EQ(n.RotaceX, 0);
  EXPECT_EQ(n.RotaceY, 10);
  EXPECT_EQ(n.RotaceZ, 40);
  EXPECT_EQ(n.RMod, "3");
  EXPECT_EQ(n.Pruhlednost, 100);
  EXPECT_EQ(n.Velikost, 1);
  EXPECT_EQ(n.SFPS, kFalse);
  EXPECT_FALSE(options.windowId || options.ownWindow || options.root || options.help);
}

// One or two dashes work, and a value may follow as the next argument or after "=". The "--no-"
// forms store "0" instead of leaving the key out, so they can override an earlier flag.
TEST(Flags, EachSettingsFlagStoresWhatTheRegistryWouldHold) {
  const struct {
    std::vector<std::string> arguments;
    std::string key, stored;
  } cases[] = {
      {{"--speed-x", "0"}, "RotaceX", "0"},
      {{"--speed-x", "100"}, "RotaceX", "100"},
      {{"-speed-y", "7"}, "RotaceY", "7"},
      {{"--speed-z=55"}, "RotaceZ", "55"},
      {{"--reflection"}, "Odraz", "1"},
      {{"--no-reflection"}, "Odraz", "0"},
      {{"-fps"}, "SFPS", "1"},
      {{"-no-fps"}, "SFPS", "0"},
      {{"--back-faces"}, "Hrany", "1"},
      {{"--no-back-faces"}, "Hrany", "0"},
      {{"--texture", "/home/me/my tex/a b.jpg"}, "Textura", "/home/me/my tex/a b.jpg"},
      {{"--model", "relative.3ds"}, "Model", "relative.3ds"},
      {{"--mode", "points"}, "RMod", "1"},
      {{"--mode", "wire"}, "RMod", "2"},
      {{"--mode=solid"}, "RMod", "3"},
      {{"--mode", "2"}, "RMod", "2"},
      {{"--filtering", "100"}, "Filtrovani", "100"},
      {{"--opacity", "0"}, "Pruhlednost", "0"},
      {{"--zoom", "1000"}, "Velikost", "1000"},
      {{"--zoom", "0"}, "Velikost", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    FlagOptions options = ParseFlags(c.arguments);
    EXPECT_TRUE(options.warnings.empty());
    // Comparing the whole map also catches a flag that writes a second key.
    EXPECT_EQ(options.settings.Contents(), (std::map<std::string, std::string>{{c.key, c.stored}}));
  }
  // Stored text and record value differ for the zoom: "250" is read as 2.5, while opacity 40 and
  // speed 100 keep their numbers.
  FlagOptions zoom = ParseFlags({"--zoom", "250", "--opacity", "40", "--speed-z", "100"});
  const NastaveniRecord n = ReadBack(zoom);
  EXPECT_FLOAT_EQ(n.Velikost, 2.5f);
  EXPECT_EQ(n.Pruhlednost, 40);
  EXPECT_EQ(n.RotaceZ, 100);
}

// A refused value gives one warning and no entry. "1e2" is refused although it equals 100, as is
// "0x10"; a last flag with no value at all, such as "--zoom", is reported the same way.
TEST(Flags, BadValuesAreReportedAndLeaveTheDefault) {
  const std::vector<std::string> cases[] = {
      {"--speed-x", "abc"}, {"--speed-x", "101"}, {"--speed-y", "-1"}, {"--speed-z", "4.5"},
      {"--zoom", "1001"},   {"--opacity", "1e2"}, {"--filtering", ""}, {"--mode", "shaded"},
      {"--texture", ""},    {"--zoom"},           {"--delay", "-5"},   {"--delay", "soon"},
      {"--window-id", "x"}, {"--window-id", "0"}, {"--speed-x=0x10"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    FlagOptions options = ParseFlags(arguments);
    ASSERT_EQ(options.warnings.size(), 1u);
    // The warning must name the flag without its value: "--speed-x=0x10" is cut to "--speed-x".
    // Where there is no "=", find gives npos and substr keeps the whole argument.
    EXPECT_NE(options.warnings[0].find(arguments[0].substr(0, arguments[0].find('='))),
              std::string::npos)
        << options.warnings[0];
    EXPECT_TRUE(options.settings.Contents().empty());
    EXPECT_FALSE(options.windowId || options.delayMicroseconds);
  }
}

TEST(Flags, FrameworkFlagsAreAcceptedAndUnknownOnesWarnedAboutAndSkipped) {
  FlagOptions options = ParseFlags({"-root", "--window", "-install", "-noinstall", "-visual",
                                    "default", "--window-id", "0x1A00005", "--delay", "20000",
                                    "--frobnicate", "stray", "--speed-x", "30"});
  EXPECT_TRUE(options.root);
  EXPECT_TRUE(options.ownWindow);
  EXPECT_EQ(options.windowId, 0x1A00005u);
  EXPECT_EQ(options.delayMicroseconds, 20000);
  // Two warnings mean that "-visual" took "default" as its value; otherwise that word would be
  // reported as well. "--frobnicate" takes nothing with it, so "stray" gets its own warning and
  // parsing goes on to "--speed-x".
  ASSERT_EQ(options.warnings.size(), 2u);
  EXPECT_NE(options.warnings[0].find("--frobnicate"), std::string::npos);
  EXPECT_NE(options.warnings[1].find("stray"), std::string::npos);
  EXPECT_EQ(options.settings.Read("RotaceX"), "30");

  EXPECT_EQ(ParseFlags({"--window-id=12345"}).windowId, 12345u);
  EXPECT_TRUE(ParseFlags({"--help"}).help);
  // Later flags win, as the daemon appends the preview's window after the user's flags.
  EXPECT_EQ(ParseFlags({"--fps", "--no-fps"}).settings.Read("SFPS"), "0");
}

// "--wayland" and "--idle" decide for Wayland whatever else is set, even with "--root" and a saver
// window. Without them, a Wayland display is needed, and a saver window or any of "--window",
// "--root" and "--window-id" turns the choice to X.
TEST(Flags, WaylandIsChosenWhenAskedOrWhenItsDisplayIsThereAndNoXWindowIsNamed) {
  const struct {
    std::vector<std::string> arguments;
    bool waylandDisplay, saverWindow, wayland;
  } cases[] = {
      {{}, false, false, false},
      {{}, true, false, true},
      {{"--speed-x", "5"}, true, false, true},
      {{}, true, true, false},  // the daemon's window, on Xwayland
      {{"--window"}, true, false, false},
      {{"--root"}, true, false, false},
      {{"--window-id", "0x200001"}, true, false, false},
      {{"--wayland"}, false, false, true},
      {{"--wayland", "--root"}, true, true, true},
      {{"--idle", "300"}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.waylandDisplay ? " WAYLAND" : "") +
                 (c.saverWindow ? " XSCREENSAVER_WINDOW" : ""));
    EXPECT_EQ(UsesWayland(ParseFlags(c.arguments), c.waylandDisplay, c.saverWindow), c.wayland);
  }
}

// Both spellings of "--idle" are removed together with their value, and the later one wins, so 30
// replaces 60. The rest keeps its order, including the unknown "x", which the waiter passes on
// instead of dropping.
TEST(Flags, TheIdleWaiterPassesEveryArgumentButItsOwnToTheSaver) {
  FlagOptions options =
      ParseFlags({"--wayland", "--idle", "60", "--zoom", "150", "--idle=30", "--fps", "x"});
  EXPECT_EQ(options.idleSeconds, 30u);
  EXPECT_EQ(options.saverArguments,
            (std::vector<std::string>{"--wayland", "--zoom", "150", "--fps", "x"}));
  for (const char* bad : {"0", "86401", "soon", "-5"}) {
    SCOPED_TRACE(bad);
    FlagOptions refused = ParseFlags({"--idle", bad});
    EXPECT_FALSE(refused.idleSeconds);
    ASSERT_EQ(refused.warnings.size(), 1u);
    EXPECT_NE(refused.warnings[0].find("--idle"), std::string::npos);
  }
}

TEST(Flags, HelpListsEveryFlagWithItsDefault) {
  const std::string help = FlagsHelp();
  for (const SettingInfo& info : kSettings) {
    SCOPED_TRACE(info.flag);
    // The two leading spaces tie the match to an entry of the list, so a flag mentioned inside
    // another entry's text does not count.
    const auto at = help.find("  --" + std::string(info.flag));
    ASSERT_NE(at, std::string::npos);
    const std::string line = help.substr(at, help.find('\n', at) - at);
    // Settings with a bar range must show the exact default text. For the others the two bar ends
    // are equal, and the word "default" on the line is enough.
    if (info.barLeft != info.barRight)
      EXPECT_NE(line.find("(default " + std::string(info.defaultText) + ")"), std::string::npos);
    else
      EXPECT_NE(line.find("default"), std::string::npos);
  }
  for (const char* flag : {"--delay", "--window-id", "--window", "--root", "--help"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// The elements of the settings page, each with its attributes.
using XmlElement = std::pair<std::string, std::map<std::string, std::string>>;

// Reads the page with two regular expressions instead of an XML parser. This holds while no
// attribute value contains ">" or a double quote; an element kind missing from the first pattern
// is skipped silently.
std::vector<XmlElement> SettingsPage() {
  const std::string xml = SettingsPageXml();
  std::vector<XmlElement> elements;
  const std::regex element(R"(<(number|boolean|option|file|command|select)\s([^>]*?)/?>)");
  // The backslash before the last quote is needed: a closing parenthesis directly followed by a
  // quote would end the raw string early.
  const std::regex attribute(R"(([-\w]+)="([^"]*)\")");
  for (std::sregex_iterator e(xml.begin(), xml.end(), element), end; e != end; ++e) {
    std::map<std::string, std::string> attributes;
    // The iterators point into this string, so it must be a named copy that outlives the inner
    // loop. The same holds for xml above.
    const std::string body = (*e)[2];
    for (std::sregex_iterator a(body.begin(), body.end(), attribute); a != end; ++a)
      attributes[(*a)[1]] = (*a)[2];
    elements.emplace_back((*e)[1], attributes);
  }
  return elements;
}

// An XML argument with its value, split into arguments as the daemon's shell would.
std::vector<std::string> Arguments(const std::string& pattern, const std::string& value = "") {
  std::vector<std::string> out;
  std::istringstream words(pattern);
  // The value is put in after splitting, so a path with spaces remains one argument. The "%" must
  // stand as a word of its own to be replaced.
  for (std::string word; words >> word;) out.push_back(word == "%" ? value : word);
  return out;
}

// Ties page and parser together in both directions. Each element yields the arguments it can
// produce, which must parse without warnings, and notes its setting in covered, which must hold
// every setting at the end.
TEST(SettingsPage, EveryFlagItCanProduceIsAcceptedAndItsDefaultsAreTheProgramsOwn) {
  const std::vector<XmlElement> page = SettingsPage();
  ASSERT_FALSE(page.empty());
  std::set<std::string> covered;
  std::vector<std::string> everything;
  for (const auto& [kind, a] : page) {
    SCOPED_TRACE(kind + " " + (a.count("id") ? a.at("id") : ""));
    if (kind != "command" && kind != "select") {
      EXPECT_FALSE(a.at("_label").empty());
    }
    std::vector<std::vector<std::string>> produced;
    if (kind == "number") {
      // The "0" is a filler: only the first word, the flag, is used to find the setting.
      const std::vector<std::string> probe = Arguments(a.at("arg"), "0");
      const SettingInfo* info = nullptr;
      for (const SettingInfo& s : kSettings)
        if (probe[0] == "--" + std::string(s.flag)) info = &s;
      ASSERT_NE(info, nullptr);
      covered.insert(std::string(info->flag));
      EXPECT_EQ(a.at("default"), info->defaultText);
      // barLeft may be the larger end, so the limits are ordered before they are compared.
      EXPECT_EQ(std::stoi(a.at("low")), std::min(info->barLeft, info->barRight));
      EXPECT_EQ(std::stoi(a.at("high")), std::max(info->barLeft, info->barRight));
      EXPECT_EQ(a.count("convert"), 0u);
      // Both ends and the default go through the parser below, so the page cannot offer a number
      // that the program refuses.
      for (const char* end : {"low", "default", "high"})
        produced.push_back(Arguments(a.at("arg"), a.at(end)));
    } else if (kind == "boolean") {
      // Checked at first only without arg-set: then the program's default must be on.
      const bool startsOn = a.count("arg-set") == 0;
      const std::string& arg = startsOn ? a.at("arg-unset") : a.at("arg-set");
      produced.push_back(Arguments(arg));
      // The setting is found by the key the flag writes, not by the flag's name, which may start
      // with "--no-".
      FlagOptions options = ParseFlags(produced.back());
      const auto contents = options.settings.Contents();
      ASSERT_EQ(contents.size(), 1u);
      const SettingInfo* info = nullptr;
      for (const SettingInfo& s : kSettings)
        if (s.written == contents.begin()->first) info = &s;
      ASSERT_NE(info, nullptr);
      covered.insert(std::string(info->flag));
      EXPECT_EQ(info->defaultText, startsOn ? "1" : "0");
    } else if (kind == "option") {
      // The option without arg-set stands for the default mode. The stored digits count from 1 and
      // the names from 0, so "3" picks index 2.
      if (a.count("arg-set")) {
        produced.push_back(Arguments(a.at("arg-set")));
      } else {
        covered.insert("mode");
        EXPECT_EQ(a.at("id"), kModeNames[InfoOf(Key::RMod).defaultText[0] - '1']);
      }
    } else if (kind == "file") {
      produced.push_back(Arguments(a.at("arg"), "/home/me/my files/a b.3ds"));
      // Drops the two dashes, as covered holds bare flag names.
      covered.insert(produced.back()[0].substr(2));
    } else if (kind == "command") {
      produced.push_back(Arguments(a.at("arg")));
    }
    for (const auto& arguments : produced) {
      EXPECT_TRUE(ParseFlags(arguments).warnings.empty()) << arguments[0];
      everything.insert(everything.end(), arguments.begin(), arguments.end());
    }
  }
  // All arguments in one run must pass too, which shows that no flag swallows the one after it.
  // Repeated flags are fine, since the later one wins.
  EXPECT_TRUE(ParseFlags(everything).warnings.empty());
  for (const SettingInfo& info : kSettings)
    EXPECT_TRUE(covered.count(std::string(info.flag))) << info.flag;
}

}  // namespace
}  // namespace kordava
