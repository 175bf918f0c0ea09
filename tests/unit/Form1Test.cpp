#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "engine/ModelFile.h"
#include "saver/Form1.h"

namespace kordava {
namespace {

using testing::FakeHost;
using testing::ProcessEnded;

TEST(DecideMode, FirstTwoCharactersLowerCased) {
  const std::pair<const char*, StartMode> cases[] = {
      {"/s", StartMode::Saver},        {"/S", StartMode::Saver},
      {"/s 1234", StartMode::Saver},   {"/p", StartMode::Preview},
      {"/P 1234", StartMode::Preview}, {"/p1234", StartMode::Preview},
      {"", StartMode::Settings},       {"/", StartMode::Settings},
      {"/c", StartMode::Settings},     {"/c:1234", StartMode::Settings},
      {"/C 99", StartMode::Settings},  {"/a", StartMode::Settings},
      {"-s", StartMode::Settings},     {" /s", StartMode::Settings},
  };
  for (auto [line, mode] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(DecideMode(line), mode);
  }
}

// Records what Form1 does to its window, in order.
class FakeWindow : public Form1Window {
 public:
  std::vector<std::string> calls;
  std::function<void()> onUnload;
  bool topmostWorks = true;

  void SetMaximized() override { calls.push_back("maximize"); }
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }
  void Unload() override {
    calls.push_back("unload");
    if (onUnload) onUnload();
  }
  bool SetTopmost() override {
    calls.push_back("topmost");
    return topmostWorks;
  }
  WindowHandle Handle() override { return 42; }
};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() : form(host, window, record) {
    window.onUnload = [this] { form.Form_Unload(); };
    host.presentFiles = {"C:\\Saver\\Kordava\\textura1.jpg", "C:\\Saver\\Kordava\\model1.3ds"};
  }
  // Runs Form_Load; the exit code when it ended the process, -1 when it returned.
  int Load() {
    try {
      form.Form_Load();
      return -1;
    } catch (const ProcessEnded& end) {
      fatal = end.fatalMessage;
      return end.exitCode;
    }
  }

  FakeHost host;
  FakeWindow window;
  NastaveniRecord record;
  Form1 form;
  std::string fatal;
};

TEST_F(Form1Test, PreviewHidesAndEnds) {
  host.commandLine = "/p 1234";
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"maximize", "hide"}));
  EXPECT_TRUE(host.cursorCalls.empty());
  EXPECT_TRUE(host.formsShown.empty());
}

TEST_F(Form1Test, SettingsModeHidesAndOpensTheDialogWithoutOwner) {
  for (const char* line : {"", "/c", "/c:5678", "/a", "-s"}) {
    SCOPED_TRACE(line);
    FakeHost h;
    FakeWindow w;
    NastaveniRecord r;
    Form1 f(h, w, r);
    h.commandLine = line;
    EXPECT_NO_THROW(f.Form_Load());
    EXPECT_EQ(w.calls, (std::vector<std::string>{"maximize", "hide"}));
    ASSERT_EQ(h.formsShown.size(), 1u);
    EXPECT_EQ(h.formsShown[0].first, FormId::SettingsDialog);
    EXPECT_EQ(h.formsShown[0].second, 0u);
    EXPECT_TRUE(h.cursorCalls.empty());
    EXPECT_TRUE(h.messages.empty());
    EXPECT_EQ(r.RotaceZ, 40);  // the settings were read first
  }
}

TEST_F(Form1Test, AnEarlierInstanceEndsEveryModeSilently) {
  for (const char* line : {"/s", "/p", "", "/c"}) {
    SCOPED_TRACE(line);
    FakeHost h;
    FakeWindow w;
    NastaveniRecord r;
    Form1 f(h, w, r);
    h.commandLine = line;
    h.earlierInstance = true;
    EXPECT_THROW(f.Form_Load(), ProcessEnded);
    EXPECT_TRUE(w.calls.empty());
    EXPECT_TRUE(h.messages.empty());
    EXPECT_TRUE(h.formsShown.empty());
    EXPECT_EQ(r.RotaceZ, 40);
  }
}

