// The settings dialog as the user meets it: every control as stored, the bars, the choosers with
// the open-file dialog, the polygon count, and what each way out writes to the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "Driver.h"
#include "ModelFiles.h"
#include "Writer3ds.h"
#include "dialogs/settings/Form2Ids.h"

namespace kordava::e2e {

// The settings dialog's control ids.
using namespace form2;

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\Kordava\\Setup";
constexpr wchar_t kSavePrompt[] = L"Přejete si před uzavřením okna uložit nastavení?";
// The file-name box of the open-file dialog.
constexpr int kFileNameBox = 1148;
constexpr int kFileTypeBox = 1136;

// Every value of the settings key, under the name as it is stored (letter case included).
std::map<std::wstring, std::wstring> AllSettings() {
  std::map<std::wstring, std::wstring> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    wchar_t text[4096] = {};
    DWORD nameLength = 256, size = sizeof text - sizeof(wchar_t), type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(text),
                      &size) != ERROR_SUCCESS)
      break;
    values[name] = text;
  }
  RegCloseKey(key);
  return values;
}

std::wstring DecimalSeparator() {
  wchar_t separator[8] = {};
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return separator;
}

// A model of one object with `faces` triangles.
std::string ModelBytes(int faces) {
  namespace w = kordava::tools;
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < faces; ++i) indices.insert(indices.end(), {0, 1, 2});
  const w::Bytes bytes = w::File(
      w::Object("part", w::TriangleMesh(w::Concat({w::VertexList({0, 0, 0, 10, 0, 0, 0, 10, 0}),
                                                   w::FaceList(indices)}))));
  return std::string(bytes.begin(), bytes.end());
}

// A control's place in the dialog's client area, in pixels.
RECT PlaceOf(HWND dialog, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Click(HWND control) {
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void Scroll(HWND dialog, HWND bar, int code, int position = 0) {
  PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
}

// The pixels (0xRRGGBB, rows from the top) of a `width` x `height` picture that
// `draw(memory, screen)` paints into a memory DC.
template <typename Draw>
std::vector<std::uint32_t> PaintedPixels(int width, int height, Draw draw) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory, screen);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + static_cast<size_t>(width) * height);
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The pixels the screen shows in `rect` (screen coordinates).
std::vector<std::uint32_t> ScreenPixels(const RECT& rect) {
  return PaintedPixels(rect.right - rect.left, rect.bottom - rect.top, [&](HDC memory, HDC screen) {
    BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
           rect.top, SRCCOPY);
  });
}

// The pixels of `colour` that the screen shows inside `control`.
int PixelsOfColour(HWND control, COLORREF colour) {
  RECT rect{};
  GetWindowRect(control, &rect);
  const std::uint32_t wanted =
      (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  const std::vector<std::uint32_t> pixels = ScreenPixels(rect);
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), wanted));
}

// Moves the pointer to the middle of `control`.
void PointAt(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The pointer the screen shows now (a handle of the program's, comparable only with others
// read the same way).
HCURSOR ShownPointer() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// The face of the dialog's fonts: "MS Sans Serif", at other DPIs than 96 its scalable successor.
const wchar_t* DialogFace(int dpi) {
  return dpi == 96 ? L"MS Sans Serif" : L"Microsoft Sans Serif";
}

// The dialog's fonts as the program asks for them: 8 pt, or 9.75 pt bold, in the Central
// European character set.
HFONT DialogFont(bool bold, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(bold ? 975 : 800, dpi, 7200);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = EASTEUROPE_CHARSET;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  wcscpy_s(font.lfFaceName, DialogFace(dpi));
  return CreateFontIndirectW(&font);
}

// Whether the system has those fonts for Czech letters, or substitutes others (a Windows whose code
// page is not 1250 may), which the labels grow or move for.
bool HasTheDialogsFonts(int dpi) {
  HDC dc = GetDC(nullptr);
  bool all = true;
  for (bool bold : {false, true}) {
    HFONT font = DialogFont(bold, dpi);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    all = all && std::wstring(face) == DialogFace(dpi);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
  return all;
}

// Which pixels of a picture `width` pixels wide differ from its most common colour, in its first
// `columns` columns: the ink of a text on its background.
std::vector<bool> Ink(const std::vector<std::uint32_t>& pixels, int width, int columns) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t pixel : pixels) ++counts[pixel];
  const std::uint32_t background =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
        return a.second < b.second;
      })->first;
  std::vector<bool> ink(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i)
    ink[i] = static_cast<int>(i % width) < columns && pixels[i] != background;
  return ink;
}

