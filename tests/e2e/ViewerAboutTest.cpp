// The texture viewer and the about box, opened from the settings dialog as a user opens them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "Driver.h"
#include "dialogs/about/Form4Ids.h"
#include "dialogs/settings/Form2Ids.h"
#include "dialogs/viewer/Form3Ids.h"

namespace kordava::e2e {

// The settings dialog's control ids.
using namespace form2;

namespace {

// A picture of `width` x `height` with a pattern, encoded as BMP or JPG in memory.
std::string EncodePicture(int width, int height, bool jpg) {
  // The cast comes before the multiplication, so the size is worked out in size_t and not in int.
  // Rows are packed at three bytes a pixel with no padding, which is what the encoders below are
  // given.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Red and green carry the coordinates and wrap at 256. Blue is a checkerboard of 16-pixel
      // squares: x = 16, y = 0 gives 1 and so 255, while x = 16, y = 16 gives 2 and so 0.
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>((x / 16 + y / 16) % 2 ? 255 : 0);
    }
  std::string bytes;
  // The encoder may hand over its output in several pieces, so each is appended. The lambda must
  // capture nothing, or it would not convert to the plain function pointer stb takes; the string
  // travels through `context` instead.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  };
  // JPG is lossy and its length can't be told beforehand. The BMP is uncompressed, so a test can
  // work out its exact file size from width and height.
  if (jpg)
    stbi_write_jpg_to_func(append, &bytes, width, height, 3, rgb.data(), 90);
  else
    stbi_write_bmp_to_func(append, &bytes, width, height, 3, rgb.data());
  return bytes;
}

// The user's decimal separator, as the program reads it too.
std::wstring DecimalSeparator() {
  // Zeroed, so a failed call leaves an empty string rather than garbage.
  wchar_t separator[8] = {};
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return separator;
}

std::wstring FileName(const std::wstring& path) {
  // With no backslash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole string
  // comes back.
  return path.substr(path.rfind(L'\\') + 1);
}

// Counts visible windows only, so a hidden window of the class does not show up in the tests'
// "exactly one" and "none" checks.
std::vector<HWND> WindowsOfClass(const Program& program, const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND window : program.VisibleWindows())
    if (ClassName(window) == className) found.push_back(window);
  return found;
}

// Returns the first match, or null once `ms` has run out; callers have to check for null before
// using the handle.
HWND WaitForClass(const Program& program, const wchar_t* className, int ms = kPatience) {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        const auto found = WindowsOfClass(program, className);
        // Each poll overwrites `window`, so after a time-out it holds null and not a handle from
        // an earlier poll.
        return (window = found.empty() ? nullptr : found.front()) != nullptr;
      },
      ms);
  return window;
}

