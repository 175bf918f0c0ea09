// PNG, GIF and TGA pictures: decoded with their transparency, and refused when their headers
// claim more than their bytes can carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/pictures/Picture.h"

namespace kordava {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two rows of two pixels: red, green half see-through; blue, white invisible.
const Bytes kRgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};

void Collect(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

Bytes Png(int width, int height, const Bytes& rgba) {
  Bytes out;
  stbi_write_png_to_func(Collect, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

Bytes Tga(int width, int height, const Bytes& rgba, bool runLength) {
  stbi_write_tga_with_rle = runLength ? 1 : 0;
  Bytes out;
  stbi_write_tga_to_func(Collect, &out, width, height, 4, rgba.data());
  return out;
}

// A 1 x 1 GIF whose one pixel is the transparent colour.
const Bytes kGif = {'G', 'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                    0,   255, 255, 255, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
                    0,   0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};

// The bytes with a 16-bit size set at `at` (little-endian) or a 32-bit one (big-endian).
Bytes WithSize16(Bytes b, std::size_t at, unsigned width, unsigned height) {
  b[at] = width & 0xFF, b[at + 1] = width >> 8 & 0xFF;
  b[at + 2] = height & 0xFF, b[at + 3] = height >> 8 & 0xFF;
  return b;
}
// kGif with a canvas of `width` x `height`, its frame's codes padded with zeros to `dataBytes`
// bytes of sub-blocks.
Bytes GifOfSize(unsigned width, unsigned height, std::size_t dataBytes) {
  Bytes b = WithSize16(kGif, 6, width, height);
  b.resize(b.size() - 5);  // the frame's one sub-block, the end of its blocks and the trailer
  Bytes data = {0x44, 0x01};
  data.resize(dataBytes);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
             data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  b.insert(b.end(), {0, 0x3B});
  return b;
}
Bytes PngOfSize(unsigned width, unsigned height) {
  Bytes b = Png(2, 2, kRgba);
  for (int k = 0; k < 4; ++k) {
    b[16 + k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
    b[20 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
  }
  return b;
}

TEST(PictureFormats, DecodeWithTheirTransparency) {
  for (const auto& [name, bytes] :
       std::vector<std::pair<const char*, Bytes>>{{"PNG", Png(2, 2, kRgba)},
                                                  {"TGA", Tga(2, 2, kRgba, false)},
                                                  {"run-length TGA", Tga(2, 2, kRgba, true)}}) {
    SCOPED_TRACE(name);
    PictureError error = PictureError::NotAPicture;
    const auto picture = DecodePicture(bytes, &error);
    ASSERT_TRUE(picture);
    EXPECT_EQ(error, PictureError::None);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->rgba, kRgba);
    EXPECT_TRUE(picture->seeThrough);
  }
  const auto gif = DecodePicture(kGif);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 1);
  EXPECT_EQ(gif->rgba[3], 0) << "the transparent colour";
  EXPECT_TRUE(gif->seeThrough);
}

TEST(PictureFormats, OpaquePicturesAreNotSeeThrough) {
  Bytes opaque = kRgba;
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  Bytes bmp;
  stbi_write_bmp_to_func(Collect, &bmp, 2, 2, 3, Bytes(2 * 2 * 3, 100).data());
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, Bytes>>{
           {"PNG", Png(2, 2, opaque)}, {"TGA", Tga(2, 2, opaque, false)}, {"BMP", bmp}}) {
    SCOPED_TRACE(name);
    const auto picture = DecodePicture(bytes);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->seeThrough);
  }
  const auto jpeg =
      LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/../../tools/Kordava/textura1.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_FALSE(jpeg->seeThrough);
}

TEST(PictureFormats, HeadersThatClaimTooMuchAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    Bytes bytes;
    PictureError error;
  };
  const Case cases[] = {
      {"PNG beyond the side limit", PngOfSize(20000, 2), PictureError::TooWide},
      {"PNG of too many pixels", PngOfSize(16000, 16000), PictureError::TooManyPixels},
      {"PNG of more pixels than its data could carry", PngOfSize(4000, 4000),
       PictureError::NotAPicture},
      {"PNG without image data",
       [] {
         Bytes b = PngOfSize(2, 2);
         b.resize(33);  // the signature and the header chunk
         return b;
       }(),
       PictureError::NotAPicture},
      {"GIF canvas beyond its frame's data", WithSize16(kGif, 6, 4000, 4000),
       PictureError::NotAPicture},
      {"GIF beyond the side limit", WithSize16(kGif, 6, 30000, 1), PictureError::TooWide},
      {"TGA whose pixels are missing", WithSize16(Tga(2, 2, kRgba, false), 12, 1000, 1000),
       PictureError::NotAPicture},
      // The decoder would leave the pixels that a short file lacks unset.
      {"TGA one byte short of its pixels",
       [] {
         Bytes b = Tga(2, 2, kRgba, false);
         b.resize(18 + 15);  // the header and all but the last byte of the pixels
         return b;
       }(),
       PictureError::NotAPicture},
      {"GIF whose canvas the decoder would hold three times over", GifOfSize(5500, 5500, 11100),
       PictureError::TooManyGifPixels},
      {"run-length TGA of more pixels than its data could carry",
       WithSize16(Tga(2, 2, kRgba, true), 12, 4000, 4000), PictureError::NotAPicture},
      {"TGA of an unknown kind",
       [] {
         Bytes b = Tga(2, 2, kRgba, false);
         b[2] = 7;
         return b;
       }(),
       PictureError::NotAPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureError error = PictureError::None;
    EXPECT_FALSE(DecodePicture(c.bytes, &error));
    EXPECT_EQ(error, c.error);
  }
  // A chunk longer than the file: the decoder would allocate its length before finding the file
  // too short, so the check before decoding refuses it.
  Bytes longChunk = Png(2, 2, kRgba);
  longChunk[33] = 0x29;  // the image data's length, after the signature and the header chunk
  const auto path = std::filesystem::temp_directory_path() /
                    ("kordava_long_chunk_" + std::to_string(::getpid()) + ".png");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(longChunk.data()),
             static_cast<std::streamsize>(longChunk.size()));
  EXPECT_EQ(CheckPictureFile(path.string(), kTextureLimits), PictureError::NotAPicture);
  std::filesystem::remove(path);

  // Compressed data that inflates to 16 MB for a picture of 16 x 16: the decoder's buffers stop
  // at what the picture needs.
  PictureError error = PictureError::None;
  EXPECT_FALSE(LoadPictureFile(std::string(KORDAVA_TEST_DATA) + "/png_inflates_past_its_pixels.png",
                               &error));
  EXPECT_EQ(error, PictureError::NotAPicture);

  // The viewer scrolls any width: a long strip is only too wide for a texture.
  const Bytes strip = Png(20000, 1, Bytes(20000 * 4, 200));
  EXPECT_FALSE(DecodePicture(strip, &error));
  EXPECT_EQ(error, PictureError::TooWide);
  EXPECT_TRUE(DecodePicture(strip, &error, kViewerLimits));
}