// The ink of `text` drawn in `font` with `format` (DT_LEFT, DT_CENTER, DT_RIGHT) as a label of
// `rect`'s size draws it, in its first `columns` columns.
std::vector<bool> TextInk(const RECT& rect, int columns, HFONT font, const std::wstring& text,
                          UINT format) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  return Ink(PaintedPixels(width, height,
                           [&](HDC memory, HDC) {
                             RECT area{0, 0, width, height};
                             FillRect(memory, &area,
                                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                             HGDIOBJ old = SelectObject(memory, font);
                             SetBkMode(memory, TRANSPARENT);
                             SetTextColor(memory, RGB(0, 0, 0));
                             DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &area,
                                       format | DT_SINGLELINE | DT_NOPREFIX);
                             SelectObject(memory, old);
                           }),
             width, columns);
}

class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    texture_ = MakeFile(L"texture.jpg", "not a picture");
    model_ = MakeFile(L"model.3ds", ModelBytes(2));
    StoreSetting(L"Textura", texture_);
    StoreSetting(L"Model", model_);
  }
  void TearDown() override { ClearSettings(); }

  HWND Open(Program& program) {
    HWND dialog = program.WaitForWindow(L"Nastavení", true, kPatience, form2::kClassName);
    EXPECT_NE(dialog, nullptr) << "no settings dialog";
    return dialog;
  }

  // Waits until `control` shows `text`.
  static bool Shows(HWND dialog, int id, const std::wstring& text) {
    return WaitUntil([&] { return WindowText(GetDlgItem(dialog, id)) == text; }, 3000);
  }

  // The open-file dialog of the program, once it shows.
  static HWND WaitForOpenDialog(const Program& program) {
    HWND found = nullptr;
    WaitUntil([&] {
      for (HWND window : program.VisibleWindows())
        if (ClassName(window) == L"#32770" && GetDlgItem(window, kFileNameBox))
          return (found = window) != nullptr;
      return false;
    });
    return found;
  }

  // Types `path` into the open-file dialog and confirms it.
  // Types `path` into the open-file dialog and opens it; with `allFiles`, after choosing the
  // filter's last type ("Vše", every file).
  static void ChooseFile(const Program& program, const std::wstring& path, bool allFiles = false) {
    HWND open = WaitForOpenDialog(program);
    ASSERT_NE(open, nullptr) << "no open-file dialog";
    if (allFiles) {
      HWND types = GetDlgItem(open, kFileTypeBox);
      ASSERT_NE(types, nullptr);
      const LRESULT last = SendMessageW(types, CB_GETCOUNT, 0, 0) - 1;
      SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(last), 0);
      SendMessageW(open, WM_COMMAND, MAKEWPARAM(kFileTypeBox, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(types));
    }
    SendMessageW(GetDlgItem(open, kFileNameBox), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(open) || !IsWindowVisible(open); }));
  }

  std::map<std::wstring, std::wstring> Defaults() const {
    return {{L"RotaceX", L"0"},     {L"RotaceY", L"10"},      {L"RotaceZ", L"40"},
            {L"Odraz", L"0"},       {L"SFPS", L"0"},          {L"Hrany", L"0"},
            {L"Textura", texture_}, {L"Model", model_},       {L"RMod", L"3"},
            {L"Filtrovani", L"0"},  {L"Pruhlednost", L"100"}, {L"Velikost", L"100"}};
  }

  std::wstring texture_, model_;
};