// A left click on a control, as the mouse gives it.
void Click(HWND control) {
  // Posted, not sent: a click that opens a modal message box would keep SendMessage from returning
  // until the box was closed, and the test could never get to the box. The click has therefore not
  // been handled yet when this returns, and callers must wait for its effect.
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// The cursor shown with the pointer over the middle of `control`. Cursor handles belong to the
// program's process, so tests compare the cursors of two places rather than with one of their own.
HCURSOR CursorOver(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // This moves the real pointer, so the control has to be on screen and uncovered, and a hand on
  // the mouse during the run can spoil the result.
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // The program sets its cursor on its own thread when the mouse message arrives; read at once,
  // the cursor could still be that of the previous place.
  Sleep(200);
  CURSORINFO info{};
  info.cbSize = sizeof info;
  GetCursorInfo(&info);
  return info.hCursor;
}

// A child's place in its parent's client area.
RECT PlaceOf(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // A null source window means screen coordinates. The RECT is passed as two points, its top left
  // and bottom right corners, hence the count of 2.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Left and top are relative to the direct parent, so a control inside a frame is measured from the
// frame. Width and height are those of the whole control, borders included.
void ExpectPlace(HWND child, int left, int top, int width, int height, const char* what) {
  const RECT rect = PlaceOf(child);
  EXPECT_EQ(rect.left, left) << what;
  EXPECT_EQ(rect.top, top) << what;
  EXPECT_EQ(rect.right - rect.left, width) << what;
  EXPECT_EQ(rect.bottom - rect.top, height) << what;
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A client rectangle starts at 0,0, so right and bottom are already the width and height.
  return {rect.right, rect.bottom};
}

struct BarState {
  bool enabled;
  int trackLength;  // the Win32 range 0..trackLength
  int position;
};

BarState Bar(HWND bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS;
  // Sent, because the answer is needed at once. The bar is in another process, but Windows carries
  // the structure across for its own scroll bar messages.
  SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The range must start at 0 for nMax alone to stand for the track length.
  EXPECT_EQ(info.nMin, 0);
  return {IsWindowEnabled(bar) != FALSE, info.nMax, info.nPos};
}

// Gives the window a client area of `width` x `height` and waits until its viewport follows.
void ResizeClient(HWND window, int width, int height) {
  RECT rect{0, 0, width, height};
  // Works outwards from the wanted client area to the window size, using the window's real styles;
  // FALSE means no menu bar. The borders push left and top below zero, which is why the
  // differences are taken next.
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitUntil([&] {
    const SIZE client = ClientSize(window);
    return client.cx == width && client.cy == height;
  });
  // The right client size only shows that the window has changed; the controls inside may still be
  // waiting to be laid out.
  Sleep(200);  // the resize steps run on the program's thread
}

// The stored settings are the state these tests share with the program they start. They are
// cleared before each test as well as after it, so that leftovers of a run that broke off do not
// reach the next one.
class ViewerAndAboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    StorePresentFiles();
  }
  void TearDown() override { ClearSettings(); }

  // Starts the settings dialog and waits for it.
  HWND StartDialog(Program& program) {
    HWND dialog = WaitForClass(program, form2::kClassName);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. The test therefore goes
    // on, and the caller must deal with a null dialog.
    EXPECT_NE(dialog, nullptr) << "no settings dialog";
    return dialog;
  }

  // Stores a texture of our own and opens the dialog and, from its label, the viewer.
  HWND OpenViewer(Program& program, HWND& dialog, const std::wstring& texture) {
    // `dialog` is an output, set even when the viewer fails to appear. A null return means that
    // either the dialog or the viewer was missing.
    StoreSetting(L"Textura", texture);
    dialog = StartDialog(program);
    if (!dialog) return nullptr;
    Click(GetDlgItem(dialog, IDC_Label12));
    return program.WaitForWindow(L"Texture Viewer - " + FileName(texture));
  }
};

