/*
 * Checks the about window's fixed texts and its behaviour without a real desktop. Each behaviour
 * test builds a form on its own FakeHost, calls the handlers directly and reads back what the host
 * recorded: addresses opened and message boxes shown. The text tests need no form and compare the
 * message functions and label constants with literal wording.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeHost.h"
#include "dialogs/about/Form4.h"

namespace kordava {
namespace {

using testing::FakeHost;
using testing::ShownMessage;

// Splits at each CR LF pair and keeps empty pieces, so "a\r\n" gives "a" and "", and an empty text
// gives one empty line. A lone CR or LF stays inside its line for the caller to find.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find("\r\n", start);
    // On the last piece `end` is npos, and substr cuts the oversized count to what is left.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

TEST(Form4, EngineMessageHasSixteenLinesAndNoFinalBreak) {
  const std::string text = EngineMessageText();
  const auto lines = SplitCrLf(text);
  // Stops the test here on a wrong count, since lines[2] and lines[15] are indexed below.
  ASSERT_EQ(lines.size(), 16u);
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  EXPECT_EQ(lines[2], "Optimalizovaná podpora Hardware T&L");
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(lines[15].rfind("Více na ", 0), 0u);
  EXPECT_NE(text.back(), '\n');
}

TEST(Form4, MakerMessageKeepsTheAmpersand) {
  EXPECT_EQ(MakerMessageText(),
            "Tvorba freeware&shareware Software a elektroniky\r\nVíce na www.varnel.example");
}

TEST(Form4, LabelTextsAsWritten) {
  const std::string_view label6 = form4::kLabel6;
  EXPECT_EQ(label6.size(), 77u);
  EXPECT_EQ(label6.substr(0, 5), "v1.0.");
  // The layout adds up to the 77 characters: 5 of version, 63 blanks up to index 68, 4 of "Id.:",
  // then 5 digits from index 72.
  EXPECT_EQ(label6.find_first_not_of(' ', 5), 5u + 63);
  EXPECT_EQ(label6.substr(68, 4), "Id.:");
  EXPECT_TRUE(
      std::all_of(label6.begin() + 72, label6.end(), [](char c) { return c >= '0' && c <= '9'; }));
  EXPECT_EQ(form4::kLabel7, "Tento spořič musí být ve složce \"...\\WINDOWS\\system32\".");
  EXPECT_EQ(form4::kLabel8,
            "Kliknutím na text \"Model\" můžete otevřít model ve formátu 3DS (3DS Max) a "
            "kliknutím na tlačítko \"Textura\" si zvolte texturu (*.JPG, *.BMP, atd.)");
}

TEST(Form4, ClicksOpenTheirOwnTargets) {
  FakeHost host;
  Form4 form(host);
  form.Image1_Click();
  form.Label4_Click();
  // Comparing the whole vector checks the order and that each click opened exactly one address.
  EXPECT_EQ(host.shellOpened, (std::vector<std::string>{"http://www.truevision3d.example",
                                                        "http://www.varnel.example"}));
  EXPECT_TRUE(host.messages.empty());

  form.Image2_Click();
  form.Image3_Click();
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].caption, "Truevision 3D Engine");
  EXPECT_EQ(host.messages[0].text, EngineMessageText());
  EXPECT_EQ(host.messages[1].caption, "Varnel Software");
  EXPECT_EQ(host.messages[1].text, MakerMessageText());
  for (const ShownMessage& box : host.messages) {
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
  }
  // Still the two from before, so the message box clicks opened no address.
  EXPECT_EQ(host.shellOpened.size(), 2u);
}

TEST(Form4, LoadShowsTheWindowIconAndTheClickablesShowTheQuestionCursor) {
  FakeHost host;
  Form4 form(host);
  // Read before Form_Load so that the next check proves the load sets the picture.
  EXPECT_EQ(form.Image1.picture, 0);
  form.Form_Load();
  EXPECT_EQ(form.Image1.picture, form4::kWindowIcon);
  EXPECT_EQ(form.Caption, "O programu");
  const std::initializer_list<const Control*> clickables = {&form.Image1, &form.Image2,
                                                            &form.Image3, &form.Label4};
  for (const Control* clickable : clickables) EXPECT_EQ(clickable->pointer, Pointer::ArrowQuestion);
  for (const Label* label : {&form.Label1, &form.Label2, &form.Label3, &form.Label5, &form.Label6,
                             &form.Label7, &form.Label8})
    EXPECT_EQ(label->pointer, Pointer::Default);
  // The notes wrap and centre in white on the black panel; the other labels size to their text.
  EXPECT_EQ(form.Label7.foreColor, kWhite);
  EXPECT_EQ(form.Label8.alignment, Alignment::Center);
  EXPECT_FALSE(form.Label8.autoSize);
  EXPECT_TRUE(form.Label6.autoSize);
  EXPECT_EQ(form.Label6.text, form4::kLabel6);
}

}  // namespace
}  // namespace kordava
