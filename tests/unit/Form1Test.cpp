/*
 * Drives the saver's start-up and run loop through fakes and checks what reaches the window, the
 * host and the settings record. Pure helpers (command line parsing, monitor layout, frame pacing)
 * are tested from tables first. The Form1 tests then set a command line, stored settings and
 * present files, hook onPump to inject events from inside the loop, and call Form_Load. That call
 * returns in settings mode; otherwise it ends in a ProcessEnded exception, which Load turns into
 * an exit code. Because the loop runs inside Form_Load, onPump must be set before it and must
 * eventually stop the loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "engine/models/ModelFile.h"
#include "saver/Form1.h"

namespace kordava {
namespace {

using testing::FakeHost;
using testing::ProcessEnded;

// The rows fix the parser's rules. Letters match in either case, and a number may follow a colon,
// blanks or nothing at all. A number that is negative, too large or followed by other characters
// yields window 0 but keeps the mode. "/s" drops its number. The dash form of preview counts only
// with a usable number, so "-p 1234" is a preview while "-p x" falls back to settings. A leading
// blank makes the switch unknown.
TEST(ParseStart, TheSwitchAndTheWindowAfterIt) {
  constexpr auto P = StartMode::Preview, S = StartMode::Saver, C = StartMode::Settings;
  const std::pair<const char*, StartRequest> cases[] = {
      {"/s", {S, 0}},         {"/S", {S, 0}},
      {"/s 1234", {S, 0}},    {"/p", {P, 0}},
      {"/P 1234", {P, 1234}}, {"/p:1234", {P, 1234}},
      {"/p1234", {P, 1234}},  {"/p  \t66154 ", {P, 66154}},
      {"-p 1234", {P, 1234}}, {"-P:77", {P, 77}},
      {"/p abc", {P, 0}},     {"/p 12x", {P, 0}},
      {"/p -5", {P, 0}},      {"/p 99999999999999999999999", {P, 0}},  // more than a handle holds
      {"/p 0", {P, 0}},       {"-p", {C, 0}},  // no window: as any other unknown switch
      {"-p x", {C, 0}},       {"", {C, 0}},
      {"/", {C, 0}},          {"/c", {C, 0}},
      {"/c:1234", {C, 1234}}, {"/C 99", {C, 99}},
      {"-c:5", {C, 5}},       {"/c:", {C, 0}},
      {"/c:12ab", {C, 0}},    {"/a", {C, 0}},
      {"/a 1234", {C, 0}},    {"-s", {C, 0}},
      {" /s", {C, 0}},
  };
  for (auto [line, request] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParseStart(line), request);
    // DecideMode must agree with the mode part of ParseStart on each line, so a rule changed in
    // one has to hold in the other.
    EXPECT_EQ(DecideMode(line), request.mode);
  }
}

// Monitors and the window are edges in screen coordinates (left, top, right, bottom), while
// viewports are x, y, width and height from the window's top left corner. With the primary at 0, 0
// to 2560, 1440 and a second monitor at -1280, 200 to 0, 1224, the window starts at -1280, 0. The
// second viewport is then 0, 200, 1280, 1024 and the primary moves to x = 1280.
TEST(LayOutMonitors, TheWindowCoversEveryMonitorAndEachGetsAViewport) {
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    ScreenRect window;
    // The other viewports keep the order of the monitor list; only the primary is moved to the
    // end, even when it came first or in the middle.
    std::vector<Viewport> viewports;  // the primary's last
  };
  const Case cases[] = {
      {"one monitor", {{{0, 0, 1920, 1080}, true}}, {0, 0, 1920, 1080}, {{0, 0, 1920, 1080, true}}},
      {"side by side",
       {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 1080}, false}},
       {0, 0, 3840, 1080},
       {{1920, 0, 1920, 1080, false}, {0, 0, 1920, 1080, true}}},
      {"stacked",
       {{{0, 0, 1280, 1024}, true}, {{0, 1024, 1280, 2048}, false}},
       {0, 0, 1280, 2048},
       {{0, 1024, 1280, 1024, false}, {0, 0, 1280, 1024, true}}},
      {"left of the primary, another size",
       {{{0, 0, 2560, 1440}, true}, {{-1280, 200, 0, 1224}, false}},
       {-1280, 0, 2560, 1440},
       {{0, 200, 1280, 1024, false}, {1280, 0, 2560, 1440, true}}},
      {"above the primary",
       {{{-300, -1200, 1300, 0}, false}, {{0, 0, 1024, 768}, true}},
       {-300, -1200, 1300, 768},
       {{0, 0, 1600, 1200, false}, {300, 1200, 1024, 768, true}}},
      {"overlapping at the origin",
       {{{0, 0, 1024, 768}, true}, {{0, 0, 1600, 1200}, false}},
       {0, 0, 1600, 1200},
       {{0, 0, 1600, 1200, false}, {0, 0, 1024, 768, true}}},
      {"three in a row, the primary in the middle",
       {{{-1920, 0, 0, 1080}, false}, {{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 1080}, false}},
       {-1920, 0, 3840, 1080},
       {{0, 0, 1920, 1080, false}, {3840, 0, 1920, 1080, false}, {1920, 0, 1920, 1080, true}}},
      {"a monitor without area is left out",
       {{{0, 0, 800, 600}, true}, {{800, 0, 800, 600}, false}},
       {0, 0, 800, 600},
       {{0, 0, 800, 600, true}}},
      {"none", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MonitorLayout layout = LayOutMonitors(c.monitors);
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.viewports, c.viewports);
  }
}

// The schedule advances from the due time, not from the moment a frame really began. Frames at 0
// and 30 make the next due at 60; the one begun at 61 still leaves 90 as the next due time, hence
// the wait of 5 at 85. Only when the pace has fallen far behind does it restart from now: the
// frame at 500 makes the next due at 530, so 510 waits 20.
TEST(FramePace, AtMostOneFrameAnIntervalWithoutCatchingUp) {
  using namespace std::chrono_literals;
  using Clock = FramePace::Clock;
  FramePace pace(Clock::duration(30ms));
  // A start well away from the clock's zero shows that the first frame needs no wait because
  // nothing has begun yet, not because the time happens to be zero.
  const Clock::time_point t0{1h};
  // (moment, the wait asked there, whether a frame then begins)
  const struct {
    std::chrono::milliseconds at, wait;
  } steps[] = {
      {0ms, 0ms},                   // the first frame at once
      {10ms, 20ms},                 // too early
      {30ms, 0ms},                  // on time
      {61ms, 0ms},                  // a little late: due at 60
      {85ms, 5ms},                  // the next stays due at 90, so the rate holds
      {90ms, 0ms},   {500ms, 0ms},  // far behind: one frame now,
      {510ms, 20ms},                // and the next one interval later, not a burst
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at.count());
    EXPECT_EQ(pace.WaitBefore(t0 + step.at), step.wait);
    // A frame begins only when no wait was asked. Calling FrameBegins after a refused attempt
    // would shift the schedule and spoil the later rows.
    if (step.wait == 0ms) pace.FrameBegins(t0 + step.at);
  }
  // An interval of zero means no pacing: even at the very moment a frame began, the next may
  // start.
  FramePace unpaced(Clock::duration::zero());
  unpaced.FrameBegins(t0);
  EXPECT_EQ(unpaced.WaitBefore(t0), Clock::duration::zero());
}

// Dimmed counts as drawing, so a test for "not On" in place of "is Off" would fail here.
TEST(PausesDrawing, OnlyWhileTheDisplayIsOff) {
  EXPECT_TRUE(PausesDrawing(DisplayState::Off));
  EXPECT_FALSE(PausesDrawing(DisplayState::On));
  EXPECT_FALSE(PausesDrawing(DisplayState::Dimmed));
}

// Records what Form1 does to its window, in order.
class FakeWindow : public Form1Window {
 public:
  std::vector<std::string> calls;
  // The fixture connects this to Form_Unload, so that Unload leads back into the form as
  // destroying a real window would. Windows built inside a test leave it empty, which is why
  // Unload checks it before the call.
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

  // Empty by default, and then the saver places nothing: the expected calls of such tests contain
  // no "place".
  std::vector<Monitor> monitors;
  std::vector<ScreenRect> placed;
  // With the default 0, a preview request for a nonzero window is refused; a test that wants a
  // running preview sets this to the number on its command line.
  WindowHandle previewParent = 0;  // the one window a preview can be opened in
  bool parentAlive = true;
  std::vector<Monitor> Monitors() override { return monitors; }
  void Place(const ScreenRect& rect) override {
    calls.push_back("place");
    placed.push_back(rect);
  }
  bool OpenPreview(WindowHandle parent) override {
    // The attempt is recorded before the answer, so a refused preview still shows up in the calls.
    calls.push_back("preview " + std::to_string(parent));
    return parent == previewParent;
  }
  bool PreviewParentAlive() override { return parentAlive; }
};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() : form(host, window, record) {
    // The lambda captures the fixture, so the form is reached through a member that outlives each
    // Load.
    window.onUnload = [this] { form.Form_Unload(); };
    // With both default files present the start-up has nothing to warn about. Tests of the
    // warnings clear or replace this set.
    host.presentFiles = {"C:\\Saver\\Kordava\\textura1.jpg", "C:\\Saver\\Kordava\\model1.3ds"};
  }
  // Runs Form_Load; the exit code when it ended the process, -1 when it returned.
  int Load() {
    try {
      form.Form_Load();
      return -1;
    } catch (const ProcessEnded& end) {
      // The message is kept because the exit code alone doesn't tell a quiet end from one that
      // reports an error.
      fatal = end.fatalMessage;
      return end.exitCode;
    }
  }

  FakeHost host;
  FakeWindow window;
  NastaveniRecord record;
  // Declared after host, window and record because members are built in declaration order and the
  // form's constructor receives those three.
  Form1 form;
  std::string fatal;
};

TEST_F(Form1Test, PreviewHidesAndEnds) {
  host.commandLine = "/p 1234";  // a number, but no window the preview can be made in
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"maximize", "preview 1234", "hide"}));
  EXPECT_TRUE(host.cursorCalls.empty());
  EXPECT_TRUE(host.formsShown.empty());
}

TEST_F(Form1Test, PreviewWithoutAUsableWindowHidesAndEnds) {
  for (const char* line : {"/p", "/p abc", "/P:99"}) {
    SCOPED_TRACE(line);
    FakeHost h;
    FakeWindow w;
    NastaveniRecord r;
    Form1 f(h, w, r);
    w.previewParent = 1234;
    h.commandLine = line;
    EXPECT_THROW(f.Form_Load(), ProcessEnded);
    std::vector<std::string> expected{"maximize", "hide"};
    // Only "/P:99" carries a number, so only there is a preview attempted, and it is refused
    // because 99 is not 1234. The other two lines parse to window 0 and go straight from
    // "maximize" to "hide".
    if (std::string(line) == "/P:99") expected.insert(expected.begin() + 1, "preview 99");
    EXPECT_EQ(w.calls, expected);
    // No pump means the process ended before the loop was entered.
    EXPECT_EQ(h.pumps, 0);
  }
}

TEST_F(Form1Test, APreviewIsOnlyLookedAtAndEndsWhenItsParentGoes) {
  // Missing files, keys and mouse moves, an earlier instance: none of them shows, stops or
  // turns away the preview; it paces itself and ends when the control panel's window goes.
  host.commandLine = "/p 66154";
  host.presentFiles.clear();
  host.earlierInstance = true;
  window.previewParent = 66154;
  host.onPump = [this] {
    form.Form_KeyPress();
    // Twenty moves on each pump are more than the eleven that stop the saver, so a preview that
    // counted them like the saver would end on the first pump.
    for (int i = 0; i < 20; ++i) form.Form_MouseMove();
    if (host.pumps == 40) window.parentAlive = false;
  };
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"maximize", "preview 66154"}));
  EXPECT_TRUE(form.InPreview());
  // The stop flag stays unset: the loop ended because the parent was gone, not because an event
  // asked for a stop.
  EXPECT_EQ(form.Konec(), kFalse);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.cursorCalls.empty());
  EXPECT_EQ(host.pumps, 40);
  // Every turn after the first frame waited, none longer than a frame.
  ASSERT_FALSE(host.waits.empty());
  for (const auto wait : host.waits) {
    EXPECT_GT(wait, wait.zero());
    EXPECT_LE(std::chrono::duration<double>(wait).count(), 1.0 / Form1::kPreviewFramesPerSecond);
  }
}

TEST_F(Form1Test, APreviewEndsWhenItsWindowIsDestroyed) {
  host.commandLine = "/p:5";
  window.previewParent = 5;
  // The parent stays alive here, so the unload alone has to end the loop, and after a single pump.
  host.onPump = [this] { form.Form_Unload(); };  // the child's WM_DESTROY
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(host.pumps, 1);
  EXPECT_TRUE(host.cursorCalls.empty());
}

// The same stored text ends the saver with a message naming the key, but a preview exits with 1
// and an empty message. No window call is recorded, which shows that the settings are read before
// the window is maximized.
TEST_F(Form1Test, AnUnreadableStoredNumberEndsThePreviewQuietly) {
  host.store.Write("RotaceX", "abc");
  host.commandLine = "/p 5";
  window.previewParent = 5;
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(fatal, "");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(Form1Test, SettingsModeHidesAndOpensTheDialogOwnedByTheWindowNamed) {
  for (auto [line, owner] : {std::pair<const char*, WindowHandle>{"", 0},
                             {"/c", 0},
                             {"/c:5678", 5678},
                             {"/C 77", 77},
                             {"/a", 0},
                             {"-s", 0}}) {
    SCOPED_TRACE(line);
    FakeHost h;
    FakeWindow w;
    NastaveniRecord r;
    Form1 f(h, w, r);
    h.commandLine = line;
    // Settings mode is the one start that comes back from Form_Load: the process has to live on
    // while the dialog is open.
    EXPECT_NO_THROW(f.Form_Load());
    EXPECT_EQ(w.calls, (std::vector<std::string>{"maximize", "hide"}));
    ASSERT_EQ(h.formsShown.size(), 1u);
    EXPECT_EQ(h.formsShown[0].first, FormId::SettingsDialog);
    EXPECT_EQ(h.formsShown[0].second, owner);
    EXPECT_TRUE(h.cursorCalls.empty());
    EXPECT_TRUE(h.messages.empty());
    EXPECT_EQ(r.RotaceZ, 40);  // the settings were read first
  }
}

// The settings are read even here, as RotaceZ = 40 shows, but the process ends before the first
// window call. An earlier instance doesn't turn away a preview, so "/p" is not in this list.
TEST_F(Form1Test, AnEarlierInstanceEndsTheSaverAndTheDialogSilently) {
  for (const char* line : {"/s", "", "/c", "/c:1234"}) {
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
  // The warnings don't stop the start: the saver goes on into its loop, and the key press on the
  // first pump ends it.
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
  // False hides the cursor and true shows it, so the list stands for one balanced pair.
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.pumps, 1);
}

TEST_F(Form1Test, SaverWarnsAboutATextureOrModelTooLargeWithTheLimit) {
  // A black 1-bit BMP of 8192 x 8193 pixels (its rows a sparse 8 MB), and a sparse model file
  // one byte over the cap.
  const auto folder = std::filesystem::temp_directory_path();
  const std::string texture = (folder / "kordava-form1-large.bmp").string();
  const std::string model = (folder / "kordava-form1-large.3ds").string();
  {
    // The 62 bytes are a 14-byte file header, a 40-byte info header and two 4-byte palette
    // entries. At one bit per pixel a row of 8192 pixels takes 1024 bytes. The image has 8192 x
    // 8193 = 67117056 pixels, one row over the limit of 67108864.
    std::vector<std::uint8_t> bmp(62, 0);
    // BMP header fields are little-endian, so the value is stored byte by byte, lowest first,
    // whatever the byte order of the machine.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(10, 62), put32(14, 40), put32(18, 8192), put32(22, 8193);
    bmp[26] = 1, bmp[28] = 1;
    std::ofstream(texture, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), 62);
    std::filesystem::resize_file(texture, 62 + 1024 * 8193);
    std::ofstream(model, std::ios::binary).put('M');
    std::filesystem::resize_file(model, kMaxModelFileBytes + 1);
  }
  host.commandLine = "/s";
  host.store.Write("Textura", texture);
  host.store.Write("Model", model);
  // Both files are reported as present, so the warnings can only come from their size.
  host.presentFiles = {texture, model};
  host.onPump = [this] { form.Form_KeyPress(); };
  EXPECT_EQ(Load(), 0);
  // Removed before the first ASSERT, which would leave the test on failure and keep the large
  // files on disk.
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

TEST_F(Form1Test, TheSaverCoversEveryMonitorAndFollowsTheirChanges) {
  host.commandLine = "/s";
  window.monitors = {{{0, 0, 1920, 1080}, true}, {{-1280, 0, 0, 1024}, false}};
  host.onPump = [this] {
    if (host.pumps == 1) {
      // A monitor is unplugged while the saver runs.
      window.monitors.pop_back();
      form.Form_DisplayChange();
    } else {
      form.Form_KeyPress();
    }
  };
  EXPECT_EQ(Load(), 0);
  // The first "place" comes before "show", so the window already covers the monitors when it
  // appears; the second follows the unplugged monitor.
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"maximize", "topmost", "place", "show", "place", "unload"}));
  EXPECT_EQ(window.placed, (std::vector<ScreenRect>{{-1280, 0, 1920, 1080}, {0, 0, 1920, 1080}}));
  EXPECT_EQ(form.Viewports(), (std::vector<Viewport>{{0, 0, 1920, 1080, true}}));
  EXPECT_EQ(form.LayoutCount(), 2);
  // One window: the cursor hidden and shown once, whatever the number of monitors.
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
}

TEST_F(Form1Test, ADisplayChangeOutsideTheSaverLaysNothingOut) {
  host.commandLine = "/c";
  // A monitor is listed so that a layout, if one were made, would show up in both the count and
  // the placed rectangles.
  window.monitors = {{{0, 0, 800, 600}, true}};
  EXPECT_EQ(Load(), -1);
  form.Form_DisplayChange();
  EXPECT_EQ(form.LayoutCount(), 0);
  EXPECT_TRUE(window.placed.empty());
}

// Off arrives on pump 1, so each turn from then on waits first, until Dimmed arrives on pump 4.
// Pumps 5 and 6 add no wait, and the key on pump 6 ends the run, which shows that events still get
// through.
TEST_F(Form1Test, WhileTheDisplayIsOffTheSaverOnlyWaitsForEvents) {
  host.commandLine = "/s";
  host.onPump = [this] {
    if (host.pumps == 1) form.Form_DisplayState(DisplayState::Off);
    if (host.pumps == 4) form.Form_DisplayState(DisplayState::Dimmed);
    if (host.pumps == 6) form.Form_KeyPress();
  };
  EXPECT_EQ(Load(), 0);
  // Pumps 2, 3 and 4 came after a wait each; then the frames ran unpaced again.
  EXPECT_EQ(host.waits.size(), 3u);
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
}

TEST_F(Form1Test, TheEleventhMouseMoveStopsTheSaver) {
  host.commandLine = "/s";
  int moves = 0;
  host.onPump = [&] {
    // Checked before the move is sent: if the loop pumped again after the eleventh move, Konec
    // would already be kTrue here. Ten moves are tolerated.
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
    // The repeated unload must not show the cursor a second time.
    form.Form_Unload();
  };
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(form.Konec(), kFalse);
  EXPECT_EQ(host.cursorCalls, (std::vector<bool>{false, true}));
}

// The two modes part here. The saver ends with code 1 and names the key. The dialog shows one box
// with the offending text, takes the default 0 and opens, so the user can repair the value.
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
  // Starts as kTrue so that the kFalse of the failed attempt must really have been written.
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
