// The saver as the system starts it: the start-up decision, the saver window and its stop rule.
#include <gtest/gtest.h>

#include "Driver.h"
#include "dialogs/settings/Form2Ids.h"

namespace kordava::e2e {

// The settings dialog's control ids.
using namespace form2;

namespace {

// Both texts are compared whole with what the box shows, so a changed letter or accent in the
// program's wording fails the test. They say that the texture or model set was not found and can
// be changed in the settings menu.
const std::wstring kTextureMissing =
    L"Nastavená textura nenalezena, zobrazení nebude správné. Texturu změňte v menu Nastavení";
const std::wstring kModelMissing =
    L"Nastavený model nenalezen, zobrazení nebude správné. Model změňte v menu Nastavení";

// Each test works on the real registry settings of the current user, so the fixture clears them
// before and after. A test that adds nothing runs on present files with every other setting
// missing.
class Saver : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes first, since the reverse order would wipe the file settings just stored.
    ClearSettings();
    StorePresentFiles();
  }
  void TearDown() override { ClearSettings(); }

  // Starts "/s" and waits for the saver window to show.
  HWND StartSaver(Program& program) {
    // The caller has already started the program by constructing it; this only waits. A function
    // that returns a value cannot use ASSERT, so callers check the handle themselves before
    // posting to it.
    HWND window = program.WaitForWindow(L"Form1");
    EXPECT_NE(window, nullptr) << "no visible saver window";
    return window;
  }
};

bool CursorShown() {
  CURSORINFO info{};
  // GetCursorInfo fails unless the size is filled in, and a failed call would read as a hidden
  // cursor.
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) != 0;
}

TEST_F(Saver, CoversTheScreenTopmostAndEndsOnATypedCharacter) {
  Program program(L"/s");
  HWND window = StartSaver(program);
  ASSERT_NE(window, nullptr);

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION includes WS_BORDER, so even a thin border without a title would fail here.
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "a task-bar button";
  RECT rect{};
  GetWindowRect(window, &rect);
  // The right and bottom edges of a window rectangle are exclusive, so a window covering a 1920 by
  // 1080 screen gives exactly 0, 0, 1920, 1080.
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(WaitUntil([] { return !CursorShown(); }, 3000)) << "the cursor is still shown";

  // Clicks and keys that produce no character do not stop it.
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(window, WM_LBUTTONUP, 0, 0);
  for (WPARAM key : {VK_SHIFT, VK_CONTROL, VK_LEFT, VK_F1}) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now released; the low word is a repeat
    // count of 1.
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  }
  // Posted messages are handled later, so the program gets a full second in which it could wrongly
  // stop.
  EXPECT_EQ(program.WaitForExit(1000), std::nullopt) << "stopped without a typed character";

  PostMessageW(window, WM_KEYDOWN, 'A', 1);  // translated into WM_CHAR by the message loop
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_TRUE(CursorShown());
}

TEST_F(Saver, TenMouseMovesAreToleratedTheEleventhStops) {
  Program program(L"/s");
  HWND window = StartSaver(program);
  ASSERT_NE(window, nullptr);
  // A window that appears under the resting pointer gets a move or two of its own; they count
  // like any other, so the stop comes at the ninth to eleventh move sent here.
  Sleep(500);
  int sent = 0;
  // The limit of 20 ends the loop when the saver never stops; `sent` then fails the upper bound
  // below.
  while (program.Running() && sent < 20) {
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100 + sent, 100));
    ++sent;
    // Waiting after each move lets the saver handle it before the next is counted. From the eighth
    // move on the stop may be due, so the wait grows to a second; otherwise a slow exit would let
    // `sent` run too high. With two moves of the window's own, the ninth sent here is the eleventh
    // in all.
    if (program.WaitForExit(sent < 8 ? 300 : 1000)) break;
  }
  EXPECT_GE(sent, 9);
  EXPECT_LE(sent, 11);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(Saver, ASystemCloseEndsItWithTheCursorShown) {
  Program program(L"/s");
  HWND window = StartSaver(program);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_TRUE(CursorShown());
}