TEST_F(SettingsDialog, ShowsEveryControlAsStored) {
  const std::wstring comma = DecimalSeparator();
  StoreSetting(L"RotaceX", L"37");
  StoreSetting(L"RotaceY", L"12");
  StoreSetting(L"RotaceZ", L"5");
  StoreSetting(L"Filtrovani", L"35");
  StoreSetting(L"Pruhlednost", L"80");
  StoreSetting(L"Velikost", L"250");
  StoreSetting(L"Odraz", L"1");
  StoreSetting(L"RMod", L"2");
  StoreSetting(L"Hrany", L"1");
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(program.WaitForMessageBox(0), nullptr);
  EXPECT_EQ(program.FindWindowOf(L"Form1", true), nullptr) << "the saver window showed";

  // A fixed tool window with a close box only, owned by nothing.
  const LONG style = GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  const int dpi = static_cast<int>(GetDpiForWindow(dialog));
  auto px = [&](int twips) { return MulDiv(twips, dpi, 1440); };
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, px(4695));
  EXPECT_EQ(client.bottom, px(5295));

  const struct {
    int id;
    std::wstring text;
  } texts[] = {
      {IDC_Label3, L". . .   o   p r o g r a m u   . . ."},
      {IDC_Frame1, L"Rotace"},
      {IDC_Label4, L"X"},
      {IDC_Label5, L"0" + comma + L"37"},
      {IDC_Label6, L"Y"},
      {IDC_Label7, L"0" + comma + L"12"},
      {IDC_Label8, L"Z"},
      {IDC_Label9, L"0" + comma + L"05"},
      {IDC_Check1, L"Zobrazí texturu jako odraz"},
      {IDC_Check2, L"Zobrazit FPS"},
      {IDC_Label10, L"Textura :"},
      {IDC_Label12, L"Zobrazit texturu"},
      {IDC_Text1, texture_},
      {IDC_Label11, L"Model :"},
      {IDC_Label20, L"Počet poligonů : 2"},
      {IDC_Text2, model_},
      {IDC_Label13, L"Rozšířené"},
      {IDC_Label15, L"Filtrování textury"},
      {IDC_Label14, L"3" + comma + L"5x"},
      {IDC_Label16, L"Průhlednost"},
      {IDC_Label17, L"20%"},
      {IDC_Label18, L"Zoom"},
      {IDC_Label19, L"2" + comma + L"5x"},
      {IDC_Label2, L"> > O K <<"},
      {IDC_Label1, L"> > Z R U Š I T < <"},
  };
  for (const auto& [id, text] : texts) {
    SCOPED_TRACE(id);
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(WindowText(control), text);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
  }

  // Places in the dialog's client area (twips: left, top, width, height). Labels sized to their
  // text, and the heading that grows to it, are checked by their anchored corner.
  const struct {
    int id;
    int left, top, width, height;
  } places[] = {
      {IDC_Label3, 0, 0, 4725, 195},         {IDC_Frame1, 120, 240, 4455, 1335},
      {IDC_HScroll1, 480, 480, 3495, 255},   {IDC_Label5, 4080, 480, 345, 195},
      {IDC_HScroll2, 480, 840, 3495, 255},   {IDC_HScroll3, 480, 1200, 3495, 255},
      {IDC_Label9, 4080, 1200, 345, 195},    {IDC_Check1, 120, 1680, 2175, 195},
      {IDC_Check2, 120, 1920, 1335, 255},    {IDC_Image4, 2400, 1740, 360, 360},
      {IDC_Frame2, 2880, 1680, 1695, 495},   {IDC_Image1, 2880, 1740, 360, 360},
      {IDC_Image2, 3480, 1740, 360, 360},    {IDC_Image3, 4080, 1740, 360, 360},
      {IDC_Shape1, 3480, 1740, 375, 375},    {IDC_Text1, 120, 2520, 4455, 285},
      {IDC_Text2, 120, 3120, 4455, 285},     {IDC_HScroll4, 1320, 3720, 2775, 255},
      {IDC_HScroll5, 1320, 4080, 2775, 255}, {IDC_HScroll6, 1320, 4440, 2775, 255},
  };
  // Labels keep their places in the fonts the dialog was laid out in; in substitutes they may
  // grow to their texts or move to stay inside the dialog.
  const bool designedFonts = HasTheDialogsFonts(dpi);
  auto isLabel = [](int id) { return id >= IDC_Label1 && id <= IDC_Label20; };
  for (const auto& p : places) {
    SCOPED_TRACE(p.id);
    if (isLabel(p.id) && !designedFonts) continue;
    const RECT rect = PlaceOf(dialog, GetDlgItem(dialog, p.id));
    EXPECT_EQ(rect.left, px(p.left));
    EXPECT_EQ(rect.top, px(p.top));
    EXPECT_EQ(rect.right, px(p.left + p.width));
    EXPECT_EQ(rect.bottom, px(p.top + p.height));
  }
  const struct {
    int id;
    int left, top;
  } anchored[] = {{IDC_Label4, 240, 480},    {IDC_Label10, 120, 2280}, {IDC_Label12, 3000, 2280},
                  {IDC_Label13, 480, 3480},  {IDC_Label11, 120, 2880}, {IDC_Label15, 120, 3720},
                  {IDC_Label14, 4200, 3720}, {IDC_Label18, 120, 4440}, {IDC_Label19, 4200, 4440},
                  {IDC_Label2, 240, 4920},   {IDC_Label1, 2640, 4920}};
  for (const auto& a : anchored) {
    SCOPED_TRACE(a.id);
    if (!designedFonts) continue;
    const RECT rect = PlaceOf(dialog, GetDlgItem(dialog, a.id));
    EXPECT_EQ(rect.left, px(a.left));
    EXPECT_EQ(rect.top, px(a.top));
  }
  // The count keeps its right edge, also for longer numbers.
  EXPECT_EQ(PlaceOf(dialog, GetDlgItem(dialog, IDC_Label20)).right, px(2730 + 1875));

  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_Image5)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_Image6)));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_Check1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_Check2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_Text1), GWL_STYLE) & ES_READONLY);

  // Track positions count from the left end: the opacity bar stands at 100 on the left.
  const std::pair<int, int> tracks[] = {{IDC_HScroll1, 37}, {IDC_HScroll2, 12},
                                        {IDC_HScroll3, 5},  {IDC_HScroll4, 35},
                                        {IDC_HScroll5, 20}, {IDC_HScroll6, 250}};
  for (auto [id, track] : tracks) {
    SCOPED_TRACE(id);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS | SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(GetDlgItem(dialog, id), SB_CTL, &info));
    EXPECT_EQ(info.nPos, track);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, id == IDC_HScroll6 ? 1000 : 100);
  }
}

