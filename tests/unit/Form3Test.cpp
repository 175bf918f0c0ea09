/*
 * Checks a texture viewer window by driving its load, resize, scroll, click and unload handlers
 * directly and reading back its public controls and the messages recorded by a fake host. Most
 * tests share a harness whose loader hands out pictures of a set size without pixels, so layout
 * and panning can be tested with huge pictures at no cost; one test decodes real files instead.
 * The usual order is to set the record, host or picture size, load, resize to the design size,
 * then act. Expected positions and scroll ranges all follow from the client size less the 17 pixel
 * bars.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "dialogs/viewer/Form3.h"

namespace kordava {
namespace {

using testing::FakeHost;
using testing::ShownMessage;

constexpr char kPath[] = "C:\\Obrázky\\Textury\\cihly.jpg";

// A viewer over a fake host whose loader gives pictures of a chosen size (no pixels needed).
struct Viewer {
  // The form is built before the record gets its path. That works because the path is read when
  // Form_Load or Image1_Click runs, not at construction.
  Viewer()
      : form(host, record,
             [this](const std::string& path, PictureError* error) { return Load(path, error); }) {
    record.Textura = kPath;
    host.presentFiles = {kPath};
  }
  // The loader handed to the form captures this, so a copied viewer would still load through the
  // original object.
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Stands in for the decoder and logs each path, so a test can prove that loading was never
  // attempted. The error is written only on failure.
  std::optional<Picture> Load(const std::string& path, PictureError* error) {
    loads.push_back(path);
    if (failure != PictureError::None) {
      *error = failure;
      return std::nullopt;
    }
    return Picture{pictureWidth, pictureHeight, {}};
  }

  // Loads a picture of the given size and shows the window at its design size.
  void Open(int width, int height) {
    // The size must be set before Form_Load, which is when the loader reads it. A failed ASSERT
    // only leaves this function, so callers that must stop too wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The resize turns the 617x457 viewport of a fresh load into 623x463.
    pictureWidth = width;
    pictureHeight = height;
    ASSERT_TRUE(form.Form_Load());
    form.Form_Resize(640, 480);
  }

  FakeHost host;
  NastaveniRecord record;
  int pictureWidth = 193, pictureHeight = 153;
  PictureError failure = PictureError::None;
  std::vector<std::string> loads;
  // Declared last so that it is constructed after, and destroyed before, the host, record and
  // loader state it works with.
  Form3 form;
};

// Inheriting the viewer gives each test a fresh one and lets test bodies use its members
// unqualified.
class Form3Test : public ::testing::Test, protected Viewer {};

TEST_F(Form3Test, AbsentTextureClosesSilentlyBeforeLoading) {
  // With no file present the loader must not be called at all, and the caption keeps its text
  // without a file name.
  host.presentFiles.clear();
  EXPECT_FALSE(form.Form_Load());
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(form.Caption, "Texture Viewer");
}

TEST_F(Form3Test, UnreadableTextureTellsTheUserWhyAndCloses) {
  const std::pair<PictureError, const char*> cases[] = {
      {PictureError::NotAPicture, "není obrázek ve formátu JPG, BMP, PNG, GIF ani TGA"},
      {PictureError::TooManyPixels, "obrázek je příliš velký (nejvýše 67108864 pixelů celkem)"},
      {PictureError::FileTooLarge, "obrázek je příliš velký (nejvýše 512 MB)"},
      {PictureError::TooManyGifPixels,
       "obrázek je příliš velký (nejvýše 29826161 pixelů celkem ve formátu GIF)"},
      {PictureError::NoFile, "soubor nelze přečíst"},
  };
  for (auto [error, reason] : cases) {
    SCOPED_TRACE(reason);
    // The same form is loaded again for each error, so old messages are dropped to let the count
    // of one hold per case.
    host.messages.clear();
    failure = error;
    EXPECT_FALSE(form.Form_Load());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find(std::string("„") + kPath + "“"), std::string::npos);
    EXPECT_NE(host.messages[0].text.find(reason), std::string::npos);
    EXPECT_EQ(host.messages[0].caption, "");  // the application title
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(form.Picture2Picture, nullptr);
  }
}

// The viewer decodes with the 3D layer's loader: a real 2 x 3 BMP, and a file that is no picture.
TEST(Form3Loader, DecodesWithThePictureLoader) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "Form3Loader";
  std::filesystem::create_directories(folder);
  const std::string bmp = (folder / "small.bmp").string();
  const std::string text = (folder / "text.jpg").string();
  {
    // 24-bit bottom-up BMP, rows padded to 4 bytes: 54 header bytes and 3 rows of 8.
    std::vector<unsigned char> file(54 + 24, 0);
    // BMP header fields are little-endian, so the lowest byte goes first whatever the byte order
    // of the machine.
    auto put32 = [&](size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    // Offset 10 holds where the pixels start, 14 the size of the info header, 18 the width and 22
    // the height; a positive height means bottom-up rows. Bytes 26 and 28 give one plane and 24
    // bits per pixel.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 3);
    file[26] = 1;
    file[28] = 24;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // form opens the file.
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<char*>(file.data()), file.size());
    std::ofstream(text) << "not a picture";
  }
  FakeHost host;
  host.presentFiles = {bmp, text};
  NastaveniRecord record;
  record.Textura = bmp;
  {
    // Leaving out the third argument selects the real loader instead of a test one.
    Form3 form(host, record);
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.Picture2.place, (Place{0, 0, 2, 3}));
    ASSERT_NE(form.Picture2Picture, nullptr);
    EXPECT_EQ(form.Picture2Picture->rgba.size(), 2u * 3 * 4);
  }
  record.Textura = text;
  Form3 form(host, record);
  EXPECT_FALSE(form.Form_Load());
  // A count of one also shows that loading the good BMP earlier raised no message, since both
  // forms share this host.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
  std::filesystem::remove_all(folder);
}

TEST_F(Form3Test, LoadSizesTheCanvasToThePictureAgainstTheDesignViewport) {
  pictureWidth = 617;  // exactly the design viewport's width
  pictureHeight = 153;
  ASSERT_TRUE(form.Form_Load());
  EXPECT_EQ(form.Caption, "Texture Viewer - cihly.jpg");
  EXPECT_EQ(form.Picture2.place, (Place{0, 0, 617, 153}));
  // The maximum is picture size less viewport size: 617 - 617 = 0 leaves the bar enabled, while
  // 153 - 457 = -304 is kept as a negative maximum and disables it.
  EXPECT_EQ(form.HScroll1.maximum(), 0);
  EXPECT_TRUE(form.HScroll1.enabled);
  EXPECT_EQ(form.VScroll1.maximum(), 153 - 457);
  EXPECT_FALSE(form.VScroll1.enabled);
  ASSERT_NE(form.Picture2Picture, nullptr);
  EXPECT_EQ(form.Picture2Picture->width, 617);
}

TEST_F(Form3Test, ClosingFreesThePicture) {
  Open(4000, 4000);
  // A weak pointer watches the picture without owning it, so it expires only if unloading releases
  // every owner.
  const std::weak_ptr<const Picture> picture = form.Picture2Picture;
  ASSERT_FALSE(picture.expired());
  form.Form_Unload();
  EXPECT_EQ(form.Picture2Picture, nullptr);
  EXPECT_TRUE(picture.expired()) << "the picture outlived its window";
}

TEST_F(Form3Test, CaptionAndNameOfAPathWithoutBackslash) {
  record.Textura = "cihly.bmp";
  host.presentFiles = {"cihly.bmp"};
  host.fileLengths["cihly.bmp"] = 10;
  ASSERT_TRUE(form.Form_Load());
  EXPECT_EQ(form.Caption, "Texture Viewer - cihly.bmp");
  form.Image1_Click();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(
      host.messages[0].text.find("Cesta k textuře : cihly.bmp\r\nJméno textury : cihly.bmp\r\n"),
      std::string::npos);
}

// The layout for a picture and a client size after the design-size first showing: the viewport
// (Picture1) at the top left, the bars 17 pixels thick along its bottom and right edges, and the
// information picture in the corner between them.
struct LayoutCase {
  const char* name;
  int pictureWidth, pictureHeight;
  int clientWidth, clientHeight;
  int viewportWidth, viewportHeight;
  // Picture size less viewport size, negative when the picture is smaller; a bar is enabled from 0
  // upwards.
  std::int16_t hMax, vMax;
  bool hEnabled, vEnabled;
};

TEST_F(Form3Test, ResizeLaysOutTheBarsAndJudgesThemByTheStrictComparison) {
  // A client side under 34 leaves the viewport size on that axis as it was. At 300x33 the width
  // becomes 300 - 17 = 283, but the height stays at the 463 set by Open, giving maxima 193 - 283 =
  // -90 and 600 - 463 = 137.
  const LayoutCase cases[] = {
      // name, picture, client, viewport, bar maxima, bars enabled
      {"small picture, design size", 193, 153, 640, 480, 623, 463, -430, -310, false, false},
      {"exactly as wide as the viewport", 623, 153, 640, 480, 623, 463, 0, -310, true, false},
      {"larger both ways", 1024, 768, 800, 600, 783, 583, 241, 185, true, true},
      {"height < 34 keeps the vertical layout", 193, 600, 300, 33, 283, 463, -90, 137, false, true},
      {"width < 34 keeps the horizontal layout", 600, 153, 33, 100, 623, 83, -23, 70, false, true},
      {"exactly 34 both ways", 193, 153, 34, 34, 17, 17, 176, 136, true, true},
      {"minimised", 193, 153, 0, 0, 623, 463, -430, -310, false, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new viewer per case, because a skipped axis keeps its earlier size and would otherwise
    // carry over from the case before.
    Viewer v;
    ASSERT_NO_FATAL_FAILURE(v.Open(c.pictureWidth, c.pictureHeight));
    v.form.Form_Resize(c.clientWidth, c.clientHeight);
    const int w = c.viewportWidth, h = c.viewportHeight;
    EXPECT_EQ(v.form.Picture1.place, (Place{0, 0, w, h}));
    EXPECT_EQ(v.form.HScroll1.place, (Place{0, h, w, 17}));
    EXPECT_EQ(v.form.VScroll1.place, (Place{w, 0, 17, h}));
    EXPECT_EQ(v.form.Image1.place, (Place{w + 1, h + 1, 16, 16}));
    EXPECT_EQ(v.form.HScroll1.maximum(), c.hMax);
    EXPECT_EQ(v.form.VScroll1.maximum(), c.vMax);
    EXPECT_EQ(v.form.HScroll1.enabled, c.hEnabled);
    EXPECT_EQ(v.form.VScroll1.enabled, c.vEnabled);
    EXPECT_EQ(v.form.Picture2.place, (Place{0, 0, c.pictureWidth, c.pictureHeight}));
  }
}

TEST_F(Form3Test, GrowingPastThePictureDisablesAndShrinkingEnablesAgain) {
  Open(800, 300);
  EXPECT_TRUE(form.HScroll1.enabled);
  // 800 - 623 = 177, with 623 being the viewport width at the design size.
  EXPECT_EQ(form.HScroll1.maximum(), 177);
  form.Form_Resize(818, 480);  // viewport 801, wider than the picture
  EXPECT_FALSE(form.HScroll1.enabled);
  EXPECT_EQ(form.HScroll1.maximum(), -1);
  form.Form_Resize(817, 480);  // viewport 800, as wide as the picture
  EXPECT_TRUE(form.HScroll1.enabled);
  EXPECT_EQ(form.HScroll1.maximum(), 0);
  form.Form_Resize(700, 480);
  EXPECT_TRUE(form.HScroll1.enabled);
  EXPECT_EQ(form.HScroll1.maximum(), 117);
}

TEST_F(Form3Test, BothNotificationsPanThePicture) {
  Open(1024, 768);
  // The picture has to follow during the drag, before EndDrag settles the value. It moves opposite
  // to the bar, so 7 puts its left edge at -7.
  form.HScroll1.Drag(7);  // the thumb while it is dragged
  EXPECT_EQ(form.Picture2.place, (Place{-7, 0, 1024, 768}));
  form.HScroll1.EndDrag(120);
  form.VScroll1.SetValue(45);
  EXPECT_EQ(form.Picture2.place, (Place{-120, -45, 1024, 768}));
  form.VScroll1.Drag(0);
  EXPECT_EQ(form.Picture2.place.top, 0);
}

TEST_F(Form3Test, ShrinkingTheRangePullsThePictureBack) {
  Open(1024, 768);
  form.HScroll1.SetValue(form.HScroll1.maximum());  // 401
  form.VScroll1.SetValue(form.VScroll1.maximum());  // 305
  // The viewport grows to 883x683, so 1024 - 883 = 141 and 768 - 683 = 85. Values beyond the new
  // maxima are pulled down to them, and the picture moves along.
  form.Form_Resize(900, 700);                       // maxima 141 and 85
  EXPECT_EQ(form.HScroll1.value(), 141);
  EXPECT_EQ(form.VScroll1.value(), 85);
  EXPECT_EQ(form.Picture2.place, (Place{-141, -85, 1024, 768}));
  form.Form_Resize(1200, 900);  // the picture fits: back to the corner
  // The maxima are now negative, yet the values stop at 0, so the picture never drifts away from
  // the corner.
  EXPECT_EQ(form.HScroll1.value(), 0);
  EXPECT_EQ(form.VScroll1.value(), 0);
  EXPECT_EQ(form.Picture2.place, (Place{0, 0, 1024, 768}));
}

TEST_F(Form3Test, OverhangBeyondTheScrollRangeStaysReachable) {
  Open(70000, 40000);  // overhangs of 69377 and 39537
  // Maxima are 16-bit, so larger overhangs are capped at 32767 and the bar value is scaled: offset
  // = value * overhang / 32767. The last step thus reaches the full overhang, and step 1 gives
  // about 2.12, rounded to 2.
  EXPECT_EQ(form.HScroll1.maximum(), 32767);
  EXPECT_EQ(form.VScroll1.maximum(), 32767);
  form.HScroll1.SetValue(32767);
  form.VScroll1.SetValue(32767);
  EXPECT_EQ(form.Picture2.place.left, -69377);  // the right edge at the viewport's right edge
  EXPECT_EQ(form.Picture2.place.top, -39537);
  form.HScroll1.SetValue(1);
  EXPECT_EQ(form.Picture2.place.left, -2);  // 69377 / 32767, rounded
  form.VScroll1.SetValue(0);
  EXPECT_EQ(form.Picture2.place.top, 0);
}

// The information box over a table of pictures, files and locales.
struct InformationCase {
  struct Given {
    const char* separator;
    int width, height;
    std::int64_t length;
    FileTime modified;
  } given;
  struct Shown {
    const char* size;     // after "Rozměr obrázku : "
    const char* bytes;    // after "Velikost souboru : "
    const char* changed;  // after "Změněno : "
  } shown;
};

TEST_F(Form3Test, InformationBoxTellsPictureAndFile) {
  // Pixel totals show seven significant digits, so 16777216 turns into exponent form. Kilobytes
  // are rounded to two decimals with ties going to the even digit: 128 / 1024 = 0.125 gives 0.12,
  // and 384 / 1024 = 0.375 gives 0.38. A midnight time is left out, and hours have no leading
  // zero. The 3000000000 byte case exceeds 32 bits.
  const InformationCase cases[] = {
      {{",", 1024, 768, 1024, {2026, 3, 7, 14, 5, 9}},
       {"1024x768 pixelů => 786432 pixelů", "1024 Bytů = 1 KB", "07.03.2026 14:05:09"}},
      {{",", 4096, 4096, 1536, {2026, 12, 31, 0, 0, 0}},
       {"4096x4096 pixelů => 1,677722E+07 pixelů", "1536 Bytů = 1,5 KB", "31.12.2026"}},
      {{".", 4096, 4096, 128, {2026, 1, 2, 0, 0, 1}},
       {"4096x4096 pixelů => 1.677722E+07 pixelů", "128 Bytů = 0.12 KB", "02.01.2026 0:00:01"}},
      {{",", 193, 153, 384, {2026, 6, 1, 9, 0, 0}},
       {"193x153 pixelů => 29529 pixelů", "384 Bytů = 0,38 KB", "01.06.2026 9:00:00"}},
      {{",", 16, 16, 3000000000, {2026, 6, 1, 9, 0, 0}},
       {"16x16 pixelů => 256 pixelů", "3000000000 Bytů = 2929687,5 KB", "01.06.2026 9:00:00"}},
  };
  for (const auto& [given, shown] : cases) {
    SCOPED_TRACE(shown.size);
    Viewer v;
    v.host.numbers.decimalSeparator = given.separator;
    v.host.fileLengths[kPath] = given.length;
    v.host.fileTimes[kPath] = given.modified;
    ASSERT_NO_FATAL_FAILURE(v.Open(given.width, given.height));
    v.form.Image1_Click();
    ASSERT_EQ(v.host.messages.size(), 1u);
    const ShownMessage& box = v.host.messages[0];
    EXPECT_EQ(box.caption, "O textuře");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    // The whole text is compared, so line order, CRLF breaks and the blank line before the footer
    // are fixed too.
    EXPECT_EQ(box.text, std::string("Rozměr obrázku : ") + shown.size + "\r\n" +
                            "Cesta k textuře : C:\\Obrázky\\Textury\\cihly.jpg\r\n" +
                            "Jméno textury : cihly.jpg\r\n" + "Velikost souboru : " + shown.bytes +
                            "\r\n" + "Změněno : " + shown.changed +
                            "\r\n\r\nTexture Viewer © 2026 Varnel Software\r\nwww.varnel.example");
  }
}

TEST_F(Form3Test, InformationBoxReadsThePathOfTheMomentAndSurvivesAGoneFile) {
  Open(193, 153);
  // Path, name, length and time come from the record at the click, while the dimensions belong to
  // the picture already loaded and the caption keeps the name from the load.
  record.Textura = "D:\\jiná.bmp";  // the chooser changed it after the load
  form.Image1_Click();
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_NE(text.find("Rozměr obrázku : 193x153 pixelů"), std::string::npos);
  EXPECT_NE(text.find("Cesta k textuře : D:\\jiná.bmp\r\nJméno textury : jiná.bmp\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Velikost souboru : soubor nelze přečíst\r\n"), std::string::npos);
  EXPECT_NE(text.find("Změněno : soubor nelze přečíst\r\n"), std::string::npos);
  EXPECT_EQ(form.Caption, "Texture Viewer - cihly.jpg");
}

}  // namespace
}  // namespace kordava
