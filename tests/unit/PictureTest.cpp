#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/Picture.h"

namespace kordava {
namespace {

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP whose header announces `width` x `height`; `pixels` (BGR rows padded to
// four bytes) may be shorter than the header says.
std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height,
                              const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(54 + pixels.size()));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

TEST(Picture, DecodesABmpIntoRgbaTopRowFirst) {
  // Two rows of two pixels, stored bottom-up: bottom row blue, green; top row red, white.
  const std::vector<std::uint8_t> rows = {255, 0, 0,   0,   255, 0,   0, 0,
                                          0,   0, 255, 255, 255, 255, 0, 0};
  const auto picture = DecodePicture(Bmp(2, 2, rows));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  const std::vector<std::uint8_t> expected = {255, 0, 0,   255, 255, 255, 255, 255,
                                              0,   0, 255, 255, 0,   255, 0,   255};
  EXPECT_EQ(picture->rgba, expected);
}

TEST(Picture, RefusesWhatIsNotASanePicture) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureError error;
  };
  const std::vector<std::uint8_t> tiny(16, 7);
  const Case cases[] = {
      {"empty", {}, PictureError::NotAPicture},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, PictureError::NotAPicture},
      {"side beyond the limit", Bmp(20000, 1, tiny), PictureError::TooWide},
      {"too many pixels", Bmp(16384, 16384, tiny), PictureError::TooManyPixels},
      {"more pixels than the file could hold", Bmp(4000, 4000, tiny), PictureError::NotAPicture},
      {"zero width", Bmp(0, 4, tiny), PictureError::NotAPicture},
      {"pixels missing", Bmp(64, 64, tiny), PictureError::None},
      {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xD9}, PictureError::NotAPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureError error = PictureError::None;
    const auto picture = DecodePicture(c.bytes, &error);
    if (c.error == PictureError::None) {
      // stb fills what the file lacks or refuses it; either way no crash and a sane size.
      if (picture) {
        EXPECT_EQ(picture->rgba.size(), 64u * 64 * 4);
      }
    } else {
      EXPECT_FALSE(picture);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(Picture, AFileThatIsNotThereIsNoFile) {
  PictureError error = PictureError::None;
  EXPECT_FALSE(LoadPictureFile("/nonexistent/textura.jpg", &error));
  EXPECT_EQ(error, PictureError::NoFile);
  EXPECT_FALSE(LoadPictureFile(std::filesystem::temp_directory_path().string(), &error));
}

TEST(Picture, ShrinkToFitHalvesAndAverages) {
  Picture picture;
  picture.width = 4;
  picture.height = 2;
  picture.rgba.assign(4 * 2 * 4, 0);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 8) picture.rgba[i] = 200;  // even columns
  ShrinkToFit(picture, 2);
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 1);
  EXPECT_EQ(picture.rgba[0], 100);
  ShrinkToFit(picture, 1);
  EXPECT_EQ(picture.width, 1);
  EXPECT_EQ(picture.height, 1);
  ASSERT_EQ(picture.rgba.size(), 4u);
  EXPECT_EQ(picture.rgba[0], 100);
}

}  // namespace
}  // namespace kordava