// Every label shows its whole text inside the dialog, drawn in the Central European fonts, also
// where the system's code page is another: the test runs under the locales cs-CZ and en-US.
TEST_F(SettingsDialog, EveryLabelsTextFitsItsControlInTheCentralEuropeanFonts) {
  StoreSetting(L"Velikost", L"1000");  // the widest zoom, "10x"
  StoreSetting(L"Pruhlednost", L"0");  // and transparency, "100%"
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);  // no hover
  UpdateWindow(dialog);
  const int dpi = static_cast<int>(GetDpiForWindow(dialog));
  HFONT standard = DialogFont(false, dpi), bold = DialogFont(true, dpi);
  RECT client{};
  GetClientRect(dialog, &client);
  const struct {
    int id;
    bool bold;
    UINT format;
  } labels[] = {
      {IDC_Label1, true, DT_LEFT},    {IDC_Label2, true, DT_LEFT},
      {IDC_Label3, false, DT_CENTER}, {IDC_Label4, false, DT_LEFT},
      {IDC_Label5, false, DT_CENTER}, {IDC_Label6, false, DT_LEFT},
      {IDC_Label7, false, DT_CENTER}, {IDC_Label8, false, DT_LEFT},
      {IDC_Label9, false, DT_CENTER}, {IDC_Label10, true, DT_LEFT},
      {IDC_Label11, true, DT_LEFT},   {IDC_Label12, true, DT_LEFT},
      {IDC_Label13, false, DT_LEFT},  {IDC_Label14, false, DT_LEFT},
      {IDC_Label15, false, DT_LEFT},  {IDC_Label16, false, DT_LEFT},
      {IDC_Label17, false, DT_LEFT},  {IDC_Label18, false, DT_LEFT},
      {IDC_Label19, false, DT_LEFT},  {IDC_Label20, true, DT_RIGHT},
  };
  HDC dc = GetDC(nullptr);
  for (const auto& label : labels) {
    HWND control = GetDlgItem(dialog, label.id);
    ASSERT_NE(control, nullptr);
    const std::wstring text = WindowText(control);
    SCOPED_TRACE(testing::PrintToString(text));
    HFONT font = label.bold ? bold : standard;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    const RECT place = PlaceOf(dialog, control);
    const int width = place.right - place.left;
    EXPECT_LE(extent.cx, width) << "the text is cut";
    EXPECT_LE(extent.cy, place.bottom - place.top) << "the text is cut";
    const int textLeft = place.left + (label.format == DT_LEFT    ? 0
                                       : label.format == DT_RIGHT ? width - extent.cx
                                                                  : (width - extent.cx) / 2);
    EXPECT_GE(textLeft, 0) << "runs past the dialog's edge";
    EXPECT_LE(textLeft + extent.cx, client.right) << "runs past the dialog's edge";
    // Drawn in that very font: the screen shows the same ink as the driver draws. (The banner
    // reaches past the dialog's edge; it is compared where it shows.)
    RECT screen{};
    GetWindowRect(control, &screen);
    const int shown = client.right - place.left;
    EXPECT_EQ(Ink(ScreenPixels(screen), width, shown),
              TextInk(screen, shown, font, text, label.format))
        << "drawn in another font, or with letters the font lacks";
  }
  ReleaseDC(nullptr, dc);
  DeleteObject(standard);
  DeleteObject(bold);
}

