#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/pictures/Picture.h"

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

// What a BMP's headers say: `width` x `height` (negative: top-down), `bits` a pixel, compression
// 0 (rows) or 1 and 2 (run-length codes), the palette as 0xRRGGBB entries, and whether the
// header is OS/2's (12 bytes, three bytes a palette entry).
struct BmpHeader {
  std::int32_t width = 0, height = 0;
  unsigned bits = 24, compression = 0;
  std::vector<std::uint32_t> palette;
  bool os2 = false;
};

// The BMP of `header` and `data` (rows padded to four bytes, or codes); `data` may be shorter
// than the header says.
std::vector<std::uint8_t> BmpFile(const BmpHeader& header, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> b = {'B', 'M'};
  const std::uint32_t headerSize = header.os2 ? 12 : 40, entrySize = header.os2 ? 3 : 4;
  const auto offset =
      static_cast<std::uint32_t>(14 + headerSize + entrySize * header.palette.size());
  Put32(b, static_cast<std::uint32_t>(offset + data.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, headerSize);
  if (header.os2) {
    Put16(b, static_cast<unsigned>(header.width));
    Put16(b, static_cast<unsigned>(header.height));
    Put16(b, 1);
    Put16(b, header.bits);
  } else {
    Put32(b, static_cast<std::uint32_t>(header.width));
    Put32(b, static_cast<std::uint32_t>(header.height));
    Put16(b, 1);
    Put16(b, header.bits);
    Put32(b, header.compression);
    Put32(b, static_cast<std::uint32_t>(data.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(header.palette.size()));
    Put32(b, 0);
  }
  for (const std::uint32_t rgb : header.palette) {
    b.insert(b.end(), {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb >> 16)});
    if (!header.os2) b.push_back(0);
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 24-bit BMP whose header announces `width` x `height` (BGR rows).
std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height,
                              const std::vector<std::uint8_t>& pixels) {
  return BmpFile({width, height, 24, 0, {}}, pixels);
}

// A 1-bit BMP of `width` x `height` with all its rows, every pixel black: a real picture of
// many pixels in few bytes.
std::vector<std::uint8_t> OneBitBmp(std::int32_t width, std::int32_t height) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  return BmpFile({width, height, 1, 0, {0, 0xFFFFFF}},
                 std::vector<std::uint8_t>(stride * static_cast<std::size_t>(height)));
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
      {"side beyond the limit", Bmp(20000, 1, std::vector<std::uint8_t>(60000)),
       PictureError::TooWide},
      {"too many pixels", OneBitBmp(8192, 8193), PictureError::TooManyPixels},
      // A header's claim beyond the limits that its file does not hold.
      {"a side beyond the limit, not held", Bmp(20000, 1, tiny), PictureError::NotAPicture},
      {"too many pixels, not held", Bmp(16384, 16384, tiny), PictureError::NotAPicture},
      {"a billion pixels a row", Bmp(1 << 30, 1, tiny), PictureError::NotAPicture},
      {"a billion rows", Bmp(1, 1 << 30, tiny), PictureError::NotAPicture},
      {"run-length codes for too many pixels",
       BmpFile({16384, 16384, 8, 1, {0}}, std::vector<std::uint8_t>(64, 0)),
       PictureError::NotAPicture},
      {"more pixels than the file could hold", Bmp(4000, 4000, tiny), PictureError::NotAPicture},
      {"zero width", Bmp(0, 4, tiny), PictureError::NotAPicture},
      {"8 bits without a palette", BmpFile({4, 4, 8, 0, {}}, tiny), PictureError::NotAPicture},
      {"2 bits a pixel", BmpFile({4, 4, 2, 0, {0, 0, 0, 0}}, tiny), PictureError::NotAPicture},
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
std::vector<std::uint8_t> RleBmp(unsigned bits, std::int32_t width, std::int32_t height,
                                 const std::vector<std::uint8_t>& codes) {
  return BmpFile({width, height, bits, bits == 8 ? 1u : 2u, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
                 codes);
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
    unsigned bits;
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

// Every index a pixel may hold has a colour: those past the palette the file gives are black.
// Top-down BMPs stand as they are stored.
TEST(Picture, DecodesBmpsWithAPaletteAndTopDownOnes) {
  const std::vector<std::uint32_t> fourColours = {0, 0xFF0000, 0x00FF00, 0x0000FF};
  // 256 entries: the first four of `fourColours`, the rest white; or, with an OS/2 header, red,
  // green, blue and red in the last four.
  std::vector<std::uint32_t> full(256, 0xFFFFFF), os2Full(256, 0);
  std::copy(fourColours.begin(), fourColours.end(), full.begin());
  std::copy(fourColours.begin() + 1, fourColours.end(), os2Full.end() - 4);
  os2Full[255] = 0xFF0000;
  struct Case {
    const char* name;
    BmpHeader header;
    std::vector<std::uint8_t> data;
    std::string pixels;  // top row first
  };
  const Case cases[] = {
      {"8 bits, all 256 entries", {4, 1, 8, 0, full}, {1, 2, 3, 200}, "1239|"},
      {"8 bits, two entries", {4, 1, 8, 0, {0xFF0000, 0x00FF00}}, {0, 1, 2, 255}, "1200|"},
      {"4 bits, three entries",
       {4, 1, 4, 0, {0xFF0000, 0x00FF00, 0x0000FF}},
       {0x01, 0x23, 0, 0},
       "1230|"},
      {"1 bit, one entry", {4, 1, 1, 0, {0x0000FF}}, {0x50, 0, 0, 0}, "3030|"},
      {"8 bits, bottom-up", {4, 2, 8, 0, fourColours}, {1, 1, 1, 1, 2, 2, 2, 2}, "2222|1111|"},
      {"8 bits, top-down", {4, -2, 8, 0, fourColours}, {1, 1, 1, 1, 2, 2, 2, 2}, "1111|2222|"},
      {"8 bits, a row missing", {4, 2, 8, 0, fourColours}, {1, 2, 3, 1}, "0000|1231|"},
      {"OS/2, 8 bits, all 256 entries", {4, 1, 8, 0, os2Full, true}, {252, 253, 254, 255}, "1231|"},
      {"OS/2, 1 bit",
       {4, 2, 1, 0, {0, 0x0000FF}, true},
       {0x50, 0, 0, 0, 0xA0, 0, 0, 0},
       "3030|0303|"},
      {"24 bits, top-down", {1, -2, 24, 0, {}}, {0, 0, 255, 0, 255, 0, 0, 0}, "1|3|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureError error = PictureError::None;
    const auto picture = DecodePicture(BmpFile(c.header, c.data), &error);
    ASSERT_TRUE(picture) << static_cast<int>(error);
    EXPECT_EQ(picture->height, std::abs(c.header.height));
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
  EXPECT_FALSE(DecodePicture(OneBitBmp(8192, 8193), &error, kViewerLimits));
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

namespace kordava {
namespace {

std::vector<std::uint8_t> ReadJpeg(const std::string& name) {
  std::FILE* file = std::fopen((std::string(KORDAVA_TEST_DATA) + "/jpeg/" + name).c_str(), "rb");
  std::vector<std::uint8_t> bytes;
  if (!file) return bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// Where the entropy-coded data of each scan lies: from the end of its header to the first marker
// that is neither a stuffed 0xFF 0x00 nor a restart marker.
std::vector<std::pair<std::size_t, std::size_t>> ScanData(const std::vector<std::uint8_t>& b) {
  std::vector<std::pair<std::size_t, std::size_t>> scans;
  for (std::size_t p = 0; p + 4 < b.size(); ++p) {
    if (b[p] != 0xFF || b[p + 1] != 0xDA) continue;
    std::size_t end = p + 2 + (b[p + 2] << 8 | b[p + 3]);
    const std::size_t start = end;
    while (end + 1 < b.size() &&
           !(b[end] == 0xFF && b[end + 1] != 0x00 && (b[end + 1] < 0xD0 || b[end + 1] > 0xD7)))
      ++end;
    scans.emplace_back(start, end);
    p = end;
  }
  return scans;
}

// Pictures of every kind that tools/make_jpeg_fixtures.sh makes.
TEST(Picture, JpegsOfEveryKindDecode) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"baseline_420.jpg", 33, 17},
      {"baseline_444.jpg", 24, 16},
      {"baseline_422.jpg", 19, 12},
      {"grey.jpg", 17, 9},
      {"cmyk.jpg", 12, 10},
      {"progressive_420.jpg", 40, 24},
      {"progressive_444.jpg", 21, 14},
      {"progressive_grey.jpg", 30, 20},
      {"restart_1.jpg", 33, 17},
      {"restart_progressive.jpg", 24, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureError error = PictureError::NotAPicture;
    const auto picture = DecodePicture(ReadJpeg(c.name), &error);
    ASSERT_TRUE(picture);
    EXPECT_EQ(error, PictureError::None);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
  }
}

// The data of its one scan ends at a marker before the last block; the decoder would take bits
// it does not have and shift its bit buffer by 33.
TEST(Picture, AJpegWhoseScanRunsIntoAMarkerIsRefused) {
  PictureError error = PictureError::None;
  EXPECT_FALSE(
      LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/jpg_scan_runs_short.jpg", &error));
  EXPECT_EQ(error, PictureError::NotAPicture);
}

TEST(Picture, JpegsCutInAScanAreRefused) {
  for (const char* name : {"baseline_420.jpg", "grey.jpg", "progressive_420.jpg",
                           "progressive_grey.jpg", "restart_1.jpg", "restart_progressive.jpg"}) {
    const std::vector<std::uint8_t> whole = ReadJpeg(name);
    const auto scans = ScanData(whole);
    ASSERT_FALSE(scans.empty()) << name;
    for (std::size_t scan = 0; scan < scans.size(); ++scan) {
      const auto [start, end] = scans[scan];
      if (end - start < 2) continue;
      for (const bool endMarker : {false, true}) {
        SCOPED_TRACE(std::string(name) + ", scan " + std::to_string(scan) +
                     (endMarker ? ", end marker after the cut" : ", nothing after the cut"));
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + (start + end) / 2);
        if (endMarker) cut.insert(cut.end(), {0xFF, 0xD9});
        PictureError error = PictureError::None;
        EXPECT_FALSE(DecodePicture(cut, &error));
        EXPECT_EQ(error, PictureError::NotAPicture);
      }
    }
  }
  // Cut between two scans of a progressive picture, the scans before the cut are a picture.
  const std::vector<std::uint8_t> whole = ReadJpeg("progressive_420.jpg");
  const auto scans = ScanData(whole);
  ASSERT_GE(scans.size(), 4u);
  std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + scans[3].second);
  cut.insert(cut.end(), {0xFF, 0xD9});
  const auto picture = DecodePicture(cut);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 40);
}

// Without its first scan (the first DC pass) a progressive picture's later scans would refine
// coefficients of blocks the decoder never cleared.
TEST(Picture, AProgressiveJpegWithoutItsFirstDcPassIsRefused) {
  std::vector<std::uint8_t> bytes = ReadJpeg("progressive_grey.jpg");
  const auto scans = ScanData(bytes);
  ASSERT_GE(scans.size(), 2u);
  // The first scan from its marker (its header is 10 bytes for one component) to its data's end;
  // the tables for the next scan stay.
  bytes.erase(bytes.begin() + (scans[0].first - 10), bytes.begin() + scans[0].second);
  PictureError error = PictureError::None;
  EXPECT_FALSE(DecodePicture(bytes, &error));
  EXPECT_EQ(error, PictureError::NotAPicture);
}

// A frame component that no scan decodes, or whose quantisation table no DQT segment defined:
// the decoder would show memory it never set.
TEST(Picture, AJpegWhoseSamplesOrTablesNoSegmentSetsIsRefused) {
  const auto markerAt = [](const std::vector<std::uint8_t>& b, unsigned marker) {
    for (std::size_t p = 0; p + 1 < b.size(); ++p)
      if (b[p] == 0xFF && b[p + 1] == marker) return p;
    return b.size();
  };
  // Cut before the first scan, the end marker after the cut.
  const auto withoutScans = [&](std::vector<std::uint8_t> b) {
    b.resize(markerAt(b, 0xDA));
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
  };
  // The last component of the frame takes table 3, which no segment defines.
  const auto undefinedTable = [&](unsigned frameMarker, std::vector<std::uint8_t> b) {
    const std::size_t frame = markerAt(b, frameMarker);
    b.at(frame + 12 + 3 * (b.at(frame + 9) - 1u)) = 3;
    return b;
  };
  const auto withoutTables = [&](std::vector<std::uint8_t> b) {
    const std::size_t at = markerAt(b, 0xDB);
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + 2 + (b.at(at + 2) << 8 | b.at(at + 3))));
    return b;
  };
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"sequential, no scan", withoutScans(ReadJpeg("baseline_420.jpg"))},
      {"progressive, no scan", withoutScans(ReadJpeg("progressive_420.jpg"))},
      {"sequential, a table undefined", undefinedTable(0xC0, ReadJpeg("baseline_420.jpg"))},
      {"progressive, a table undefined", undefinedTable(0xC2, ReadJpeg("progressive_420.jpg"))},
      {"grey, no tables", withoutTables(ReadJpeg("grey.jpg"))},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    PictureError error = PictureError::None;
    EXPECT_FALSE(DecodePicture(bytes, &error));
    EXPECT_EQ(error, PictureError::NotAPicture);
  }
}

// A restart interval whose data is short: the decoder would run into the restart marker.
TEST(Picture, AJpegWithARestartIntervalCutShortIsRefused) {
  const std::vector<std::uint8_t> whole = ReadJpeg("restart_1.jpg");
  std::vector<std::size_t> restarts;
  for (std::size_t p = ScanData(whole).at(0).first; p + 1 < whole.size(); ++p)
    if (whole[p] == 0xFF && whole[p + 1] >= 0xD0 && whole[p + 1] <= 0xD7) restarts.push_back(p);
  ASSERT_GE(restarts.size(), 3u);
  for (const std::size_t interval : {std::size_t{1}, restarts.size() - 1}) {
    SCOPED_TRACE(interval);
    const std::size_t from = restarts[interval - 1] + 2, to = restarts[interval];
    ASSERT_GE(to - from, 2u);
    std::vector<std::uint8_t> shortened = whole;
    shortened.erase(shortened.begin() + (from + to) / 2, shortened.begin() + to);
    PictureError error = PictureError::None;
    EXPECT_FALSE(DecodePicture(shortened, &error));
    EXPECT_EQ(error, PictureError::NotAPicture);
  }
}

}  // namespace
}  // namespace kordava