// An 8 x 1 RGB PNG whose compressed data is one literal (the row's filter byte) and then a copy of
// all 24 colour bytes from a distance of 0, a distance code (30) that deflate does not have: the
// decoder copies the bytes it is about to write, which it never set.
Bytes PngCopyingFromNowhere() {
  Bytes deflate;
  unsigned bits = 0, count = 0;
  const auto put = [&](unsigned value, unsigned n) {  // n bits, least significant first
    for (unsigned i = 0; i < n; ++i) {
      bits |= (value >> i & 1) << count;
      if (++count == 8) deflate.push_back(static_cast<std::uint8_t>(bits)), bits = count = 0;
    }
  };
  const auto code = [&](unsigned value, unsigned n) {  // a Huffman code, most significant first
    for (unsigned i = n; i-- > 0;) put(value >> i & 1, 1);
  };
  put(1, 1), put(1, 2);           // the last block, fixed codes
  code(0x30, 8);                  // literal 0
  code(270 - 256, 7), put(1, 2);  // length 24
  code(30, 5);                    // distance code 30
  code(0, 7);                     // end of block
  if (count) deflate.push_back(static_cast<std::uint8_t>(bits));
  Bytes data = {0x78, 0x01};
  data.insert(data.end(), deflate.begin(), deflate.end());
  data.insert(data.end(), 4, 0);  // the check sum, which the decoder does not read
  Bytes png = Png(8, 1, Bytes(8 * 4, 255));
  png.resize(33);  // the signature and the header chunk: 8 x 1, 8 bits, RGBA
  png[25] = 2;     // RGB
  const auto chunk = [&](const char* type, const Bytes& content) {
    for (int k = 0; k < 4; ++k)
      png.push_back(static_cast<std::uint8_t>(content.size() >> (24 - 8 * k)));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), content.begin(), content.end());
    png.insert(png.end(), 4, 0);  // nor this one
  };
  chunk("IDAT", data);
  chunk("IEND", {});
  return png;
}