TEST_F(Form1Test, SaverWarnsAboutTheTextureThenTheModelAndRuns) {
  host.commandLine = "/S";
  host.presentFiles.clear();
  host.onPump = [this] { form.Form_KeyPress(); };
  EXPECT_EQ(Load(), 0);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text,
            "Nastavená textura nenalezena, zobrazení nebude správné. Texturu změňte v menu "
            "Nastavení");
  EXPECT_EQ(host.messages[1].text,
            "Nastavený model nenalezen, zobrazení nebude správné. Model změňte v menu Nastavení");
  for (const auto& m : host.messages) {
    EXPECT_EQ(m.caption, "");  // the application title
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(window.calls, (std::vector<std::string>{"maximize", "topmost", "show", "unload"}));
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.pumps, 1);
}

TEST_F(Form1Test, SaverWarnsAboutATextureOrModelTooLargeWithTheLimit) {
  // A BMP header of 16384 x 16384 pixels, and a sparse model file one byte over the cap.
  const auto folder = std::filesystem::temp_directory_path();
  const std::string texture = (folder / "kordava-form1-large.bmp").string();
  const std::string model = (folder / "kordava-form1-large.3ds").string();
  {
    std::vector<std::uint8_t> bmp(54, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(10, 54), put32(14, 40), put32(18, 16384), put32(22, 16384);
    bmp[26] = 1, bmp[28] = 24;
    std::ofstream(texture, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), 54);
    std::ofstream(model, std::ios::binary).put('M');
    std::filesystem::resize_file(model, kMaxModelFileBytes + 1);
  }
  host.commandLine = "/s";
  host.store.Write("Textura", texture);
  host.store.Write("Model", model);
  host.presentFiles = {texture, model};
  host.onPump = [this] { form.Form_KeyPress(); };
  EXPECT_EQ(Load(), 0);
  std::filesystem::remove(texture);
  std::filesystem::remove(model);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text,
            "Nastavená textura je příliš velká (nejvýše 67108864 pixelů celkem), zobrazení "
            "nebude správné. Texturu změňte v menu Nastavení");
  EXPECT_EQ(host.messages[1].text,
            "Nastavený model je příliš velký (soubor smí mít nejvýše 1024 MB), zobrazení nebude "
            "správné. Model změňte v menu Nastavení");
  EXPECT_EQ(host.messages[1].icon, MessageIcon::Critical);
}

TEST_F(Form1Test, TheEleventhMouseMoveStopsTheSaver) {
  host.commandLine = "/s";
  int moves = 0;
  host.onPump = [&] {
    EXPECT_EQ(form.Konec(), kFalse) << "the loop ran after the stop";
    form.Form_MouseMove();
    ++moves;
  };
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(moves, 11);
  EXPECT_EQ(form.PohybMysi(), 11);
  EXPECT_EQ(form.Konec(), kTrue);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
}

TEST_F(Form1Test, ASystemCloseEndsTheSaverAndShowsTheCursorOnce) {
  host.commandLine = "/s";
  host.onPump = [this] {
    form.Form_Unload();  // WM_DESTROY without a stop event
    form.Form_Unload();
  };
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(form.Konec(), kFalse);
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
}

TEST_F(Form1Test, AnUnreadableStoredNumberEndsTheSaverButNotTheSettingsDialog) {
  host.store.Write("RotaceX", "abc");
  host.commandLine = "/s";
  EXPECT_EQ(Load(), 1);
  EXPECT_NE(fatal.find("RotaceX"), std::string::npos);
  EXPECT_TRUE(window.calls.empty());

  FakeHost h;
  FakeWindow w;
  NastaveniRecord r;
  Form1 f(h, w, r);
  h.store.Write("RotaceX", "abc");
  h.commandLine = "/c";
  EXPECT_NO_THROW(f.Form_Load());
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(h.messages[0].icon, MessageIcon::Critical);
  EXPECT_NE(h.messages[0].text.find("abc"), std::string::npos);
  EXPECT_EQ(r.RotaceX, 0);
  EXPECT_EQ(h.formsShown.size(), 1u);
}

TEST(VzdyNahore, WritesTheOutcomeIntoTheFlag) {
  FakeWindow window;
  std::int16_t flag = kTrue;
  window.topmostWorks = false;
  Form1::VzdyNahore(window, flag);
  EXPECT_EQ(flag, kFalse);
  window.topmostWorks = true;
  Form1::VzdyNahore(window, flag);
  EXPECT_EQ(flag, kTrue);
}

}  // namespace
}  // namespace kordava