TEST_F(ViewerAndAboutBox, SmallBmpSitsInTheCornerAndTheBarsFollowTheWindowSize) {
  // A width of 193 makes a row of 579 bytes, not a multiple of four, so the BMP's row padding
  // counts in the file size checked below.
  const std::wstring texture = MakeFile(L"small.bmp", EncodePicture(193, 153, false));
  Program program(L"/c");
  HWND dialog = nullptr;
  HWND viewer = OpenViewer(program, dialog, texture);
  ASSERT_NE(viewer, nullptr) << "no viewer";

  const LONG style = GetWindowLongW(viewer, GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(GetWindowLongW(viewer, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindow(viewer, GW_OWNER), nullptr) << "the viewer has an owner";
  EXPECT_EQ(ClientSize(viewer).cx, 640);
  EXPECT_EQ(ClientSize(viewer).cy, 480);

  HWND picture1 = GetDlgItem(viewer, form3::IDC_Picture1);
  HWND picture2 = GetDlgItem(picture1, form3::IDC_Picture2);
  HWND hScroll = GetDlgItem(viewer, form3::IDC_HScroll1);
  HWND vScroll = GetDlgItem(viewer, form3::IDC_VScroll1);
  HWND image1 = GetDlgItem(viewer, form3::IDC_Image1);
  ASSERT_TRUE(picture1 && picture2 && hScroll && vScroll && image1);
  EXPECT_TRUE(GetWindowLongW(picture1, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "no sunken border";

  // The design size: viewport 623 x 463, the picture at its top left corner, both bars off.
  ExpectPlace(picture1, 0, 0, 623, 463, "Picture1");
  ExpectPlace(picture2, 0, 0, 193, 153, "Picture2");
  // The bars are 17 pixels thick and come off the 640 x 480 client area: 640 - 17 = 623 and 480 -
  // 17 = 463. Image1 fills the 17 x 17 corner left between them, one pixel in.
  ExpectPlace(hScroll, 0, 463, 623, 17, "HScroll1");
  ExpectPlace(vScroll, 623, 0, 17, 463, "VScroll1");
  ExpectPlace(image1, 624, 464, 16, 16, "Image1");
  BarState h = Bar(hScroll), v = Bar(vScroll);
  EXPECT_FALSE(h.enabled);
  EXPECT_FALSE(v.enabled);
  // The range is the picture size less the viewport size, without its sign: 193 - 623 = -430 and
  // 153 - 463 = -310. A negative difference means the picture fits, and the bar is off.
  EXPECT_EQ(h.trackLength, 430);  // a maximum of -430
  EXPECT_EQ(v.trackLength, 310);

  // The information box, behind the question-mark pointer.
  EXPECT_NE(CursorOver(image1), CursorOver(picture1)) << "no question mark over Image1";
  Click(image1);
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no information box";
  EXPECT_EQ(WindowText(box), L"O textuře");
  const std::wstring text = MessageBoxText(box);
  // 54 bytes of BMP headers, then rows rounded up to four bytes: 579 becomes 580, and 580 * 153 +
  // 54 = 88794. Divided by 1024 that is 86.71, the figure expected in the text.
  const size_t length = 54 + ((193 * 3 + 3) & ~3) * 153;
  const std::wstring expected =
      L"Rozměr obrázku : 193x153 pixelů => 29529 pixelů\r\n"
      L"Cesta k textuře : " +
      texture + L"\r\nJméno textury : small.bmp\r\n" + L"Velikost souboru : " +
      std::to_wstring(length) + L" Bytů = 86" + DecimalSeparator() + L"71 KB\r\nZměněno : ";
  // Only the beginning is compared, because the modification time that follows differs from run to
  // run.
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find(L"\r\n\r\nTexture Viewer © 2026 Varnel Software\r\nwww.varnel.example"),
            std::wstring::npos)
      << text.c_str();
  PressButton(box, IDOK);

  // Narrower and lower than the picture: both bars come on, with their maxima worked out afresh.
  ResizeClient(viewer, 150, 120);
  // 150 - 17 = 133 and 120 - 17 = 103. The picture now sticks out by 193 - 133 = 60 and 153 - 103
  // = 50, which are the ranges expected of the bars.
  ExpectPlace(picture1, 0, 0, 133, 103, "Picture1 small");
  h = Bar(hScroll);
  v = Bar(vScroll);
  EXPECT_TRUE(h.enabled);
  EXPECT_TRUE(v.enabled);
  EXPECT_EQ(h.trackLength, 60);
  EXPECT_EQ(v.trackLength, 50);

  // Below 34 pixels of height the vertical layout stays; minimised, all of it stays.
  ResizeClient(viewer, 300, 20);
  // The width follows, 300 - 17 = 283, while the height is still 103 from the step before. 283
  // holds the 193 wide picture, so the horizontal bar goes off; 103 does not hold 153, so the
  // vertical one stays on.
  ExpectPlace(picture1, 0, 0, 283, 103, "Picture1 below 34");
  EXPECT_FALSE(Bar(hScroll).enabled);
  EXPECT_TRUE(Bar(vScroll).enabled);
  ShowWindow(viewer, SW_MINIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(viewer) != FALSE; }));
  // Gives a wrong layout step time to run; without the pause the check could pass before the
  // damage was done.
  Sleep(200);
  ExpectPlace(picture1, 0, 0, 283, 103, "Picture1 minimised");
  ShowWindow(viewer, SW_RESTORE);
  ASSERT_TRUE(WaitUntil([&] { return !IsIconic(viewer); }));

  // Opening it again only brings the one viewer to the front.
  Click(GetDlgItem(dialog, IDC_Label12));
  // There is no event to wait for when nothing new should appear, so a fixed pause gives a second
  // viewer time to show up before the count.
  Sleep(500);
  EXPECT_EQ(WindowsOfClass(program, form3::kClassName).size(), 1u);
  EXPECT_EQ(program.WaitForMessageBox(300), nullptr);

  // Closed, it is gone; the next opening makes a new one.
  PostMessageW(viewer, WM_CLOSE, 0, 0);
  // The old window must be gone before the next click, or the wait for the title could find the
  // old viewer and pass without a new one.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(viewer); })) << "the viewer did not close";
  Click(GetDlgItem(dialog, IDC_Label12));
  EXPECT_NE(program.WaitForWindow(L"Texture Viewer - small.bmp"), nullptr) << "no new viewer";
  EXPECT_EQ(WindowsOfClass(program, form3::kClassName).size(), 1u);
  EXPECT_TRUE(program.Running());
}

TEST_F(ViewerAndAboutBox, LargeJpgScrollsBothWaysAndComesBackWhenTheWindowGrows) {
  const std::wstring texture = MakeFile(L"large.jpg", EncodePicture(1000, 800, true));
  Program program(L"/c");
  HWND dialog = nullptr;
  HWND viewer = OpenViewer(program, dialog, texture);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND picture2 = GetDlgItem(GetDlgItem(viewer, form3::IDC_Picture1), form3::IDC_Picture2);
  HWND hScroll = GetDlgItem(viewer, form3::IDC_HScroll1);
  HWND vScroll = GetDlgItem(viewer, form3::IDC_VScroll1);

  BarState h = Bar(hScroll), v = Bar(vScroll);
  EXPECT_TRUE(h.enabled);
  EXPECT_TRUE(v.enabled);
  // Here the picture is larger than the viewport, so the differences are positive, 377 and 337,
  // and both bars are on.
  EXPECT_EQ(h.trackLength, 1000 - 623);
  EXPECT_EQ(v.trackLength, 800 - 463);
  ExpectPlace(picture2, 0, 0, 1000, 800, "Picture2");

  // The picture follows the thumb while it is dragged and where it is let go; arrows step by one.
  auto scroll = [&](UINT message, HWND bar, int code, int position) {
    // A scroll bar control reports to its parent, with its own handle in lParam, so the message
    // goes to the viewer. The high word carries the position, which matters for the two thumb
    // codes only.
    PostMessageW(viewer, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
    Sleep(150);
  };
  scroll(WM_HSCROLL, hScroll, SB_THUMBTRACK, 100);
  EXPECT_EQ(PlaceOf(picture2).left, -100);
  // 377 is the end of the range, so this checks the furthest scroll to the right.
  scroll(WM_HSCROLL, hScroll, SB_THUMBPOSITION, 377);
  EXPECT_EQ(PlaceOf(picture2).left, -377);
  EXPECT_EQ(Bar(hScroll).position, 377);
  // Three line steps and one page step add up to 4, so a page step is expected to move by a single
  // pixel as well.
  for (int i = 0; i < 3; ++i) scroll(WM_VSCROLL, vScroll, SB_LINEDOWN, 0);
  scroll(WM_VSCROLL, vScroll, SB_PAGEDOWN, 0);
  EXPECT_EQ(PlaceOf(picture2).top, -4);
  EXPECT_EQ(Bar(vScroll).position, 4);

  // Wider than the picture: the bar goes off and the picture comes back to the left edge.
  ResizeClient(viewer, 1100, 600);
  // 1100 - 17 = 1083 holds the 1000 wide picture, so the offset of -377 must be undone. 600 - 17 =
  // 583 is still less than 800, leaving a range of 217, in which the vertical position of 4
  // remains valid and is kept.
  EXPECT_FALSE(Bar(hScroll).enabled);
  EXPECT_EQ(PlaceOf(picture2).left, 0);
  EXPECT_EQ(PlaceOf(picture2).top, -4);
  EXPECT_TRUE(Bar(vScroll).enabled);
  EXPECT_EQ(Bar(vScroll).trackLength, 800 - 583);
}

TEST_F(ViewerAndAboutBox, ClosingTheViewerGivesBackThePicturesMemory) {
  // 36 MB of pixels, decoded and again as the bitmap the viewer paints from.
  const std::wstring texture = MakeFile(L"memory.jpg", EncodePicture(3000, 3000, true));
  StoreSetting(L"Textura", texture);
  Program program(L"/c");
  HWND dialog = StartDialog(program);
  ASSERT_NE(dialog, nullptr);
  // Measured with the dialog already open, so that the difference comes from the viewer and not
  // from the program's start.
  const size_t before = program.PrivateBytes();
  Click(GetDlgItem(dialog, IDC_Label12));
  HWND viewer = program.WaitForWindow(L"Texture Viewer - memory.jpg");
  ASSERT_NE(viewer, nullptr) << "no viewer";
  // Four bytes a pixel, 36,000,000 bytes in all. The open viewer must hold more than one such
  // copy, and after closing less than half of one may remain, which leaves room for heap memory
  // that is not handed back at once.
  constexpr size_t kPicture = 3000 * 3000 * 4;
  EXPECT_GT(program.PrivateBytes(), before + kPicture);
  PostMessageW(viewer, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(viewer); })) << "the viewer did not close";
  EXPECT_LT(program.PrivateBytes(), before + kPicture / 2) << "the closed viewer kept its picture";
}