TEST_F(SettingsDialog, AThumbDragThenTheCloseBoxAsksAndYesSavesAllTwelve) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  HWND bar = GetDlgItem(dialog, IDC_HScroll1);
  Scroll(dialog, bar, SB_THUMBTRACK, 40);
  Scroll(dialog, bar, SB_THUMBTRACK, 50);
  Scroll(dialog, bar, SB_THUMBPOSITION, 50);
  Scroll(dialog, bar, SB_ENDSCROLL);
  EXPECT_TRUE(Shows(dialog, IDC_Label5, L"0" + DecimalSeparator() + L"5"));

  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), kSavePrompt);
  EXPECT_EQ(WindowText(box), L"Kordava");
  EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
  EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
  PressButton(box, IDYES);
  EXPECT_EQ(program.WaitForExit(), 0u);

  auto expected = Defaults();
  expected[L"RotaceX"] = L"50";
  EXPECT_EQ(AllSettings(), expected);
}

TEST_F(SettingsDialog, ArrowsAndKeysAreNoChangeSoTheCloseBoxEndsWithoutAsking) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Scroll(dialog, GetDlgItem(dialog, IDC_HScroll5), SB_LINERIGHT);
  EXPECT_TRUE(Shows(dialog, IDC_Label17, L"1%"));
  Scroll(dialog, GetDlgItem(dialog, IDC_HScroll6), SB_PAGERIGHT);
  EXPECT_TRUE(Shows(dialog, IDC_Label19, L"1" + DecimalSeparator() + L"01x"));
  PostMessageW(GetDlgItem(dialog, IDC_Check1), BM_CLICK, 0, 0);
  Click(GetDlgItem(dialog, IDC_Image4));

  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(AllSettings().size(), 2u) << "something was saved";
}

