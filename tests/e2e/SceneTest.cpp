// The saver's scene as the user sees it: the default model, textured, turning in the middle of
// a black screen.
#include <gtest/gtest.h>

#include "Driver.h"
#include "ModelFiles.h"

namespace kordava::e2e {
namespace {

// The screen's pixels, read back through GDI, as 0x00RRGGBB top row first.
struct Screen {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  static Screen Capture() {
    Screen s;
    s.width = GetSystemMetrics(SM_CXSCREEN);
    s.height = GetSystemMetrics(SM_CYSCREEN);
    s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, s.width, s.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, s.width, s.height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.width;
    info.bmiHeader.biHeight = -s.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, s.height, s.pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return s;
  }
  // The share of pixels in the rectangle that are not black.
  double LitShare(int x0, int y0, int x1, int y1) const {
    long lit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        lit += ((p >> 16 & 0xFF) > 16 || (p >> 8 & 0xFF) > 16 || (p & 0xFF) > 16);
      }
    return all ? static_cast<double>(lit) / all : 0;
  }
  // How red the rectangle is on average: red minus blue.
  double Redness(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    long all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        sum += static_cast<double>(p >> 16 & 0xFF) - static_cast<double>(p & 0xFF);
      }
    return all ? sum / all : 0;
  }
};

TEST(Scene, TheDefaultHeartTurnsInTheMiddleOfABlackScreen) {
  ClearSettings();  // an empty store: the default model and texture beside the program
  Program program(L"/s");
  HWND window = program.WaitForWindow(L"Form1");
  ASSERT_NE(window, nullptr);
  Sleep(1000);
  const Screen first = Screen::Capture();
  const int w = first.width, h = first.height;
  // The middle shows the textured model, the border is black.
  EXPECT_GT(first.LitShare(w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5), 0.9);
  EXPECT_GT(first.Redness(w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5), 30) << "not the texture";
  EXPECT_EQ(first.LitShare(0, 0, w, h / 10), 0);
  EXPECT_EQ(first.LitShare(0, h * 9 / 10, w, h), 0);
  EXPECT_EQ(first.LitShare(0, 0, w / 10, h), 0);
  EXPECT_EQ(first.LitShare(w * 9 / 10, 0, w, h), 0);
  // It turns: a moment later the picture is another.
  Sleep(500);
  EXPECT_NE(Screen::Capture().pixels, first.pixels);

  PostMessageW(window, WM_CHAR, 'k', 1);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST(Scene, AModelOfEveryFormatShowsInTheMiddle) {
  for (const ModelFile& model : ModelOfEveryFormat()) {
    SCOPED_TRACE(std::string(model.name, model.name + wcslen(model.name)));
    ClearSettings();
    StoreSetting(L"Model", MakeFile(model.name, model.bytes));
    StoreSetting(L"RotaceY", L"0");
    StoreSetting(L"RotaceZ", L"0");
    Program program(L"/s");
    HWND window = program.WaitForWindow(L"Form1");
    ASSERT_NE(window, nullptr);
    Sleep(700);
    const Screen screen = Screen::Capture();
    const int w = screen.width, h = screen.height;
    // The square faces the viewer, whole and centred: the middle lit, the border black.
    EXPECT_GT(screen.LitShare(w * 9 / 20, h * 2 / 5, w * 11 / 20, h * 3 / 5), 0.9);
    EXPECT_EQ(screen.LitShare(0, 0, w, h / 20), 0);
    EXPECT_EQ(screen.LitShare(0, h * 19 / 20, w, h), 0);
    PostMessageW(window, WM_CHAR, 'k', 1);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

}  // namespace
}  // namespace kordava::e2e