TEST_F(ViewerAndAboutBox, TabGoesThroughTheViewportTheCanvasAndBothBars) {
  // Larger than the viewport both ways, so that both bars are enabled; a disabled control can't
  // take the focus and Tab would pass it by.
  const std::wstring texture = MakeFile(L"tabs.jpg", EncodePicture(1000, 800, true));
  Program program(L"/c");
  HWND dialog = nullptr;
  HWND viewer = OpenViewer(program, dialog, texture);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND picture1 = GetDlgItem(viewer, form3::IDC_Picture1);
  // The viewport stands at both ends: the fourth Tab has to come round to where the first began.
  const HWND order[] = {picture1, GetDlgItem(picture1, form3::IDC_Picture2),
                        GetDlgItem(viewer, form3::IDC_HScroll1),
                        GetDlgItem(viewer, form3::IDC_VScroll1), picture1};
  const DWORD thread = GetWindowThreadProcessId(viewer, nullptr);
  auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would only tell of the test's own thread, so the focus is asked for by the viewer's
    // thread id. A failed query counts as no focus and the polling goes on.
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return focus() == order[0]; }, 3000)) << "the viewport first";
  for (std::size_t i = 1; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    // Posted to the control that has the focus, so that the key passes through the program's
    // message loop like a typed one. The lParam is a repeat count of 1; on release the two top
    // bits mark a key that was down and is going up.
    PostMessageW(focus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(focus(), WM_KEYUP, VK_TAB, 0xC0000001);
    EXPECT_TRUE(WaitUntil([&] { return focus() == order[i]; }, 3000));
  }
}

