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
      {"side beyond the limit", Bmp(20000, 1, tiny), PictureError::TooLarge},
      {"too many pixels", Bmp(16384, 16384, tiny), PictureError::TooLarge},
      {"more pixels than the file could hold", Bmp(4000, 4000, tiny), PictureError::TooLarge},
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
