/*
 * Checks the way a setting takes from a store, through the key table and number conversion, into
 * the record the saver uses. The memory store stands at one end and is filled with text, with
 * something that is no text, or with nothing. A value that is absent gives its default silently,
 * while one that cannot be read goes to the callback as an error first and then gives its default.
 * The last test covers the wording of that error for very long stored text.
 */
#include <gtest/gtest.h>

#include <set>

#include "settings/Settings.h"

namespace kordava {
namespace {

// Decimal comma, so "12,5" reads as 12.5 in the tests below.
const NumberFormat kComma{","};

// Handed over as the report callback where no report may come; throwing makes the test fail with
// the report's own text.
[[noreturn]] void NoFailureExpected(const SettingConversionError& error) {
  throw std::logic_error("unexpected report: " + error.UserText());
}

TEST(MemoryStore, MatchesKeysWithoutLetterCaseAndKeepsTheFirstSpelling) {
  MemoryStore store;
  EXPECT_EQ(store.Read("RotaceY"), std::nullopt);
  store.Write("RotaceY", "25");
  EXPECT_EQ(store.Read("Rotacey"), "25");
  EXPECT_EQ(store.Read("ROTACEY"), "25");
  // Writing under another letter case replaces the value but adds no second entry, and the key
  // keeps the spelling of the first write.
  store.Write("rotacey", "30");
  EXPECT_EQ(store.Read("RotaceY"), "30");
  EXPECT_EQ(store.Contents(), (std::map<std::string, std::string>{{"RotaceY", "30"}}));
}

TEST(KeyTable, TwelveKeysInWriterOrderReadableUnderEverySpelling) {
  const char* const order[] = {"RotaceX", "RotaceY",    "RotaceZ",     "Odraz",
                               "SFPS",    "Hrany",      "Textura",     "Model",
                               "RMod",    "Filtrovani", "Pruhlednost", "Velikost"};
  ASSERT_EQ(std::size(kSettings), std::size(order));
  MemoryStore store;
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    EXPECT_EQ(kSettings[i].written, order[i]);
    // Addresses are compared, so InfoOf must return the table's own row and not a copy or another
    // row with equal contents.
    EXPECT_EQ(&InfoOf(kSettings[i].key), &kSettings[i]);
    // Each setting stores its own row number, so a read that lands on the wrong row shows up as a
    // different number, and a miss as "x".
    WriteSetting(store, kSettings[i].written, std::to_string(i));
  }
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    EXPECT_EQ(ReadSetting(store, kSettings[i].saverReads, "x"), std::to_string(i));
    EXPECT_EQ(ReadSetting(store, kSettings[i].dialogReads, "x"), std::to_string(i));
  }
  EXPECT_EQ(store.Contents().size(), 12u);
  EXPECT_EQ(store.Contents().count("RotaceY"), 1u);  // the writer's letter case
}

TEST(KeyTable, EachSettingHasOneControlAFittingTypeAndADefaultWithinItsBar) {
  std::set<DialogControl> controls;
  for (const SettingInfo& info : kSettings) {
    SCOPED_TRACE(std::string(info.written));
    EXPECT_TRUE(controls.insert(info.control).second) << "a control shows two settings";
    // Relies on the order of DialogControl: everything up to HScroll6 counts as a scroll bar. A
    // control inserted before it would be taken for a bar too.
    const bool bar = info.control <= DialogControl::HScroll6;
    EXPECT_EQ(bar, info.type == SettingType::Single || info.type == SettingType::Percent);
    // Only the ExactlyOne type has no field in the record.
    EXPECT_EQ(std::holds_alternative<std::monostate>(info.field),
              info.type == SettingType::ExactlyOne);
    if (bar) {
      const float value = TextToSingle(info.defaultText, kComma);
      // A bar may run from high to low, so its left end is not assumed to be the smaller one.
      EXPECT_GE(value, std::min(info.barLeft, info.barRight));
      EXPECT_LE(value, std::max(info.barLeft, info.barRight));
    }
  }
}