TEST(PictureFormats, BytesTheDecoderNeverWroteAreZeros) {
  const auto picture = DecodePicture(PngCopyingFromNowhere());
  ASSERT_TRUE(picture);
  Bytes black;
  for (int i = 0; i < 8; ++i) black.insert(black.end(), {0, 0, 0, 255});
  EXPECT_EQ(picture->rgba, black);
}

// A PNG's compressed data may be larger than its pixels (a 16-bit photograph, or here 16 x 16
// pixels behind 1.1 MB of empty stored blocks), in many chunks that the decoder gathers in a
// buffer it doubles.
TEST(PictureFormats, APngWhoseDataOutweighsItsPixelsDecodes) {
  Bytes rgba(16 * 16 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes png = Png(16, 16, rgba);
  // The one image data chunk follows the signature and the header chunk; its zlib stream begins
  // with two bytes of header, and an empty stored block on a byte boundary is 0, 0, 0, 0xFF, 0xFF.
  const auto at = [&](std::size_t i) { return png.begin() + static_cast<std::ptrdiff_t>(i); };
  const std::size_t length = png[33] << 24 | png[34] << 16 | png[35] << 8 | png[36];
  Bytes data(at(41), at(43));
  for (int i = 0; i < 220000; ++i) data.insert(data.end(), {0, 0, 0, 0xFF, 0xFF});
  data.insert(data.end(), at(43), at(41 + length));
  Bytes padded(png.begin(), at(33));
  for (std::size_t from = 0; from < data.size(); from += 8192) {
    const std::size_t n = std::min<std::size_t>(8192, data.size() - from);
    for (int k = 0; k < 4; ++k) padded.push_back(static_cast<std::uint8_t>(n >> (24 - 8 * k)));
    padded.insert(padded.end(), {'I', 'D', 'A', 'T'});
    padded.insert(padded.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                  data.begin() + static_cast<std::ptrdiff_t>(from + n));
    padded.insert(padded.end(), 4, 0);  // the check sum, which the decoder does not read
  }
  padded.insert(padded.end(), at(45 + length), png.end());  // the end chunk
  PictureError error = PictureError::None;
  const auto picture = DecodePicture(padded, &error);
  ASSERT_TRUE(picture) << static_cast<int>(error);
  EXPECT_EQ(picture->rgba, rgba);
}

// The GIF decoder's three canvases take nine bytes a pixel; a canvas is capped so that they take
// no more than the largest picture's pixels.
TEST(PictureFormats, AGifCanvasIsCappedForTheDecodersThreeCanvases) {
  const PictureLimits limits{16384, 9000};  // a budget of 4000 GIF pixels
  PictureError error = PictureError::None;
  const auto within = DecodePicture(WithSize16(kGif, 6, 64, 62), &error, limits);
  ASSERT_TRUE(within);
  EXPECT_EQ(within->width * within->height, 3968);
  EXPECT_FALSE(DecodePicture(WithSize16(kGif, 6, 64, 63), &error, limits));
  EXPECT_EQ(error, PictureError::TooManyGifPixels);
  EXPECT_TRUE(DecodePicture(Png(64, 63, Bytes(64 * 63 * 4, 90)), &error, limits))
      << "other kinds keep the whole limit";
  EXPECT_EQ(TooLargeLimitText(PictureError::TooManyGifPixels, kTextureLimits),
            "nejvýše 29826161 pixelů celkem ve formátu GIF");
}

}  // namespace
}  // namespace kordava