namespace kordava {
namespace {

// JPG files that the fuzzer found to drive the decoder past its tables; each is refused whole.
TEST(Picture, JpegsWithHostileHuffmanTablesAreRefused) {
  for (const char* name : {"huffman_table_overflow.jpg", "huffman_table_after_fill.jpg",
                           "huffman_table_undefined.jpg"}) {
    SCOPED_TRACE(name);
    PictureError error = PictureError::None;
    EXPECT_FALSE(LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/" + name, &error));
    EXPECT_EQ(error, PictureError::NotAPicture);
  }
  EXPECT_TRUE(
      LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/../../tools/Kordava/textura1.jpg"));
}

}  // namespace
}  // namespace kordava

namespace kordava {
namespace {

// A run-length coded BMP (`bits` 8 or 4) of `width` x `height` (negative: top-down) with a
// palette of four colours: 0 black, 1 red, 2 green, 3 blue.
std::vector<std::uint8_t> RleBmp(int bits, std::int32_t width, std::int32_t height,
                                 const std::vector<std::uint8_t>& codes) {
  std::vector<std::uint8_t> b = {'B', 'M'};
  const std::uint32_t offset = 54 + 16;
  Put32(b, static_cast<std::uint32_t>(offset + codes.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bits));
  Put32(b, bits == 8 ? 1 : 2);
  Put32(b, static_cast<std::uint32_t>(codes.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 4);
  Put32(b, 0);
  for (std::uint32_t rgb : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) Put32(b, rgb);
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

// The pixels as palette numbers (0..3, 9 for a colour not in the palette), top row first.
std::string Indices(const Picture& picture) {
  std::string text;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const std::uint8_t* p = &picture.rgba[i];
    const int index = p[0] == 0 && p[1] == 0 && p[2] == 0     ? 0
                      : p[0] == 255 && p[1] == 0 && p[2] == 0 ? 1
                      : p[0] == 0 && p[1] == 255 && p[2] == 0 ? 2
                      : p[0] == 0 && p[1] == 0 && p[2] == 255 ? 3
                                                              : 9;
    text += static_cast<char>('0' + index);
    if ((i / 4 + 1) % picture.width == 0) text += '|';
  }
  return text;
}

TEST(Picture, DecodesRunLengthBmps) {
  struct Case {
    const char* name;
    int bits;
    std::int32_t height;
    std::vector<std::uint8_t> codes;
    std::string pixels;  // 4 wide, top row first
  };
  const Case cases[] = {
      {"RLE8 runs, bottom-up", 8, 2, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, "2233|1111|"},
      {"RLE8 top-down", 8, -2, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, "1111|2233|"},
      {"RLE8 absolute run, padded", 8, 1, {0, 3, 3, 2, 1, 0, 1, 1, 0, 1}, "3211|"},
      {"RLE8 delta skips pixels", 8, 2, {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, "0003|1000|"},
      {"RLE8 end of bitmap leaves the rest", 8, 2, {2, 1, 0, 1, 4, 3}, "0000|1100|"},
      {"RLE8 runs past the row's end are cut", 8, 2, {9, 1, 0, 0, 1, 2, 0, 1}, "2000|1111|"},
      {"RLE8 delta past the bottom ends it", 8, 1, {0, 2, 0, 9, 4, 1, 0, 1}, "0000|"},
      {"RLE8 truncated absolute run", 8, 1, {1, 2, 0, 5, 3, 3}, "2000|"},
      {"RLE8 without end codes", 8, 1, {2, 3}, "3300|"},
      {"RLE8 index beyond the palette", 8, 1, {4, 200, 0, 1}, "0000|"},
      {"RLE4 runs alternate nibbles", 4, 1, {4, 0x12, 0, 1}, "1212|"},
      {"RLE4 absolute run of odd length", 4, 1, {0, 3, 0x32, 0x10, 1, 0x30, 0, 1}, "3213|"},
      {"RLE4 absolute run past the data", 4, 1, {0, 9, 0x32}, "0000|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureError error = PictureError::None;
    const auto picture = DecodePicture(RleBmp(c.bits, 4, c.height, c.codes), &error);
    ASSERT_TRUE(picture) << static_cast<int>(error);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, std::abs(c.height));
    EXPECT_EQ(Indices(*picture), c.pixels);
  }
}

TEST(Picture, OnlyTheBytesThatHoldThePictureCountForItsSize) {
  // A 674-byte JPG claiming 8192 x 8192, zeros after its end to 65 kB.
  PictureError error = PictureError::None;
  EXPECT_FALSE(
      LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/jpg_8192x8192_padded.jpg", &error));
  EXPECT_EQ(error, PictureError::NotAPicture);
  // A run-length BMP claiming 4096 x 4096 that ends at once, padded to 64 kB.
  std::vector<std::uint8_t> rle = RleBmp(8, 4096, 4096, {0, 1});
  rle.resize(rle.size() + 65536, 0);
  EXPECT_FALSE(DecodePicture(rle, &error));
  EXPECT_EQ(error, PictureError::NotAPicture);
}

TEST(Picture, TheViewerTakesAnyShapeUpToItsTotal) {
  const std::vector<std::uint8_t> rows(20000 * 3 * 8, 0x80);
  const auto wide = Bmp(20000, 8, rows);
  PictureError error = PictureError::None;
  EXPECT_FALSE(DecodePicture(wide, &error));
  EXPECT_EQ(error, PictureError::TooWide);
  const auto picture = DecodePicture(wide, &error, kViewerLimits);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 20000);
  EXPECT_FALSE(DecodePicture(Bmp(16384, 16384, rows), &error, kViewerLimits));
  EXPECT_EQ(error, PictureError::TooManyPixels);
  EXPECT_EQ(TooLargeLimitText(PictureError::TooManyPixels, kViewerLimits),
            "nejvýše 67108864 pixelů celkem");
  EXPECT_EQ(TooLargeLimitText(PictureError::TooWide, kTextureLimits),
            "nejvýše 16384 pixelů na stranu");
}

TEST(Picture, AFileOverTheSizeLimitIsTooLargeWithoutBeingRead) {
  // A sparse file: reading it whole would take half a gigabyte and seconds.
  const std::string path = (std::filesystem::temp_directory_path() / "kordava-huge.bmp").string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  std::fclose(file);
  std::filesystem::resize_file(path, kMaxPictureFileBytes + 1);
  PictureError error = PictureError::None;
  EXPECT_FALSE(LoadPictureFile(path, &error));
  EXPECT_EQ(error, PictureError::FileTooLarge);
  EXPECT_EQ(CheckPictureFile(path, kTextureLimits), PictureError::FileTooLarge);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kordava
