// The settings dialog's texture and model choosers and its polygon count.
#include <gtest/gtest.h>

#include "Form2Fixture.h"

namespace kordava {
namespace {

using testing::Form2Dialog;
using testing::kModel;
using testing::kTexture;
using testing::kTifTexture;
using testing::kWindow;

// Descriptions and patterns alternate, separated by bars. The expected strings are written out
// here, so a change to the dialog's filters must be repeated in these two.
constexpr char kTextureFilter[] = "JPG File|*.jpg|BMP File|*.bmp|Vše|*.*";
constexpr char kModelFilter[] = "3DS Model|*.3ds|Vše|*.*";

class Form2Choosers : public Form2Dialog {
 protected:
  void SetUp() override {
    // Set before the load, so that "500" is already on Label20 and a test can tell a label left
    // alone from one that was recounted.
    counter.total = 500;
    form.Form_Load();
    // The load itself counts the model once; clearing the list leaves only the counts a test
    // causes.
    counter.calls.clear();
  }
};

// No answers are queued, so both choosers come back cancelled. Paths, boxes, viewer label and
// polygon count stay as they were and no count is run, yet Zmeneno is set: opening a chooser is
// enough.
TEST_F(Form2Choosers, CancelChangesNothingButCountsAsAChange) {
  form.Label10_Click();
  form.Label11_Click();
  ASSERT_EQ(host.openFileRequests.size(), 2u);
  EXPECT_EQ(host.openFileRequests[0].filter, kTextureFilter);
  EXPECT_EQ(host.openFileRequests[1].filter, kModelFilter);
  EXPECT_EQ(host.openFileRequests[0].owner, kWindow);
  EXPECT_TRUE(form.CommonDialog1.cancelError);
  EXPECT_EQ(record.Textura, kTexture);
  EXPECT_EQ(record.Model, kModel);
  EXPECT_EQ(form.Text1.text, kTexture);
  EXPECT_EQ(form.Text2.text, kModel);
  EXPECT_TRUE(form.Label12.enabled);
  EXPECT_EQ(form.Label20.text, "Počet poligonů : 500");
  EXPECT_TRUE(counter.calls.empty());
  EXPECT_EQ(form.Zmeneno, kTrue);
}

TEST_F(Form2Choosers, TextureChooserSetsPathBoxAndViewerLabel) {
  // Only the last three letters decide, so "b.jpeg" ends in "peg" and is not viewable. The rows
  // alternate so that Label12 has to be switched on as well as off.
  const std::pair<const char*, bool> choices[] = {{kTifTexture, false},
                                                  {"D:\\A.BMP", true},
                                                  {"D:\\b.jpeg", false},
                                                  {"D:\\c.Jpg", true},
                                                  {"D:\\d.png", false}};
  for (auto [path, viewable] : choices) {
    SCOPED_TRACE(path);
    host.openFileAnswers = {std::string(path)};
    form.Label10_Click();
    EXPECT_EQ(record.Textura, path);
    EXPECT_EQ(form.Text1.text, path);
    EXPECT_EQ(form.Label12.enabled, viewable);
  }
  EXPECT_EQ(form.Text1.foreColor, kBlack);
}

TEST_F(Form2Choosers, ModelChooserCountsTheNewModel) {
  counter.total = 1048576;
  host.openFileAnswers = {"D:\\models\\ship.3ds"};
  form.Label11_Click();
  EXPECT_EQ(record.Model, "D:\\models\\ship.3ds");
  EXPECT_EQ(form.Text2.text, "D:\\models\\ship.3ds");
  ASSERT_EQ(counter.calls.size(), 1u);
  EXPECT_EQ(counter.calls[0],
            (std::pair<WindowHandle, std::string>{kWindow, "D:\\models\\ship.3ds"}));
  EXPECT_EQ(form.Label20.text, "Počet poligonů : 1048576");  // digits only, no grouping
  EXPECT_EQ(form.Zmeneno, kTrue);
}

// Both choosers share one CommonDialog1, whose file name survives from call to call. The model
// chooser is therefore offered the texture "D:\t.bmp", and after the cancelled third call the
// fourth is still offered "D:\m.3ds".
TEST_F(Form2Choosers, ChosenNameIsOfferedByTheNextChooserOfEitherKind) {
  host.openFileAnswers = {"D:\\t.bmp", "D:\\m.3ds", std::nullopt, "D:\\u.jpg"};
  form.Label10_Click();
  form.Label11_Click();
  form.Label10_Click();  // cancelled: the name stays
  form.Label11_Click();
  ASSERT_EQ(host.openFileRequests.size(), 4u);
  EXPECT_EQ(host.openFileRequests[0].fileName, "");
  EXPECT_EQ(host.openFileRequests[1].fileName, "D:\\t.bmp");
  EXPECT_EQ(host.openFileRequests[2].fileName, "D:\\m.3ds");
  EXPECT_EQ(host.openFileRequests[3].fileName, "D:\\m.3ds");
  EXPECT_EQ(record.Model, "D:\\u.jpg");  // "Vše" lets any file through
}

// Neither name is in presentFiles. The choosers take the path without checking that it exists, and
// the black set by the load stays.
TEST_F(Form2Choosers, TypedNameOfAMissingFileIsTakenAndColoursStayAsTheyWere) {
  host.openFileAnswers = {"D:\\nowhere.jpg", "D:\\nowhere.3ds"};
  form.Label10_Click();
  form.Label11_Click();
  EXPECT_EQ(record.Textura, "D:\\nowhere.jpg");
  EXPECT_EQ(record.Model, "D:\\nowhere.3ds");
  EXPECT_EQ(form.Text1.foreColor, kBlack);
  EXPECT_EQ(form.Text2.foreColor, kBlack);
}

// Uses the plain dialog fixture because the load has to run with both files missing; Form2Choosers
// would already have loaded. The path colours are decided during the load and the choosers don't
// touch them, so even a file that exists leaves the box red.
TEST_F(Form2Dialog, RedPathStaysRedAfterALaterChoice) {
  // Both stored files missing and both choosers cancelled during the load: both boxes red.
  host.presentFiles = {"D:\\there.jpg", "D:\\there.3ds"};
  form.Form_Load();
  ASSERT_EQ(form.Text1.foreColor, kRed);
  ASSERT_EQ(form.Text2.foreColor, kRed);
  host.openFileAnswers = {"D:\\there.jpg", "D:\\there.3ds"};
  form.Label10_Click();
  form.Label11_Click();
  EXPECT_EQ(form.Text1.text, "D:\\there.jpg");
  EXPECT_EQ(form.Text1.foreColor, kRed);
  EXPECT_EQ(form.Text2.foreColor, kRed);
}

// The path is stored and shown before the count runs, so a failing engine leaves the new model in
// place beside the old count of 500. The error is swallowed without a box, and the choice still
// counts as a change.
TEST_F(Form2Choosers, EngineFailureEndsTheModelChooserQuietly) {
  counter.fail = true;
  host.openFileAnswers = {"D:\\broken.3ds"};
  form.Label11_Click();
  EXPECT_EQ(record.Model, "D:\\broken.3ds");
  EXPECT_EQ(form.Text2.text, "D:\\broken.3ds");
  EXPECT_EQ(form.Label20.text, "Počet poligonů : 500");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(form.Zmeneno, kTrue);

  // Outside a chooser a failing count is not caught.
  EXPECT_THROW(form.SpocitejPolygony(), std::runtime_error);
}

}  // namespace
}  // namespace kordava