TEST_F(Saver, PreviewEndsAtOnceWithoutAWindow) {
  for (const wchar_t* line : {L"/p 1234", L"/P"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(line)));
    Program program(line);
    bool windowSeen = false;
    // The wait serves as a sampler: every poll, about 20 ms apart, looks for a visible window
    // before asking whether the program has ended. Its result can be dropped because the exit is
    // checked right after.
    WaitUntil([&] {
      windowSeen = windowSeen || !program.VisibleWindows().empty();
      return !program.Running();
    });
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_FALSE(windowSeen);
  }
}

TEST_F(Saver, ASecondInstanceEndsSilentlyWhileTheFirstRuns) {
  Program first(L"/s");
  HWND window = StartSaver(first);
  ASSERT_NE(window, nullptr);
  // The check for a running instance has to come before the command line matters, so every mode is
  // tried, including the empty line.
  for (const wchar_t* line : {L"/s", L"/p", L"/c", L""}) {
    Program second(line);
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_TRUE(second.VisibleWindows().empty());
  }
  EXPECT_TRUE(first.Running());
  PostMessageW(window, WM_CHAR, 'x', 1);
  EXPECT_EQ(first.WaitForExit(), 0u);
}

// A path that names no ordinary file: nothing there, a folder, a hidden or a system file.
std::wstring AbsentFile(int kind) {
  switch (kind) {
    case 0:
      return L"C:\\nowhere\\textura1.jpg";
    case 1: {
      // Cutting the path at its last backslash leaves the folder that holds the probe file, which
      // exists but is no file.
      const std::wstring file = MakeFile(L"folder-probe", "");
      return file.substr(0, file.rfind(L'\\'));
    }
    // Kinds 2 and 3 share this branch: the file exists with content, and only its attribute makes
    // it count as absent.
    default: {
      const std::wstring file = MakeFile(kind == 2 ? L"hidden.jpg" : L"system.3ds", "x");
      SetFileAttributesW(file.c_str(), kind == 2 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_SYSTEM);
      return file;
    }
  }
}

TEST_F(Saver, WarnsAboutMissingFilesBeforeTheWindowShows) {
  struct Case {
    int textureKind, modelKind;  // -1 present, else the kind of absent file
  } cases[] = {{0, -1}, {-1, 0}, {0, 0}, {1, 2}, {3, -1}};
  // The row {1, 2}, for example, names a folder as texture and a hidden file as model, and so
  // expects two boxes.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.textureKind) + "/" + std::to_string(c.modelKind));
    // The store outlives each pass, so both paths are reset before this row's absent ones replace
    // them.
    StorePresentFiles();
    if (c.textureKind >= 0) StoreSetting(L"Textura", AbsentFile(c.textureKind));
    if (c.modelKind >= 0) StoreSetting(L"Model", AbsentFile(c.modelKind));
    Program program(L"/s");
    // The order matters: the texture's warning is expected before the model's, and each box must
    // be closed before the next can be awaited.
    std::vector<std::wstring> expected;
    if (c.textureKind >= 0) expected.push_back(kTextureMissing);
    if (c.modelKind >= 0) expected.push_back(kModelMissing);
    for (const auto& text : expected) {
      HWND box = program.WaitForMessageBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(MessageBoxText(box), text);
      EXPECT_EQ(WindowText(box), L"Kordava");
      EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
      EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
      EXPECT_EQ(program.FindWindowOf(L"Form1", true), nullptr) << "the saver showed first";
      PressButton(box, IDOK);
    }
    HWND window = StartSaver(program);
    ASSERT_NE(window, nullptr);
    // Once the saver window is up, no further box may be showing, so this looks without waiting.
    EXPECT_EQ(program.WaitForMessageBox(0), nullptr);
    PostMessageW(window, WM_CHAR, ' ', 1);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

TEST_F(Saver, AStoredTextForANumberIsReportedAndOnlyTheDialogGoesOn) {
  StoreSetting(L"RotaceX", L"abc");
  {
    // The inner block ends this program before the next one starts; while it ran, a second
    // instance would exit silently and show no box.
    Program program(L"/s");
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(MessageBoxText(box).find(L"RotaceX"), std::wstring::npos);
    EXPECT_NE(MessageBoxText(box).find(L"„abc“"), std::wstring::npos);
    EXPECT_EQ(WindowText(box), L"Kordava");
    PressButton(box, IDOK);
    EXPECT_EQ(program.WaitForExit(), 1u);
    EXPECT_EQ(program.FindWindowOf(L"Form1", true), nullptr);
  }
  {
    Program program(L"/c");
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(MessageBoxText(box).find(L"RotaceX"), std::wstring::npos);
    PressButton(box, IDOK);
    // The settings dialog opens on the key's default, so saving it repairs the store.
    EXPECT_NE(program.WaitForWindow(L"Nastavení"), nullptr);
    // The dialog is left open on purpose of the check; the destructor of `program` ends the
    // process.
    EXPECT_TRUE(program.Running());
  }
}

TEST_F(Saver, AFatalErrorOverTheSaverShowsOnTopWithTheCursor) {
  // "Hrany" is read while the saver window is up; a number there is fatal.
  StoreNumberValue(L"Hrany", 1);
  Program program(L"/s");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), L"Kordava");
  EXPECT_NE(MessageBoxText(box).find(L"„Hrany“ není uloženo jako text"), std::wstring::npos)
      << MessageBoxText(box);
  // The box may be found before it has been raised, so its topmost style and the foreground are
  // polled rather than read once.
  EXPECT_TRUE(WaitUntil([&] { return GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST; }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }, 3000));
  EXPECT_EQ(program.FindWindowOf(L"Form1", true), nullptr) << "the saver window still covers it";
  EXPECT_TRUE(WaitUntil(CursorShown, 3000)) << "the cursor is still hidden";
  // What the screen shows in the middle of the box is the box, not the black saver.
  RECT rect{};
  GetWindowRect(box, &rect);
  const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // The point may fall on a child of the box, such as its text, so the hit is taken up to its
  // top-level window before comparing.
  EXPECT_EQ(GetAncestor(WindowFromPoint(middle), GA_ROOT), box);
  PressButton(box, IDOK);
  EXPECT_EQ(program.WaitForExit(), 1u);
}