TEST(DefaultPaths, JoinTheProgramFolderWithOneBackslash) {
  EXPECT_EQ(DefaultTexturePath("C:\\Windows\\System32"),
            "C:\\Windows\\System32\\Kordava\\textura1.jpg");
  EXPECT_EQ(DefaultModelPath("C:\\Windows\\System32"),
            "C:\\Windows\\System32\\Kordava\\model1.3ds");
  // A drive root already ends in a backslash, and no second one may be added.
  EXPECT_EQ(DefaultTexturePath("D:\\"), "D:\\Kordava\\textura1.jpg");
  EXPECT_EQ(DefaultModelPath("D:\\"), "D:\\Kordava\\model1.3ds");
}

TEST(SaverReads, EmptyStoreGivesTheDefaults) {
  MemoryStore store;
  NastaveniRecord record;
  // An absent value is no failure: the callback would throw if it were called here.
  ReadSaverSettings(store, kComma, "C:\\S", record, NoFailureExpected);
  EXPECT_EQ(record.RotaceX, 0);
  EXPECT_EQ(record.RotaceY, 10);
  EXPECT_EQ(record.RotaceZ, 40);
  EXPECT_EQ(record.Odraz, kFalse);
  EXPECT_EQ(record.SFPS, kFalse);
  EXPECT_EQ(record.Textura, "C:\\S\\Kordava\\textura1.jpg");
  EXPECT_EQ(record.Model, "C:\\S\\Kordava\\model1.3ds");
  EXPECT_EQ(record.RMod, "3");
  EXPECT_EQ(record.Filtrovani, 0);
  EXPECT_EQ(record.Pruhlednost, 100);
  EXPECT_FLOAT_EQ(record.Velikost, 1);
  EXPECT_TRUE(store.Contents().empty());  // reading writes nothing
}

TEST(SaverReads, StoredValuesAndTheirReadings) {
  MemoryStore store;
  const std::pair<const char*, const char*> stored[] = {
      {"RotaceX", "12,5"},  {"RotaceY", "0"},         {"RotaceZ", "100"},     {"Odraz", "1,0"},
      {"SFPS", "01"},       {"Textura", "E:\\t.bmp"}, {"Model", "E:\\m.3ds"}, {"RMod", "3.0"},
      {"Filtrovani", "50"}, {"Pruhlednost", "20"},    {"Velikost", "250"}};
  for (auto [key, text] : stored) store.Write(key, text);
  NastaveniRecord record;
  ReadSaverSettings(store, kComma, "C:\\S", record, NoFailureExpected);
  EXPECT_EQ(record.RotaceX, 12.5f);
  EXPECT_EQ(record.RotaceY, 0);
  EXPECT_EQ(record.RotaceZ, 100);
  // Read as numbers, "1,0" and "01" both equal 1 and so count as true, unlike RMod below, which
  // stays text.
  EXPECT_EQ(record.Odraz, kTrue);
  EXPECT_EQ(record.SFPS, kTrue);
  EXPECT_EQ(record.Textura, "E:\\t.bmp");
  EXPECT_EQ(record.Model, "E:\\m.3ds");
  EXPECT_EQ(record.RMod, "3.0");  // unchanged text; the saver compares it exactly
  EXPECT_EQ(record.Filtrovani, 50);
  EXPECT_EQ(record.Pruhlednost, 20);
  // Velikost is stored as a percentage and kept as a factor: 250 becomes 2.5. Filtrovani and
  // Pruhlednost keep the stored number.
  EXPECT_FLOAT_EQ(record.Velikost, 2.5f);
}

// The text is converted before it is compared, so leading zeros, a decimal part and surrounding
// blanks do not matter. Other numbers, such as 2 or -1, are false even though they are not zero.
TEST(ReadsAsOne, OnlyTheNumberOneIsTrue) {
  const std::pair<const char*, bool> cases[] = {{"1", true},    {"01", true}, {"1,0", true},
                                                {" 1 ", true},  {"2", false}, {"-1", false},
                                                {"0,5", false}, {"0", false}};
  for (auto [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadsAsOne(Key::Odraz, text, kComma), expected);
  }
}