TEST_F(SettingsDialog, TabGoesThroughBarsCheckBoxesAndPathsInOrderAndKeysMoveABar) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  auto focusedId = [&] { return GetDlgCtrlID(focus()); };
  ASSERT_TRUE(WaitUntil([&] { return focusedId() == IDC_HScroll1; }, 3000));

  // A key on the focused bar moves it like an arrow click.
  PostMessageW(focus(), WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(focus(), WM_KEYUP, VK_RIGHT, 0xC0000001);
  EXPECT_TRUE(Shows(dialog, IDC_Label5, L"0" + DecimalSeparator() + L"01"));

  const int order[] = {IDC_HScroll2, IDC_HScroll3, IDC_Check1,   IDC_Check2,   IDC_Text1,
                       IDC_Text2,    IDC_HScroll4, IDC_HScroll5, IDC_HScroll6, IDC_HScroll1};
  for (int next : order) {
    SCOPED_TRACE(next);
    const int before = focusedId();
    PostMessageW(focus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(focus(), WM_KEYUP, VK_TAB, 0xC0000001);
    EXPECT_TRUE(WaitUntil([&] { return focusedId() != before; }, 3000));
    EXPECT_EQ(focusedId(), next);
  }

  // A key is no change either: the close box ends without asking.
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(SettingsDialog, HoverTurnsLabelsRedUntilThePointerReachesTheDialogsSurface) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  const COLORREF red = RGB(255, 0, 0);
  HWND ok = GetDlgItem(dialog, IDC_Label2);
  HWND cancel = GetDlgItem(dialog, IDC_Label1);
  EXPECT_EQ(PixelsOfColour(ok, red), 0);

  PointAt(ok);
  EXPECT_TRUE(WaitUntil([&] { return PixelsOfColour(ok, red) > 20; }, 3000));
  PointAt(cancel);
  EXPECT_TRUE(WaitUntil([&] { return PixelsOfColour(cancel, red) > 20; }, 3000));
  EXPECT_GT(PixelsOfColour(ok, red), 20) << "passing onto another control restored a colour";

  // Over Label3 the pointer is another than over the other labels: the arrow with a question
  // mark (the handles of another process's cursors say no more).
  HCURSOR overLabel = ShownPointer();
  PointAt(GetDlgItem(dialog, IDC_Label3));
  HCURSOR overAbout = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (overAbout = ShownPointer()) != overLabel; }, 3000));
  EXPECT_NE(overAbout, nullptr);

  // The dialog's own surface, left of the OK label.
  RECT okRect{};
  GetWindowRect(ok, &okRect);
  SetCursorPos(okRect.left - 4, (okRect.top + okRect.bottom) / 2);
  EXPECT_TRUE(WaitUntil([&] { return PixelsOfColour(ok, red) == 0; }, 3000));
  EXPECT_EQ(PixelsOfColour(cancel, red), 0);
  EXPECT_TRUE(WaitUntil([&] { return ShownPointer() == overLabel; }, 3000));
}

TEST_F(SettingsDialog, OkWritesAllTwelveEvenUnchanged) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Click(GetDlgItem(dialog, IDC_Label2));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(program.WaitForMessageBox(0), nullptr);
  EXPECT_EQ(AllSettings(), Defaults());
}

TEST_F(SettingsDialog, ClickedCheckBoxesShowTheirStateAndOkSavesIt) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  HWND reflection = GetDlgItem(dialog, IDC_Check1), fps = GetDlgItem(dialog, IDC_Check2);
  // Handled in the order posted: once the last click shows, the others have been handled too.
  PostMessageW(fps, BM_CLICK, 0, 0);
  PostMessageW(fps, BM_CLICK, 0, 0);
  PostMessageW(reflection, BM_CLICK, 0, 0);
  EXPECT_TRUE(
      WaitUntil([&] { return SendMessageW(reflection, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000));
  EXPECT_EQ(SendMessageW(fps, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Click(GetDlgItem(dialog, IDC_Label2));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(StoredSetting(L"Odraz"), L"1");
  EXPECT_EQ(StoredSetting(L"SFPS"), L"0");
}

TEST_F(SettingsDialog, CancelWritesNothing) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Scroll(dialog, GetDlgItem(dialog, IDC_HScroll2), SB_THUMBTRACK, 70);
  Click(GetDlgItem(dialog, IDC_Label1));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(AllSettings().size(), 2u);
  EXPECT_EQ(StoredSetting(L"RotaceY"), std::nullopt);
}

TEST_F(SettingsDialog, ATextureTypedIntoTheOpenDialogBecomesTheTexture) {
  const std::wstring picture = MakeFile(L"other picture.BMP", "BM");
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Click(GetDlgItem(dialog, IDC_Label10));
  ChooseFile(program, picture);
  EXPECT_TRUE(Shows(dialog, IDC_Text1, picture));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_Label12)));

  // A file that does not exist is taken too; the viewer cannot show a .tif.
  const std::wstring missing = picture.substr(0, picture.rfind(L'\\') + 1) + L"nowhere.tif";
  Click(GetDlgItem(dialog, IDC_Label10));
  ChooseFile(program, missing);
  EXPECT_TRUE(Shows(dialog, IDC_Text1, missing));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(dialog, IDC_Label12)); }, 3000));

  // The chooser counts as a change: the close box asks, and No saves nothing.
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  PressButton(box, IDNO);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(StoredSetting(L"Textura"), texture_);
}

