// The settings dialog's logic: loading over stored states, the bars' notifications, resets,
// pictures, hover colours and every way of closing.
#include <gtest/gtest.h>

#include "Form2Fixture.h"
#include "dialogs/settings/Form2.h"

namespace kordava {
namespace {

using testing::FakeCounter;
using testing::Form2Dialog;
using testing::Form2Host;
using testing::kModel;
using testing::kTexture;
using testing::kTifTexture;
using testing::kWindow;
using testing::Steps;
using testing::Writes;

// SetValue raises Change only if the cut value differs from the current one. Drag raises Scroll
// alone, and EndDrag raises Change without that comparison. The dialog relies on the difference:
// its Scroll handlers mark the settings as changed, while a move by SetValue does not.
TEST(ScrollBar, ChangeOnlyWhenTheValueMoves) {
  ScrollBar bar(0, 100, 0);
  int changes = 0, scrolls = 0;
  bar.Change = [&] { ++changes; };
  bar.Scroll = [&] { ++scrolls; };

  bar.SetValue(0);
  EXPECT_EQ(changes, 0);
  bar.SetValue(37);
  EXPECT_EQ(changes, 1);
  bar.SetValue(37);
  EXPECT_EQ(changes, 1);
  bar.SetValue(150);  // cut to the range
  EXPECT_EQ(bar.value(), 100);
  EXPECT_EQ(changes, 2);
  // 101 is cut to 100, where the bar already stands, so the comparison must use the cut value and
  // not the one passed in.
  bar.SetValue(101);
  EXPECT_EQ(changes, 2);

  bar.Drag(40);
  bar.Drag(41);
  EXPECT_EQ(bar.value(), 41);
  EXPECT_EQ(scrolls, 2);
  EXPECT_EQ(changes, 2);
  bar.EndDrag(41);  // letting go raises one change even where the drag already stood
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(scrolls, 2);
}

// A track position is the distance from the minimum's end, whichever way the values run. On the
// falling bar track 20 is 100 - 20 = 80, and positions beyond either end are cut to 100 and 0.
// Steps are counted along the track too, so +1 lowers the value there, and a step past an end
// stays put.
TEST(ScrollBar, TrackPositionsRunLeftToRightAlsoWhenMaximumIsBelowMinimum) {
  ScrollBar rising(0, 1000, 100);
  ScrollBar falling(100, 0, 100);  // 100 at the left end, 0 at the right end
  EXPECT_EQ(rising.TrackLength(), 1000);
  EXPECT_EQ(falling.TrackLength(), 100);
  EXPECT_EQ(rising.TrackOf(250), 250);
  EXPECT_EQ(falling.TrackOf(100), 0);
  EXPECT_EQ(falling.TrackOf(0), 100);
  EXPECT_EQ(falling.ValueAtTrack(20), 80);
  EXPECT_EQ(falling.ValueAtTrack(-5), 100);
  EXPECT_EQ(falling.ValueAtTrack(500), 0);
  EXPECT_EQ(falling.Stepped(+1), 99);  // one arrow step to the right
  EXPECT_EQ(falling.Stepped(-1), 100);
  EXPECT_EQ(rising.Stepped(-1), 99);
}

// Rounding comes before the range check: 100.5 rounds to the even 100 and is not clamped, while
// 100.6 rounds to 101 and is. Likewise -0.5 becomes 0 without clamping. The values of 1e9 do not
// fit the 16-bit position, so they must be cut before they are narrowed.
TEST(BarPosition, RoundsHalvesToEvenAndCutsToTheRange) {
  const ScrollBar bar(0, 100, 0);
  const struct {
    float stored;
    std::int16_t value;
    bool clamped;
  } cases[] = {
      {37, 37, false},      {12.5f, 12, false},  {13.5f, 14, false}, {0.4f, 0, false},
      {100.5f, 100, false}, {100.6f, 100, true}, {150, 100, true},   {-5, 0, true},
      {-0.5f, 0, false},    {1e9f, 100, true},   {-1e9f, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const BarPosition position = PositionFor(bar, c.stored);
    EXPECT_EQ(position.value, c.value);
    EXPECT_EQ(position.clamped, c.clamped);
  }
}

// The dot is not looked for, so "jpg" alone and "C:\ajpg" both count. Names shorter than three
// letters, the empty one included, must give false without reading before their start.
TEST(IsViewableTexture, LastThreeLettersInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\a.jpg", true},  {"C:\\A.JPG", true},  {"C:\\x.Bmp", true},  {"C:\\a.jpeg", false},
      {"C:\\a.png", false}, {"C:\\a.GIF", false}, {"C:\\a.tga", false}, {"C:\\a.tif", false},
      {"jpg", true},        {"pg", false},        {"", false},          {"C:\\ajpg", true},
  };
  for (auto [path, viewable] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(IsViewableTexture(path), viewable);
  }
}

// The loading sequence over stored states, seen through what the dialog shows and holds.
struct LoadCase {
  const char* name;
  // Key and text pairs put into the store before the load; a key left out takes its default.
  std::vector<std::pair<std::string, std::string>> stored;
  // The decimal separator used both to read the stored numbers and to write the labels.
  const char* separator;
  const char* expected;  // Form2Dialog::Summary
  // Stays 0 for the unreadable numbers which the start-up has already reported; a text in RMod
  // that is no number makes it 1.
  int reports = 0;       // message boxes shown
};
// Failure messages and test names show the case by its name.
void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.name;
}

class Form2Load : public Form2Dialog, public ::testing::WithParamInterface<LoadCase> {};

// Each case is one run from store to Summary. RotaceY "12,5" puts its bar on 12, so the field
// becomes 12 and the label 0,12. Pruhlednost 80 shows as 100 - 80 = 20%, and Velikost 250 is held
// as 2,5. A fraction survives only if its rounded position is where the bar already stands,
// because then no Change arrives to overwrite the field.
TEST_P(Form2Load, ShowsEverySettingAsStored) {
  const LoadCase& c = GetParam();
  // Written to the inner store, past the recording one, so the prepared values don't appear among
  // the dialog's writes.
  for (const auto& [key, text] : c.stored) host.store.Write(key, text);
  host.numbers.decimalSeparator = c.separator;
  form.Form_Load();
  EXPECT_EQ(Summary(), c.expected);
  EXPECT_EQ(host.messages.size(), static_cast<size_t>(c.reports));
  // Setting up the bars fires their Change handlers, and none of that may count as an edit by the
  // user.
  EXPECT_EQ(form.Zmeneno, kFalse);
}

// Summary: value labels | check boxes | Shape1's left | Image4's picture, ZobrazitHrany |
// fields RotaceX..Z, Filtrovani, Pruhlednost, Velikost, RMod | path colours | Label12 | Label20
INSTANTIATE_TEST_SUITE_P(
    , Form2Load,
    ::testing::Values(
        LoadCase{"EmptyStore",
                 {},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"StoredValues",
                 {{"RotaceX", "37"},
                  {"RotaceY", "12,5"},
                  {"RotaceZ", "0,4"},
                  {"Filtrovani", "35"},
                  {"Pruhlednost", "80"},
                  {"Velikost", "250"},
                  {"Odraz", "1"},
                  {"SFPS", "01"},
                  {"RMod", "1"},
                  {"Hrany", "1"}},
                 ",",
                 // RotaceZ 0,4 lands on the designed position: no change, the fraction stays.
                 "0,37 0,12 0 3,5x 20% 2,5x | 1 1 | 0 | B -1 | 37 12 0,4 35 80 2,5 1 | black "
                 "black | on | Počet poligonů : 0"},
        LoadCase{"OpacityFractionOnItsDesignedPosition",
                 {{"Pruhlednost", "100,3"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100,3 1 3 | black black | on "
                 "| Počet poligonů : 0"},
        LoadCase{"RenderModeTwo",
                 {{"RMod", "2"}},
                 ".",
                 "0 0.1 0.4 0x 0% 1x | 0 0 | 600 | A 0 | 0 10 40 0 100 1 2 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"RenderModeWithDecimals",
                 {{"RMod", "3.0"}},
                 ".",
                 "0 0.1 0.4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3.0 | black black | on "
                 "| Počet poligonů : 0"},
        LoadCase{"RenderModeOneWithComma",
                 {{"RMod", "1,0"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 0 | A 0 | 0 10 40 0 100 1 1,0 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"RenderModeOtherNumber",
                 {{"RMod", "4"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 4 | black black | on | "
                 "Počet poligonů : 0"},
        // Only the dialog reads RMod as a number: it reports it once and repairs it.
        LoadCase{"RenderModeNoNumber",
                 {{"RMod", "x"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0",
                 1},
        LoadCase{"BackFacesOnlyForExactlyOne",
                 {{"Hrany", "-1"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"BackFacesBlankBeforeOne",
                 {{"Hrany", " 1"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"TruthValuesReadAsNumbers",
                 {{"Odraz", "1,0"}, {"SFPS", "-1"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 1 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"TruthValueTwoIsOff",
                 {{"Odraz", "2"}, {"SFPS", "1"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 1 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        // Positions beyond a bar are cut to its end, the field with them.
        LoadCase{"OutOfRangeClamped",
                 {{"RotaceX", "150"},
                  {"RotaceY", "-5"},
                  {"RotaceZ", "1E+09"},
                  {"Filtrovani", "101"},
                  {"Pruhlednost", "150"},
                  {"Velikost", "5000"}},
                 ",",
                 "1 0 1 10x 0% 10x | 0 0 | 1200 | A 0 | 100 0 100 100 100 10 3 | black black | "
                 "on | Počet poligonů : 0"},
        LoadCase{"OutOfRangeAtTheOtherEnds",
                 {{"Pruhlednost", "-20"}, {"Velikost", "-3"}},
                 ",",
                 "0 0,1 0,4 0x 100% 0x | 0 0 | 1200 | A 0 | 0 10 40 0 0 0 3 | black black | on "
                 "| Počet poligonů : 0"},
        // Reported already by the saver window's start-up: the default, without a second box.
        LoadCase{"UnreadableNumbersTakeTheirDefault",
                 {{"RotaceX", "abc"},
                  {"Rotacey", ""},
                  {"Odraz", "ano"},
                  {"Pruhlednost", "1e99"},
                  {"Velikost", "x"}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | on | "
                 "Počet poligonů : 0"},
        LoadCase{"TextureThatTheViewerCannotShow",
                 {{"Textura", kTifTexture}},
                 ",",
                 "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black | off "
                 "| Počet poligonů : 0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Form2Dialog, LoadShowsThePathsAndCountsTheModel) {
  counter.total = 1234567;
  form.Form_Load();
  EXPECT_EQ(form.Text1.text, kTexture);
  EXPECT_EQ(form.Text2.text, kModel);
  EXPECT_EQ(form.Label20.text, "Počet poligonů : 1234567");
  // With both files present the model is counted once, at the end of the load, and the engine gets
  // the dialog's own window handle.
  ASSERT_EQ(counter.calls.size(), 1u);
  EXPECT_EQ(counter.calls[0], (std::pair<WindowHandle, std::string>{kWindow, kModel}));
  EXPECT_TRUE(host.openFileRequests.empty());
}

TEST_F(Form2Dialog, MissingFilesAreReportedAndChosenDuringLoad) {
  // The chosen files exist, so the colour check that follows the choosers leaves both path boxes
  // black.
  host.presentFiles = {"D:\\new.bmp", "D:\\new.3ds"};
  host.openFileAnswers = {"D:\\new.bmp", "D:\\new.3ds"};
  counter.total = 12;
  form.Form_Load();

  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Textura nenalezena!");
  EXPECT_EQ(host.messages[1].text, "Model nenalezen!");
  for (const auto& box : host.messages) {
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.caption, "");  // the application title
  }
  ASSERT_EQ(host.openFileRequests.size(), 2u);
  EXPECT_EQ(host.openFileRequests[0].filter, "JPG File|*.jpg|BMP File|*.bmp|Vše|*.*");
  EXPECT_EQ(host.openFileRequests[1].filter, "3DS Model|*.3ds|Vše|*.*");
  EXPECT_EQ(host.openFileRequests[1].fileName, "D:\\new.bmp");  // the name is kept

  EXPECT_EQ(record.Textura, "D:\\new.bmp");
  EXPECT_EQ(record.Model, "D:\\new.3ds");
  EXPECT_EQ(Summary(),
            "0 0,1 0,4 0x 0% 1x | 0 0 | 1200 | A 0 | 0 10 40 0 100 1 3 | black black "
            "| on | Počet poligonů : 12");
  // Counted inside the model chooser and again at the end of the load.
  ASSERT_EQ(counter.calls.size(), 2u);
  EXPECT_EQ(counter.calls[0].second, "D:\\new.3ds");
  EXPECT_EQ(counter.calls[1].second, "D:\\new.3ds");
  // Choosing during the load is no change: the close box ends without asking.
  EXPECT_EQ(form.Zmeneno, kFalse);
  EXPECT_EQ(Close([&] { form.Form_Unload(); }), 0);
  // A path chosen during the load lives in the record only; nothing reaches the store until the
  // settings are saved.
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(host.messages.size(), 2u);
}

// The loading steps that meet the user come in one order: the texture's box and chooser, the
// model's box and chooser (which counts a chosen model), the render mode's box, the back faces'
// box, and last the count.
TEST_F(Form2Dialog, LoadMeetsTheUserInItsStepsOrder) {
  const std::string texture = "box: Textura nenalezena!";
  const std::string textureChooser = "chooser: JPG File|*.jpg|BMP File|*.bmp|Vše|*.*";
  const std::string model = "box: Model nenalezen!";
  const std::string modelChooser = "chooser: 3DS Model|*.3ds|Vše|*.*";
  const std::string mode =
      "box: Chyba 13: nesoulad typů. Nastavení „RMod“ obsahuje „x“, což není číslo.";
  const std::string backFaces =
      "box: Chyba 13: nesoulad typů. Nastavení „Hrany“ není uloženo jako text.";
  const std::string count = std::string("count: ") + kModel;
  // Each flag adds its own steps to the expected list, and the combinations show that leaving one
  // out doesn't reorder the rest. An empty chosenModel stands for a cancelled chooser, after which
  // the count still runs on the old model.
  const struct {
    const char* name;
    bool textureMissing, modelMissing, badMode, backFacesNoText;
    std::optional<std::string> chosenModel;
    Steps steps;
  } cases[] = {
      {"nothing to tell", false, false, false, false, {}, {count}},
      {"texture missing, bad mode, back faces a number",
       true,
       false,
       true,
       true,
       {},
       {texture, textureChooser, mode, backFaces, count}},
      {"both files missing, a model chosen",
       true,
       true,
       false,
       false,
       "D:\\new.3ds",
       {texture, textureChooser, model, modelChooser, "count: D:\\new.3ds", "count: D:\\new.3ds"}},
      {"model missing, back faces a number",
       false,
       true,
       false,
       true,
       {},
       {model, modelChooser, backFaces, count}},
      {"model missing, bad mode", false, true, true, false, {}, {model, modelChooser, mode, count}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the fixture's host on purpose: each case needs its own store, answer queue and step
    // list. The counter is pointed at the same list, so boxes, choosers and counts fall into one
    // sequence.
    Form2Host host;
    host.presentFiles = {"D:\\new.3ds"};
    if (!c.textureMissing) host.presentFiles.insert(kTexture);
    if (!c.modelMissing) host.presentFiles.insert(kModel);
    if (c.badMode) host.store.Write("RMod", "x");
    if (c.backFacesNoText) host.store.WriteNotText("Hrany");
    // The texture chooser is cancelled; the model chooser gives the case's answer.
    if (c.textureMissing) host.openFileAnswers.push_back(std::nullopt);
    // Queued after the texture's answer because the answers are taken in the order the choosers
    // open. When only the model is missing, this is the first and only answer.
    if (c.modelMissing) host.openFileAnswers.push_back(c.chosenModel);
    FakeCounter counter;
    counter.steps = &host.steps;
    NastaveniRecord record;
    Form2 form(host, record, window, counter);
    form.Form_Load();
    EXPECT_EQ(host.steps, c.steps);
  }
}

TEST_F(Form2Dialog, FilesStillMissingAfterLoadShowRed) {
  host.presentFiles.clear();
  // The texture chooser is cancelled and the model chooser gets a name that does not exist, two
  // different ways to end up red. The typed name still replaces the stored model.
  host.openFileAnswers = {std::nullopt, "D:\\typed but missing.3ds"};
  form.Form_Load();
  EXPECT_EQ(record.Textura, kTexture);
  EXPECT_EQ(record.Model, "D:\\typed but missing.3ds");
  EXPECT_EQ(form.Text1.foreColor, kRed);
  EXPECT_EQ(form.Text2.foreColor, kRed);
  EXPECT_EQ(form.Text1.text, kTexture);
  // One count comes from the model chooser and one from the end of the load; a model file that
  // doesn't exist prevents neither.
  EXPECT_EQ(counter.calls.size(), 2u);
}

// The model chooser swallows an engine failure, but the count that closes the load does not, so
// the exception leaves Form_Load.
TEST_F(Form2Dialog, CountFailureDuringLoadIsNotCaught) {
  counter.fail = true;
  EXPECT_THROW(form.Form_Load(), std::runtime_error);
}

// Every bar, moved by the program or an arrow (change) and by a thumb drag (scroll).
struct BarCase {
  const char* name;
  // Pointers to members let one test body serve each bar; they are applied to the fixture's form
  // and record at run time.
  ScrollBar Form2::*bar;
  Label Form2::*label;
  std::int16_t value;
  const char* text;
  float NastaveniRecord::*field;
  // Differs from the bar's value only for Velikost, whose field holds hundredths of the position:
  // 250 becomes 2.5.
  float fieldValue;
};
// Failure messages and test names show the case by its name.
void PrintTo(const BarCase& c, std::ostream* out) {
  *out << c.name;
}

class Form2Bars : public Form2Dialog, public ::testing::WithParamInterface<BarCase> {};

// Both routes must leave the same label and field; they differ only in Zmeneno. The first half
// moves the bar with SetValue, which raises Change, and the flag stays kFalse. The second half
// drags, which raises Scroll, and sets it.
TEST_P(Form2Bars, UpdateFieldAndLabelAndOnlyDragsCountAsChanges) {
  const BarCase& c = GetParam();
  form.Form_Load();
  ScrollBar& bar = form.*c.bar;

  bar.SetValue(c.value);
  EXPECT_EQ((form.*c.label).text, c.text);
  EXPECT_EQ(record.*c.field, c.fieldValue);
  EXPECT_EQ(form.Zmeneno, kFalse);

  // Moves the bar on so that the drag has something to bring back. Without this step a Scroll
  // handler that updated nothing could pass, since label and field would still hold the values
  // from the first half.
  bar.SetValue(bar.Stepped(+1));
  bar.Drag(c.value);
  EXPECT_EQ((form.*c.label).text, c.text);
  EXPECT_EQ(record.*c.field, c.fieldValue);
  EXPECT_EQ(form.Zmeneno, kTrue);
}

INSTANTIATE_TEST_SUITE_P(, Form2Bars,
                         ::testing::Values(BarCase{"HScroll1", &Form2::HScroll1, &Form2::Label5, 37,
                                                   "0,37", &NastaveniRecord::RotaceX, 37},
                                           BarCase{"HScroll2", &Form2::HScroll2, &Form2::Label7,
                                                   100, "1", &NastaveniRecord::RotaceY, 100},
                                           BarCase{"HScroll3", &Form2::HScroll3, &Form2::Label9, 5,
                                                   "0,05", &NastaveniRecord::RotaceZ, 5},
                                           BarCase{"HScroll4", &Form2::HScroll4, &Form2::Label14,
                                                   35, "3,5x", &NastaveniRecord::Filtrovani, 35},
                                           BarCase{"HScroll5", &Form2::HScroll5, &Form2::Label17,
                                                   80, "20%", &NastaveniRecord::Pruhlednost, 80},
                                           BarCase{"HScroll6", &Form2::HScroll6, &Form2::Label19,
                                                   250, "2,5x", &NastaveniRecord::Velikost, 2.5f}),
                         [](const auto& info) { return info.param.name; });

// The bar's minimum is 100 and its maximum 0, so the left end means fully opaque. The label shows
// the transparency, 100 minus the value, and therefore grows to the right as on the other bars.
TEST_F(Form2Dialog, OpacityBarRunsFromOpaqueAtTheLeftToClearAtTheRight) {
  form.Form_Load();
  form.HScroll5.SetValue(form.HScroll5.ValueAtTrack(0));
  EXPECT_EQ(form.HScroll5.value(), 100);
  EXPECT_EQ(form.Label17.text, "0%");
  form.HScroll5.SetValue(form.HScroll5.ValueAtTrack(form.HScroll5.TrackLength()));
  EXPECT_EQ(form.HScroll5.value(), 0);
  EXPECT_EQ(form.Label17.text, "100%");
}

// These clicks do alter bars, check boxes and the back-face picture, but none of them sets
// Zmeneno. The close box looks at that flag and not at the values, so it ends without a question
// and without writing.
TEST_F(Form2Dialog, ChangesThatAreNoChangesCloseWithoutAsking) {
  form.Form_Load();
  form.HScroll1.SetValue(form.HScroll1.Stepped(+1));  // an arrow click
  form.HScroll4.SetValue(form.HScroll4.Stepped(+1));  // a track click
  form.Check1_Click();
  form.Check2_Click();
  EXPECT_TRUE(form.Check1.checked && form.Check2.checked);
  form.Image4_Click();
  form.Label12_Click();
  form.Label3_Click();
  EXPECT_EQ(form.Zmeneno, kFalse);
  EXPECT_EQ(Close([&] { form.Form_Unload(); }), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(writes().empty());
}

struct ResetCase {
  const char* name;
  // The label's click handler, kept as a pointer to a member function and called on the fixture's
  // form.
  void (Form2::*click)();
  ScrollBar Form2::*bar;
  // The position the click must restore, which is also where the bar stands after loading an empty
  // store; the second reset test asserts that first.
  std::int16_t position;
};
// Failure messages and test names show the case by its name.
void PrintTo(const ResetCase& c, std::ostream* out) {
  *out << c.name;
}

class Form2Resets : public Form2Dialog, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(Form2Resets, SetTheDefaultAndCountAsAChange) {
  const ResetCase& c = GetParam();
  form.Form_Load();
  ScrollBar& bar = form.*c.bar;
  // Three steps away from the default. On the opacity bar, which starts at its left end, the steps
  // lower the value; the others rise.
  bar.SetValue(bar.Stepped(+3));
  (form.*c.click)();
  EXPECT_EQ(bar.value(), c.position);
  EXPECT_EQ(form.Zmeneno, kTrue);
}

// SetValue on the position a bar already has raises no Change, so the flag must come from the
// click handler itself and not from the bar.
TEST_P(Form2Resets, CountAsAChangeAlsoOnABarAlreadyAtItsDefault) {
  const ResetCase& c = GetParam();
  form.Form_Load();
  ScrollBar& bar = form.*c.bar;
  ASSERT_EQ(bar.value(), c.position);
  (form.*c.click)();
  EXPECT_EQ(bar.value(), c.position);
  EXPECT_EQ(form.Zmeneno, kTrue);
}

INSTANTIATE_TEST_SUITE_P(
    , Form2Resets,
    ::testing::Values(ResetCase{"Label4", &Form2::Label4_Click, &Form2::HScroll1, 0},
                      ResetCase{"Label6", &Form2::Label6_Click, &Form2::HScroll2, 10},
                      ResetCase{"Label8", &Form2::Label8_Click, &Form2::HScroll3, 40},
                      ResetCase{"Label15", &Form2::Label15_Click, &Form2::HScroll4, 0},
                      ResetCase{"Label16", &Form2::Label16_Click, &Form2::HScroll5, 100},
                      ResetCase{"Label18", &Form2::Label18_Click, &Form2::HScroll6, 100}),
    [](const auto& info) { return info.param.name; });

// 0,3 rounds to 0, where the bar already stands, so the load raises no Change and the field keeps
// 0.3. The reset asks for 0 again, with the same result: the label reads 0 and the record still
// holds the fraction, though the click counts as a change.
TEST_F(Form2Dialog, ResetOnTheBarsPositionLeavesAStoredFraction) {
  host.store.Write("RotaceX", "0,3");  // the bar stays at 0: no change notification
  form.Form_Load();
  form.Label4_Click();
  EXPECT_EQ(record.RotaceX, 0.3f);
  EXPECT_EQ(form.Label5.text, "0");
  EXPECT_EQ(form.Zmeneno, kTrue);
}

TEST_F(Form2Dialog, RenderModePicturesMoveTheMarker) {
  // The marker stands at 0, 600 or 1200 for modes 1, 2 and 3; its other coordinates stay fixed.
  // The clicks run 1, 3, 2 so that it has to travel in both directions.
  const struct {
    void (Form2::*click)();
    const char* mode;
    int left;
  } clicks[] = {{&Form2::Image1_Click, "1", 0},
                {&Form2::Image3_Click, "3", 1200},
                {&Form2::Image2_Click, "2", 600}};
  form.Form_Load();
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.mode);
    (form.*c.click)();
    EXPECT_EQ(record.RMod, c.mode);
    EXPECT_EQ(form.Shape1.place, (Place{c.left, 60, 375, 375}));
    EXPECT_EQ(form.Zmeneno, kTrue);
  }
}

// The three digits are the pictures of Image4, Image5 and Image6, followed by ZobrazitHrany. A
// click copies Image4 to the spare Image6, Image5 to Image4, then Image6 to Image5. So 4, 5, 5
// turns into 5, 4, 4 and the next click turns it back. Copying without the spare would lose one of
// the two pictures.
TEST_F(Form2Dialog, BackFaceToggleSwapsThroughTheSpareSlot) {
  form.Form_Load();
  auto pictures = [&] {
    return std::to_string(form.Image4.picture) + std::to_string(form.Image5.picture) +
           std::to_string(form.Image6.picture) + " " + std::to_string(form.ZobrazitHrany);
  };
  EXPECT_EQ(pictures(), "455 0");
  form.Image4_Click();
  EXPECT_EQ(pictures(), "544 -1");
  form.Image4_Click();
  EXPECT_EQ(pictures(), "455 0");
  EXPECT_EQ(form.Zmeneno, kFalse);
}

TEST_F(Form2Dialog, HoverTurnsALabelRedUntilThePointerReachesTheDialog) {
  form.Form_Load();
  EXPECT_EQ(form.Label2.foreColor, kBlack);
  form.Label2_MouseMove();
  // Entering a second label doesn't reset the first, so both are red until the dialog itself sees
  // the pointer.
  form.Label10_MouseMove();
  EXPECT_EQ(form.Label2.foreColor, kRed);
  EXPECT_EQ(form.Label10.foreColor, kRed);
  EXPECT_EQ(form.Label1.foreColor, kButtonTextColor);
  // Sets the button text colour on all five labels, including Label2, which was black after the
  // load: it is a fixed colour and not the one from before the hover.
  form.Form_MouseMove();
  for (const Label* label :
       {&form.Label1, &form.Label2, &form.Label10, &form.Label11, &form.Label12})
    EXPECT_EQ(label->foreColor, kButtonTextColor);
}

TEST_F(Form2Dialog, ViewerAndAboutBoxOpenThroughTheHost) {
  form.Form_Load();
  form.Label12_Click();
  form.Label3_Click();
  ASSERT_EQ(host.formsShown.size(), 2u);
  // The viewer opens without an owner, while the about box is owned by the dialog's window.
  EXPECT_EQ(host.formsShown[0], (std::pair{FormId::TextureViewer, WindowHandle{0}}));
  EXPECT_EQ(host.formsShown[1], (std::pair{FormId::AboutBox, kWindow}));

  // The handler has to check the flag itself, because the test calls it directly, as no disabled
  // control would be clicked by a user.
  form.Label12.enabled = false;
  form.Label12_Click();
  EXPECT_EQ(host.formsShown.size(), 2u);
}

// What a save writes for an empty store, in the order of writing. Velikost is held as 1 in the
// record but stored in hundredths, hence "100". The tests of repaired settings compare with this
// list as well, so a changed default or order shows up in several places.
const Writes kDefaultsWritten = {
    {"RotaceX", "0"}, {"RotaceY", "10"},   {"RotaceZ", "40"},      {"Odraz", "0"},
    {"SFPS", "0"},    {"Hrany", "0"},      {"Textura", kTexture},  {"Model", kModel},
    {"RMod", "3"},    {"Filtrovani", "0"}, {"Pruhlednost", "100"}, {"Velikost", "100"},
};

// OK doesn't consult Zmeneno: it writes the full set each time and ends the process with 0.
TEST_F(Form2Dialog, OkWritesAllTwelveKeysInOrderEvenUnchanged) {
  form.Form_Load();
  EXPECT_EQ(Close([&] { form.Label2_Click(); }), 0);
  EXPECT_EQ(writes(), kDefaultsWritten);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Form2Dialog, CancelWritesNothing) {
  form.Form_Load();
  // A drag sets Zmeneno, so the close box would ask at this point; Label1 discards the change
  // without a question.
  form.HScroll1.Drag(50);
  EXPECT_EQ(Close([&] { form.Label1_Click(); }), 0);
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(host.messages.empty());
}

class Form2CloseBox : public Form2Dialog, public ::testing::WithParamInterface<MessageAnswer> {};

// Both answers end the process with 0. Yes saves the full set of twelve keys first, No writes
// nothing, and neither keeps the dialog open.
TEST_P(Form2CloseBox, AsksWhenChangedAndSavesOnYes) {
  form.Form_Load();
  form.HScroll6.Drag(250);
  host.messageAnswers = {GetParam()};
  EXPECT_EQ(Close([&] { form.Form_Unload(); }), 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Přejete si před uzavřením okna uložit nastavení?");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(writes().size(), GetParam() == MessageAnswer::Yes ? 12u : 0u);
}

INSTANTIATE_TEST_SUITE_P(, Form2CloseBox, ::testing::Values(MessageAnswer::Yes, MessageAnswer::No),
                         [](const auto& info) {
                           return std::string(info.param == MessageAnswer::Yes ? "Yes" : "No");
                         });

// Mixes the sources a save draws on. The check boxes are read from the controls, so flipping them
// here without a click is enough. Hrany follows the picture toggle and is written as "1" although
// the flag in memory is -1. Velikost goes from "250" to 2.5 and back to "250". RMod is kept as
// text, so the unknown "4" passes through unchanged.
TEST_F(Form2Dialog, SaveTakesFlagsFromTheControlsAndKeepsStoredTexts) {
  host.numbers.decimalSeparator = ",";
  host.store.Write("RotaceZ", "0,4");  // on the designed position: kept as stored
  host.store.Write("RMod", "4");       // no render mode: written back unchanged
  host.store.Write("Odraz", "1");
  host.store.Write("Velikost", "250");
  form.Form_Load();
  form.Check1.checked = false;
  form.Check2.checked = true;
  form.Image4_Click();
  form.HScroll1.SetValue(37);
  // Dragged rather than set, so that both ways of moving a bar end up in the saved values.
  form.HScroll5.Drag(80);
  EXPECT_EQ(Close([&] { form.Label2_Click(); }), 0);
  EXPECT_EQ(writes(), (Writes{
                          {"RotaceX", "37"},
                          {"RotaceY", "10"},
                          {"RotaceZ", "0,4"},
                          {"Odraz", "0"},
                          {"SFPS", "1"},
                          {"Hrany", "1"},
                          {"Textura", kTexture},
                          {"Model", kModel},
                          {"RMod", "4"},
                          {"Filtrovani", "0"},
                          {"Pruhlednost", "80"},
                          {"Velikost", "250"},
                      }));
}

// The load puts defaults in place of the three unreadable texts, and since OK writes all keys, the
// bad entries are overwritten even though the user changed nothing.
TEST_F(Form2Dialog, UnreadableStoredNumbersAreRepairedByOk) {
  host.store.Write("RotaceX", "abc");
  host.store.Write("Velikost", "x");
  host.store.Write("RMod", "x");
  form.Form_Load();
  EXPECT_EQ(Close([&] { form.Label2_Click(); }), 0);
  EXPECT_EQ(writes(), kDefaultsWritten);
}

TEST_F(Form2Dialog, ValuesThatAreNoTextOpenOnTheDefaultsAndOkWritesTexts) {
  // Spoils every setting at once, not only the numeric ones, so the paths and RMod must fall back
  // to their defaults as well.
  for (const SettingInfo& info : kSettings) host.store.WriteNotText(info.written);
  form.Form_Load();
  // The start-up has reported all but "Hrany", which only the dialog and the scene read.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Chyba 13: nesoulad typů. Nastavení „Hrany“ není uloženo jako text.");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(Close([&] { form.Label2_Click(); }), 0);
  EXPECT_EQ(writes(), kDefaultsWritten);
  // Looks at the store itself and not just at the list of writes, so an entry left behind under a
  // key the dialog did not overwrite would be noticed.
  for (const auto& [key, text] : host.store.Contents()) EXPECT_NE(text, "?") << key;
}

TEST_F(Form2Dialog, AFailingStoreIsNotCaughtWhileSaving) {
  form.Form_Load();
  // The recording store throws before it notes or passes on a write. The very first key therefore
  // fails, and the exception must leave UlozNastaveni instead of being taken for a finished save.
  host.recording.fail = true;
  EXPECT_THROW(form.UlozNastaveni(), StoreError);
}

}  // namespace
}  // namespace kordava