TEST(SaverReads, AnUnreadableNumberIsReportedThenTheDefaultIsUsed) {
  struct Case {
    const char* key;
    const char* text;
    Key reported;
    ConversionError::Kind kind;
    // Null where the exact wording is not checked; the message must still contain the key.
    const char* userText;
  } cases[] = {
      {"RotaceX", "abc", Key::RotaceX, ConversionError::Kind::TypeMismatch,
       "Chyba 13: nesoulad typů. Nastavení „RotaceX“ obsahuje „abc“, což není číslo."},
      {"Odraz", "", Key::Odraz, ConversionError::Kind::TypeMismatch, nullptr},
      {"Velikost", "1E39", Key::Velikost, ConversionError::Kind::Overflow, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    MemoryStore store;
    // An empty text is still a stored value, so Odraz with "" is reported and not treated as
    // absent. "1E39" is a well-formed number but beyond the largest float, about 3.4E38, hence
    // Overflow and not TypeMismatch.
    store.Write(c.key, c.text);
    std::vector<Key> reported;
    NastaveniRecord record;
    ReadSaverSettings(store, kComma, "C:\\S", record, [&](const SettingConversionError& error) {
      reported.push_back(error.key());
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.stored(), c.text);
      if (c.userText) {
        EXPECT_EQ(error.UserText(), c.userText);
      }
      EXPECT_NE(error.UserText().find(c.key), std::string::npos);
    });
    // Exactly one report, for the bad key alone. The other settings are absent from the store and
    // take their defaults without a report.
    EXPECT_EQ(reported, std::vector<Key>{c.reported});
    EXPECT_EQ(record.RotaceX, 0);
    EXPECT_EQ(record.Odraz, kFalse);
    EXPECT_FLOAT_EQ(record.Velikost, 1);
  }
}

TEST(SaverReads, AValueThatIsNoTextIsReportedThenTheDefaultIsUsed) {
  for (const SettingInfo& info : kSettings) {
    if (info.key == Key::Hrany) continue;  // the scene reads it, not the start-up
    SCOPED_TRACE(info.written);
    MemoryStore store;
    // The entry exists but holds no text, so the error carries no stored text and its message has
    // a wording of its own. This applies to text settings such as Textura as well as to numbers.
    store.WriteNotText(info.written);
    std::vector<std::string> reports;
    NastaveniRecord record;
    ReadSaverSettings(store, kComma, "C:\\S", record, [&](const SettingConversionError& error) {
      EXPECT_EQ(error.key(), info.key);
      EXPECT_EQ(error.stored(), std::nullopt);
      reports.push_back(error.UserText());
    });
    EXPECT_EQ(reports,
              std::vector<std::string>{"Chyba 13: nesoulad typů. Nastavení „" +
                                       std::string(info.written) + "“ není uloženo jako text."});
    EXPECT_EQ(record.RotaceY, 10);
    EXPECT_EQ(record.Textura, "C:\\S\\Kordava\\textura1.jpg");
    EXPECT_EQ(record.Model, "C:\\S\\Kordava\\model1.3ds");
    EXPECT_EQ(record.RMod, "3");
    EXPECT_FLOAT_EQ(record.Velikost, 1);
  }
}

// The limit applies to the message only: stored() still returns the whole text. Exactly 40
// characters are quoted in full, and the ellipsis appears from the 41st on. In the last case "ř"
// and 39 letters make 40 characters but 41 bytes, so a count of bytes would drop one letter too
// many.
TEST(SettingConversionError, QuotesAtMostFortyCharactersOfTheStoredText) {
  struct Case {
    std::string stored;
    ConversionError::Kind kind;
    std::string quoted;
  } cases[] = {
      {std::string(100000, 'x'), ConversionError::Kind::TypeMismatch, std::string(40, 'x') + "…"},
      {std::string(40, 'x'), ConversionError::Kind::TypeMismatch, std::string(40, 'x')},
      {std::string(41, '9'), ConversionError::Kind::Overflow, std::string(40, '9') + "…"},
      // Characters, not bytes: a two-byte letter is never cut in half.
      {"ř" + std::string(39, 'a') + "ůů", ConversionError::Kind::TypeMismatch,
       "ř" + std::string(39, 'a') + "…"},
  };
  for (const auto& c : cases) {
    const SettingConversionError error(Key::RotaceX, c.stored, c.kind);
    const std::string text = error.UserText();
    // Shortened so that a failure message stays readable if the quoting ever lets all 100000
    // characters through.
    SCOPED_TRACE(text.substr(0, 200));
    EXPECT_EQ(error.stored(), c.stored);
    EXPECT_NE(text.find("„" + c.quoted + "“"), std::string::npos);
    // Counted in bytes, with room for the fixed wording and the two-byte letters around the quote.
    EXPECT_LT(text.size(), 200u);
  }
}

}  // namespace
}  // namespace kordava