TEST_F(ViewerAndAboutBox, UnreadableTextureSaysSoAndGoneTextureOpensNothing) {
  // The file exists and has a picture's extension, but its content can't be decoded, so the
  // failure comes from decoding and not from a missing file.
  const std::wstring broken = MakeFile(L"broken.jpg", "not a picture");
  {
    Program program(L"/c");
    HWND dialog = nullptr;
    StoreSetting(L"Textura", broken);
    dialog = StartDialog(program);
    ASSERT_NE(dialog, nullptr);
    Click(GetDlgItem(dialog, IDC_Label12));
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message about the unreadable texture";
    EXPECT_EQ(WindowText(box), L"Kordava");
    // The message has to name the full path, not just the file name.
    EXPECT_NE(MessageBoxText(box).find(broken), std::wstring::npos);
    PressButton(box, IDOK);
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(WindowsOfClass(program, form3::kClassName).empty());
  }
  {
    const std::wstring gone = MakeFile(L"gone.bmp", EncodePicture(8, 8, false));
    Program program(L"/c");
    StoreSetting(L"Textura", gone);
    HWND dialog = StartDialog(program);
    ASSERT_NE(dialog, nullptr);
    // Deleted only once the dialog is up, so that it is the click, and not the start, that meets
    // the missing file.
    ASSERT_TRUE(DeleteFileW(gone.c_str()));
    Click(GetDlgItem(dialog, IDC_Label12));
    Sleep(700);
    EXPECT_EQ(program.WaitForMessageBox(300), nullptr);
    EXPECT_TRUE(WindowsOfClass(program, form3::kClassName).empty());
    EXPECT_TRUE(program.Running());
  }
}

