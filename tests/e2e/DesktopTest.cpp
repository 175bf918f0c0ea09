// The saver on the desktop: over every monitor, as the live preview in a window of another
// process, and the settings dialog owned by the window that asked for it while it is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Driver.h"
#include "dialogs/settings/Form2Ids.h"
#include "saver/Form1Ids.h"

namespace kordava::e2e {
namespace {

// A window of the test's own, as the Screen Saver Settings make one for the preview and own the
// settings dialog with: a thread of its own answers its messages, so the program's calls into it
// never wait on the test.
class HostWindow {
 public:
  HostWindow(int clientWidth, int clientHeight) {
    thread_ = std::thread([this, clientWidth, clientHeight] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Procedure;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"KordavaTestHost";
      RegisterClassW(&wc);  // the second host of the run finds it registered
      RECT frame{0, 0, clientWidth, clientHeight};
      AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
      HWND window = CreateWindowW(L"KordavaTestHost", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                  40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, wc.hInstance, nullptr);
      {
        std::lock_guard lock(mutex_);
        hwnd_ = window;
        made_ = true;
      }
      MSG msg;
      while (window && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    WaitUntil([this] {
      std::lock_guard lock(mutex_);
      return made_;
    });
  }
  ~HostWindow() { Destroy(); }

  HWND Handle() {
    std::lock_guard lock(mutex_);
    return hwnd_;
  }
  // The window handle as Windows writes it on a command line.
  std::wstring Number() { return std::to_wstring(reinterpret_cast<std::uintptr_t>(Handle())); }
  void Destroy() {
    if (HWND window = Handle()) PostMessageW(window, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::thread thread_;
  std::mutex mutex_;
  HWND hwnd_ = nullptr;
  bool made_ = false;
};

RECT VirtualScreen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    StorePresentFiles();
  }
  void TearDown() override { ClearSettings(); }
};

TEST_F(Desktop, TheSaverWindowCoversTheVirtualScreen) {
  // KORDAVA_MONITORS: how many monitors this screen is known to have.
  if (const char* expected = std::getenv("KORDAVA_MONITORS")) {
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), std::atoi(expected));
    if (std::atoi(expected) > 1) {
      ASSERT_GT(GetSystemMetrics(SM_CXVIRTUALSCREEN) * GetSystemMetrics(SM_CYVIRTUALSCREEN),
                GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN))
          << "the virtual screen is no larger than the primary monitor";
    }
  }
  Program program(L"/s");
  HWND window = program.WaitForWindow(L"Form1");
  ASSERT_NE(window, nullptr);
  const RECT screen = VirtualScreen();
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT rect{};
        GetWindowRect(window, &rect);
        return EqualRect(&rect, &screen);
      },
      3000))
      << "not over the whole virtual screen";
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(program.VisibleWindows().size(), 1u) << "one window for every monitor";
  PostMessageW(window, WM_CHAR, 'x', 1);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(Desktop, APreviewFillsItsHostRunsBesideTheSaverAndEndsWithTheHost) {
  // Files that are missing would stop the saver with a box; the preview draws what there is.
  StoreSetting(L"Textura", L"C:\\nowhere\\textura1.jpg");
  StoreSetting(L"Model", L"C:\\nowhere\\model1.3ds");
  HostWindow host(152, 112);
  ASSERT_NE(host.Handle(), nullptr);
  Program preview(L"/p " + host.Number());
  HWND child = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    child = FindWindowExW(host.Handle(), nullptr, form1::kClassName, nullptr);
    return child != nullptr;
  })) << "no preview window in the host";
  RECT client{}, childRect{};
  GetClientRect(host.Handle(), &client);
  GetClientRect(child, &childRect);
  EXPECT_EQ(childRect.right, client.right);
  EXPECT_EQ(childRect.bottom, client.bottom);
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(preview.WaitForExit(1000), std::nullopt) << "the preview ended by itself";
  EXPECT_TRUE(preview.VisibleWindows().empty()) << "a box or a window of its own";

  // Windows starts the saver (and the settings) while its preview runs.
  StorePresentFiles();
  {
    Program saver(L"/s");
    HWND window = saver.WaitForWindow(L"Form1");
    ASSERT_NE(window, nullptr) << "the preview kept the saver from starting";
    PostMessageW(window, WM_CHAR, 'x', 1);
    EXPECT_EQ(saver.WaitForExit(), 0u);
  }
  EXPECT_TRUE(preview.Running());

  host.Destroy();
  EXPECT_EQ(preview.WaitForExit(3000), 0u) << "the preview outlived its host";
}

TEST_F(Desktop, ThePreviewOfNoWindowEndsAtOnce) {
  for (const wchar_t* line : {L"/p 0", L"/p 12345678", L"/p:abc"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(line)));
    Program program(line);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

TEST_F(Desktop, TheSettingsDialogIsOwnedByTheWindowAfterTheSwitchAndOutlivesIt) {
  HostWindow host(300, 200);
  ASSERT_NE(host.Handle(), nullptr);
  {
    Program program(L"/c:" + host.Number());
    HWND dialog = program.WaitForWindow(L"Nastavení");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), host.Handle());
    // A change (a thumb drag), then the Screen Saver Settings close under the dialog: it stays
    // open on its own, with the change, until the user ends it.
    HWND bar = GetDlgItem(dialog, form2::IDC_HScroll1);
    PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), reinterpret_cast<LPARAM>(bar));
    PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50),
                 reinterpret_cast<LPARAM>(bar));
    host.Destroy();
    EXPECT_EQ(program.WaitForExit(2000), std::nullopt) << "the dialog ended with its owner";
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
    EXPECT_EQ(info.nPos, 50);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "the change was lost";
    PressButton(box, IDYES);
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"RotaceX"), L"50");
  }
  {
    Program program(L"/c");
    HWND dialog = program.WaitForWindow(L"Nastavení");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  }
}

}  // namespace
}  // namespace kordava::e2e
