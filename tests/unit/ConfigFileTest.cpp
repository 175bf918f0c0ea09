// The settings file's lines: what each good line stores, what a bad one reports, and how the
// writer keeps the file's other lines.
#include <gtest/gtest.h>

#include <map>

#include "settings/ConfigFile.h"

namespace kordava {
namespace {

using Stored = std::map<std::string, std::string>;

// Runs the reader on a fresh store with a fixed file name and home folder, so the expected texts
// can rely on "kordava.conf" and "/home/me". A call without the warnings pointer compares stored
// values alone, and reports go unseen there.
Stored Read(std::string_view text, std::vector<std::string>* warnings = nullptr) {
  MemoryStore store;
  std::vector<std::string> said;
  ReadConfigText(text, "kordava.conf", "/home/me", store, said);
  if (warnings) *warnings = said;
  return store.Contents();
}

// Words become the digits the registry holds: "wire" is stored as 2, "on" and "yes" as 1. The
// carriage return of "55\r" is dropped, "~/" takes the home folder while "~other" stays as
// written, and a "#" inside a value belongs to the path.
TEST(ConfigFile, EachGoodLineStoresWhatTheRegistryWouldHold) {
  const struct {
    std::string line;
    Stored stored;
  } cases[] = {
      {"speed-x = 20", {{"RotaceX", "20"}}},
      {"speed-y=0", {{"RotaceY", "0"}}},
      {"  speed-z\t=  100  ", {{"RotaceZ", "100"}}},
      {"zoom = 1000", {{"Velikost", "1000"}}},
      {"opacity = 0", {{"Pruhlednost", "0"}}},
      {"filtering = 55\r", {{"Filtrovani", "55"}}},
      {"mode = wire", {{"RMod", "2"}}},
      {"mode = 1", {{"RMod", "1"}}},
      {"fps = on", {{"SFPS", "1"}}},
      {"fps = off", {{"SFPS", "0"}}},
      {"reflection = yes", {{"Odraz", "1"}}},
      {"back-faces = true", {{"Hrany", "1"}}},
      {"back-faces = 0", {{"Hrany", "0"}}},
      {"texture = /usr/share/pics/a b#1.png", {{"Textura", "/usr/share/pics/a b#1.png"}}},
      {"model = ~/models/heart.3ds", {{"Model", "/home/me/models/heart.3ds"}}},
      {"model = ~other/heart.3ds", {{"Model", "~other/heart.3ds"}}},
      {"# speed-x = 20", {}},
      {"   # a comment", {}},
      {"", {}},
      {"  \t ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> warnings;
    EXPECT_EQ(Read(c.line, &warnings), c.stored);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

TEST(ConfigFile, ABadLineIsReportedWithFileAndLineAndTheSettingKeepsWhatItHad) {
  const struct {
    std::string line, said;
  } cases[] = {
      {"speed-x = 101", "speed-x needs a whole number from 0 to 100, not \"101\""},
      {"speed-x = fast", "speed-x needs a whole number from 0 to 100"},
      {"zoom = 2.5", "zoom needs a whole number from 0 to 1000"},
      {"opacity =", "opacity needs a whole number from 0 to 100, not \"\""},
      {"mode = shaded", "mode needs points, wire or solid"},
      {"fps = maybe", "fps needs on or off"},
      {"texture = ", "texture needs a file path"},
      {"speed-x 20", "\"speed-x 20\" is no \"setting = value\" line"},
      {"speed = 20", "no setting \"speed\""},
      {"RotaceX = 20", "no setting \"RotaceX\""},
      {"--speed-x = 20", "no setting \"--speed-x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> warnings;
    // The line stands third, after a good value of the same setting where there is one.
    const Stored stored = Read("# settings\nspeed-x = 7\n" + c.line + "\n", &warnings);
    // The whole store is compared: 101 must not replace the earlier 7, and a refused zoom must not
    // leave a Velikost entry.
    EXPECT_EQ(stored, (Stored{{"RotaceX", "7"}}));
    ASSERT_EQ(warnings.size(), 1u);
    // A backward search from position 0 can match only there, so this asks for a prefix. The 3
    // shows that comment lines count.
    EXPECT_EQ(warnings[0].rfind("kordava: kordava.conf:3: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.said), std::string::npos) << warnings[0];
  }
}

TEST(ConfigFile, ALaterLineWins) {
  EXPECT_EQ(Read("zoom = 150\nfps = on\nzoom = 200\n"),
            (Stored{{"Velikost", "200"}, {"SFPS", "1"}}));
}

// The first zoom line takes 250 and the second goes, since a later line would win on reading. A
// setting with only a commented line gets its live line right below it, and mode, which has no
// line, is added at the end. The texture line was not given, so even its trailing spaces stay.
TEST(ConfigFile, TheWriterReplacesTheGivenSettingsAndKeepsEveryOtherLine) {
  MemoryStore given;
  WriteSetting(given, "Velikost", "250");
  WriteSetting(given, "RMod", "1");
  WriteSetting(given, "Odraz", "0");
  WriteSetting(given, "RotaceY", "50");
  const std::string before =
      "# my settings\n"
      "# speed-y = 10\n"
      "zoom = 100\n"
      "\n"
      "texture = /pics/mine.png  \n"
      "zoom = 120\n"
      "unknown = kept\n"
      "reflection = on\n";
  EXPECT_EQ(UpdateConfigText(before, given),
            "# my settings\n"
            "# speed-y = 10\n"
            "speed-y = 50\n"
            "zoom = 250\n"
            "\n"
            "texture = /pics/mine.png  \n"
            "unknown = kept\n"
            "reflection = off\n"
            "mode = points\n");
}

// Settings that were not given appear commented out with their defaults, so the new file shows
// every name yet reads back as just the three given values.
TEST(ConfigFile, ANewFileListsEverySettingAndReadsBackAsGiven) {
  MemoryStore given;
  WriteSetting(given, "RotaceZ", "5");
  WriteSetting(given, "SFPS", "1");
  WriteSetting(given, "Textura", "/pics/a.jpg");
  const std::string text = UpdateConfigText("", given);
  for (const SettingInfo& info : kSettings)
    EXPECT_NE(text.find(std::string(info.flag) + " = "), std::string::npos) << info.flag;
  // The line breaks on both sides make this match a whole line, not part of a longer one.
  EXPECT_NE(text.find("\n# speed-x = 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n# mode = solid\n"), std::string::npos) << text;
  std::vector<std::string> warnings;
  EXPECT_EQ(Read(text, &warnings),
            (Stored{{"RotaceZ", "5"}, {"SFPS", "1"}, {"Textura", "/pics/a.jpg"}}));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace kordava