TEST_F(Saver, ANumberValueWhereTextBelongsIsReportedAndTheDialogRepairsIt) {
  StoreNumberValue(L"RotaceX", 5);
  {
    Program program(L"/s");
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(MessageBoxText(box).find(L"„RotaceX“ není uloženo jako text"), std::wstring::npos)
        << MessageBoxText(box);
    PressButton(box, IDOK);
    EXPECT_EQ(program.WaitForExit(), 1u);
  }
  Program program(L"/c");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(MessageBoxText(box).find(L"RotaceX"), std::wstring::npos);
  PressButton(box, IDOK);
  HWND dialog = program.WaitForWindow(L"Nastavení");
  ASSERT_NE(dialog, nullptr);
  // The OK label is a child window, so a press and release posted to it, at a point in its own
  // client area, act as a click.
  HWND ok = GetDlgItem(dialog, IDC_Label2);
  PostMessageW(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageW(ok, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(program.WaitForExit(), 0u);
  // The unusable 5 gives way to the default 0. StoredSetting returns nothing for a value that is
  // not text, so a number left in place would fail as well.
  EXPECT_EQ(StoredSetting(L"RotaceX"), L"0") << "not written back as text";
}

TEST_F(Saver, TheReportOfALongStoredTextQuotesItsStart) {
  StoreSetting(L"RotaceX", std::wstring(100000, L'x'));
  Program program(L"/s");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const std::wstring text = MessageBoxText(box);
  // The quotation mark before and the ellipsis after pin the quoted part to exactly 40 of the
  // 100000 characters.
  EXPECT_NE(text.find(L"„" + std::wstring(40, L'x') + L"…“"), std::wstring::npos);
  EXPECT_LT(text.size(), 200u);
  RECT rect{};
  GetWindowRect(box, &rect);
  // A box grown to the whole stored text could push its button off the screen, so its size is held
  // against the screen's.
  EXPECT_LE(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(rect.bottom - rect.top, GetSystemMetrics(SM_CYSCREEN));
  PressButton(box, IDOK);
  EXPECT_EQ(program.WaitForExit(), 1u);
}

}  // namespace
}  // namespace kordava::e2e