TEST_F(ViewerAndAboutBox, AboutBoxIsOneOwnedToolWindowWithItsTextsBoxesAndLinks) {
  Program program(L"/c");
  HWND dialog = StartDialog(program);
  ASSERT_NE(dialog, nullptr);
  Click(GetDlgItem(dialog, IDC_Label3));
  HWND about = WaitForClass(program, form4::kClassName);
  ASSERT_NE(about, nullptr) << "no about box";
  // A second click while the box is open must not make another one.
  Click(GetDlgItem(dialog, IDC_Label3));
  Sleep(500);
  EXPECT_EQ(WindowsOfClass(program, form4::kClassName).size(), 1u) << "a second about box";

  EXPECT_EQ(WindowText(about), L"O programu");
  EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
  const LONG style = GetWindowLongW(about, GWL_STYLE);
  EXPECT_TRUE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(ClientSize(about).cx, 273);
  EXPECT_EQ(ClientSize(about).cy, 320);
  // A modal box would disable its owner; this one must leave the dialog usable while it is open.
  EXPECT_TRUE(IsWindowEnabled(dialog)) << "the dialog no longer takes input";

  HWND frame = GetDlgItem(about, form4::IDC_Frame1);
  ASSERT_NE(frame, nullptr);
  ExpectPlace(frame, 0, 120, 273, 177, "Frame1");
  const std::pair<HWND, std::wstring> labels[] = {
      {GetDlgItem(about, form4::IDC_Label1), L"Spořič obrazovky v1.0."},
      {GetDlgItem(about, form4::IDC_Label4), L"www.varnel.example"},
      {GetDlgItem(frame, form4::IDC_Label7),
       L"Tento spořič musí být ve složce \"...\\WINDOWS\\system32\"."},
      {GetDlgItem(frame, form4::IDC_Label8),
       L"Kliknutím na text \"Model\" můžete otevřít model ve formátu 3DS (3DS Max) a "
       L"kliknutím na tlačítko \"Textura\" si zvolte texturu (*.JPG, *.BMP, atd.)"},
  };
  for (const auto& [label, text] : labels) EXPECT_EQ(WindowText(label), text);
  const std::wstring label6 = WindowText(GetDlgItem(about, form4::IDC_Label6));
  EXPECT_EQ(label6.size(), 77u);
  // Five characters, 63 spaces and four more make 72 of the 77; the last five are left unchecked
  // apart from their number.
  EXPECT_EQ(label6.substr(0, 5 + 63 + 4), L"v1.0." + std::wstring(63, L' ') + L"Id.:");
  HWND image1 = GetDlgItem(about, form4::IDC_Image1);
  HWND image2 = GetDlgItem(frame, form4::IDC_Image2);
  HWND image3 = GetDlgItem(frame, form4::IDC_Image3);
  ExpectPlace(image1, 8, 32, 32, 32, "Image1");
  // Image2 and Image3 are placed relative to the frame, which itself begins 120 pixels down the
  // box.
  ExpectPlace(image3, 48, 96, 176, 28, "Image3");
  ExpectPlace(image2, 48, 136, 176, 28, "Image2");

  // The four clickable controls share the question-mark pointer; the notes have the arrow.
  const HCURSOR arrow = CursorOver(GetDlgItem(about, form4::IDC_Label1));
  EXPECT_EQ(CursorOver(GetDlgItem(frame, form4::IDC_Label8)), arrow);
  const HCURSOR question = CursorOver(image1);
  EXPECT_NE(question, arrow);
  for (HWND clickable : {image2, image3, GetDlgItem(about, form4::IDC_Label4)})
    EXPECT_EQ(CursorOver(clickable), question);

  // The banners' message boxes.
  const std::pair<HWND, std::wstring> banners[] = {
      {image2, L"Truevision 3D Engine"},
      {image3, L"Varnel Software"},
  };
  for (const auto& [banner, title] : banners) {
    Click(banner);
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message box for " << testing::PrintToString(title);
    EXPECT_EQ(WindowText(box), title);
    const std::wstring text = MessageBoxText(box);
    if (title == L"Varnel Software") {
      EXPECT_EQ(text,
                L"Tvorba freeware&shareware Software a elektroniky\r\n"
                L"Více na www.varnel.example");
    } else {
      // 16 lines, none empty, no break after the last; the "&" shown as written.
      std::vector<std::wstring> lines;
      for (size_t start = 0;;) {
        // For the last line find gives npos, and substr cuts the oversized length down to what is
        // left. A break at the very end would add an empty 17th line, so the count and the check
        // for empty lines both guard against it.
        const size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) break;
        start = end + 2;
      }
      ASSERT_EQ(lines.size(), 16u) << text.c_str();
      for (const std::wstring& line : lines) EXPECT_FALSE(line.empty());
      EXPECT_EQ(lines[0], L"Napsáno v C++ a VB6 s podporou DirectX 8.1");
      EXPECT_EQ(lines[2], L"Optimalizovaná podpora Hardware T&L");
      EXPECT_EQ(lines[15], L"Více na www.truevision3d.example");
    }
    PressButton(box, IDOK);
  }

  // A link with no browser to open it: the about box stays as it was and nothing shows.
  const size_t windowsBefore = program.VisibleWindows().size();
  Click(image1);
  Click(GetDlgItem(about, form4::IDC_Label4));
  // Long enough for an error box or another window to appear, since the checks below expect that
  // nothing does.
  Sleep(1500);
  EXPECT_EQ(program.WaitForMessageBox(300), nullptr);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_EQ(program.VisibleWindows().size(), windowsBefore);
  EXPECT_TRUE(program.Running());

  // Closed, it is gone; the next click makes a new one.
  PostMessageW(about, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); })) << "the about box did not close";
  Click(GetDlgItem(dialog, IDC_Label3));
  EXPECT_NE(WaitForClass(program, form4::kClassName), nullptr) << "no new about box";
  EXPECT_EQ(WindowsOfClass(program, form4::kClassName).size(), 1u);
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace kordava::e2e