TEST_F(SettingsDialog, AChosenModelsPolygonsAreCounted) {
  const std::wstring ship = MakeFile(L"ship.3ds", ModelBytes(1234));
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_Label20)), L"Počet poligonů : 2");
  Click(GetDlgItem(dialog, IDC_Label11));
  ChooseFile(program, ship);
  EXPECT_TRUE(Shows(dialog, IDC_Label20, L"Počet poligonů : 1234"));
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_Text2)), ship);
  const RECT count = PlaceOf(dialog, GetDlgItem(dialog, IDC_Label20));
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_LE(count.right, client.right) << "the count runs past the dialog's edge";

  Click(GetDlgItem(dialog, IDC_Label2));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(StoredSetting(L"Model"), ship);
}

TEST_F(SettingsDialog, AModelOfEveryFormatChosenThroughAllFilesIsCounted) {
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  std::wstring last;
  for (const ModelFile& model : ModelOfEveryFormat()) {
    SCOPED_TRACE(std::string(model.name, model.name + wcslen(model.name)));
    last = MakeFile(model.name, model.bytes);
    Click(GetDlgItem(dialog, IDC_Label11));
    ChooseFile(program, last, true);
    EXPECT_TRUE(
        Shows(dialog, IDC_Label20, L"Počet poligonů : " + std::to_wstring(model.triangles)));
  }
  Click(GetDlgItem(dialog, IDC_Label2));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_EQ(StoredSetting(L"Model"), last);
}

TEST_F(SettingsDialog, AGltfBufferIsReadOnlyFromInsideTheModelsFolder) {
  using namespace kordava::tools;
  const GltfParts square = GltfMesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 2, 0, 2, 3});
  MakeFile(L"square buffer.bin", std::string(square.bin.begin(), square.bin.end()));
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  const struct {
    const wchar_t* name;
    const char* uri;
    int triangles;
  } cases[] = {{L"beside.gltf", "square%20buffer.bin", 2},
               {L"climbing.gltf", "..%5Ckordava-e2e%5Csquare%20buffer.bin", 0},
               {L"device.gltf", "NUL.bin", 0},
               {L"beside again.gltf", "./square%20buffer.bin", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    Click(GetDlgItem(dialog, IDC_Label11));
    ChooseFile(program, MakeFile(c.name, GltfJson(square, c.uri)), true);
    EXPECT_TRUE(Shows(dialog, IDC_Label20, L"Počet poligonů : " + std::to_wstring(c.triangles)));
  }
  Click(GetDlgItem(dialog, IDC_Label1));
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(SettingsDialog, OpensTheViewerOnItsOwnAndTheAboutBoxOwnedByTheDialog) {
  ClearSettings();  // the default texture and model beside the program
  Program program(L"/c");
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Click(GetDlgItem(dialog, IDC_Label12));
  HWND viewer = program.WaitForWindow(L"Texture Viewer - textura1.jpg");
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(GetWindow(viewer, GW_OWNER), nullptr);
  Click(GetDlgItem(dialog, IDC_Label3));
  HWND about = program.WaitForWindow(L"O programu");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);

  // The dialog stays usable, and its way out ends everything.
  EXPECT_TRUE(IsWindowEnabled(dialog));
  Click(GetDlgItem(dialog, IDC_Label1));
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_TRUE(AllSettings().empty());
}

TEST_F(SettingsDialog, MissingFilesAreReportedBeforeTheDialogShows) {
  StoreSetting(L"Textura", L"C:\\nowhere\\texture.jpg");
  Program program(L"/c");
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"Textura nenalezena!");
  EXPECT_EQ(WindowText(box), L"Kordava");
  EXPECT_EQ(program.FindWindowOf(L"Nastavení", true, form2::kClassName), nullptr);
  PressButton(box, IDOK);
  // The texture chooser follows; cancelled, the path stays and shows red.
  HWND open = WaitForOpenDialog(program);
  ASSERT_NE(open, nullptr);
  PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_Text1)), L"C:\\nowhere\\texture.jpg");
  EXPECT_TRUE(WaitUntil(
      [&] { return PixelsOfColour(GetDlgItem(dialog, IDC_Text1), RGB(255, 0, 0)) > 20; }, 3000))
      << "the missing texture's path is not red";
  EXPECT_EQ(PixelsOfColour(GetDlgItem(dialog, IDC_Text2), RGB(255, 0, 0)), 0);

  // Nothing changed by the user: the close box ends without asking.
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
}  // namespace kordava::e2e
