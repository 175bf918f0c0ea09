// Picture decoding over stb_image, with the dimensions checked first.
#include "engine/Picture.h"

#include <algorithm>
#include <climits>

#include "engine/Files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace kordava {
namespace {

bool WithinLimits(int width, int height, std::size_t fileBytes) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  return width <= kMaxPictureSide && height <= kMaxPictureSide && pixels <= kMaxPicturePixels &&
         pixels <= static_cast<std::int64_t>(fileBytes) * kMaxPixelsPerFileByte;
}

// Two faults of the JPG decoder that a hostile file reaches: it builds each Huffman table into
// arrays of 256 codes without checking that the table's sixteen counts add up to no more than
// that, and it decodes a scan with tables that no DHT segment defined (memory it never set).
// This walks the file's markers as the decoder meets them (tables may also come between the
// scans of a progressive picture) and refuses a file with either.
bool JpegTablesSafe(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  // Past the end the decoder reads zeros.
  const auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
  // The start marker, after any number of 0xFF fill bytes, as the decoder reads markers.
  std::size_t pos = 0;
  if (size < 2 || bytes[0] != 0xFF) return true;  // not a JPG
  while (pos < size && bytes[pos] == 0xFF) ++pos;
  if (pos >= size || bytes[pos] != 0xD8) return true;
  ++pos;
  bool defined[2][4] = {};  // [DC, AC][table]
  bool progressive = false;
  while (pos < size) {
    while (pos < size && bytes[pos] != 0xFF) ++pos;  // to the next marker
    while (pos < size && bytes[pos] == 0xFF) ++pos;
    if (pos >= size) break;
    const unsigned marker = bytes[pos++];
    if (marker == 0xD9) break;  // end of picture
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    const std::size_t length = at(pos) << 8 | at(pos + 1);
    if (marker == 0xC4) {
      long left = static_cast<long>(length) - 2;
      std::size_t p = pos + 2;
      while (left > 0) {
        const unsigned q = at(p);
        if ((q >> 4) > 1 || (q & 15) > 3) break;  // the decoder stops at this table
        unsigned codes = 0;
        for (std::size_t i = 1; i <= 16; ++i) codes += at(p + i);
        if (codes > 256) return false;
        defined[q >> 4][q & 15] = true;
        p += 17 + codes;
        left -= 17 + static_cast<long>(codes);
      }
    }
    if (marker == 0xC2) progressive = true;
    if (marker == 0xDA) {
      // The tables each component of the scan uses: baseline scans both, progressive scans the
      // DC table in a first DC pass and the AC table in AC passes.
      const unsigned components = at(pos + 2);
      const std::size_t spectral = pos + 3 + 2 * components;
      const bool dcScan = at(spectral) == 0, firstPass = (at(spectral + 2) >> 4) == 0;
      for (unsigned i = 0; i < components; ++i) {
        const unsigned tables = at(pos + 4 + 2 * i);
        const unsigned dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3) return true;  // the decoder refuses the scan
        const bool needsDc = !progressive || (dcScan && firstPass);
        const bool needsAc = !progressive || !dcScan;
        if ((needsDc && !defined[0][dc]) || (needsAc && !defined[1][ac])) return false;
      }
    }
    if (length < 2) break;  // the decoder gives up here
    pos += length;
    if (marker == 0xDA) {
      // Entropy-coded data up to the next marker: 0xFF 0x00 is a data byte, 0xFF 0xD0..0xD7 a
      // restart marker.
      while (pos + 1 < size && !(bytes[pos] == 0xFF && bytes[pos + 1] != 0x00 &&
                                 (bytes[pos + 1] < 0xD0 || bytes[pos + 1] > 0xD7)))
        ++pos;
    }
  }
  return true;
}

void Fail(PictureError* error, PictureError why) {
  if (error) *error = why;
}

}  // namespace

std::optional<std::pair<int, int>> PictureSize(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX) || !JpegTablesSafe(bytes))
    return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                             &channels))
    return std::nullopt;
  return std::pair{width, height};
}

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, PictureError* error) {
  Fail(error, PictureError::None);
  const auto size = PictureSize(bytes);
  if (!size || size->first <= 0 || size->second <= 0) {
    Fail(error, PictureError::NotAPicture);
    return std::nullopt;
  }
  if (!WithinLimits(size->first, size->second, bytes.size())) {
    Fail(error, PictureError::TooLarge);
    return std::nullopt;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (!pixels) {
    Fail(error, PictureError::NotAPicture);
    return std::nullopt;
  }
  // The decoder's own header reading must agree with what was checked.
  if (width != size->first || height != size->second) {
    stbi_image_free(pixels);
    Fail(error, PictureError::NotAPicture);
    return std::nullopt;
  }
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return picture;
}

std::optional<Picture> LoadPictureFile(std::string_view path, PictureError* error) {
  const auto bytes = ReadWholeFile(path, kMaxPictureFileBytes);
  if (!bytes) {
    Fail(error, PictureError::NoFile);
    return std::nullopt;
  }
  return DecodePicture(*bytes, error);
}

void ShrinkToFit(Picture& picture, int maxSide) {
  if (maxSide < 1) maxSide = 1;
  while (picture.width > maxSide || picture.height > maxSide) {
    const int w = std::max(1, picture.width / 2), h = std::max(1, picture.height / 2);
    std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      const int y0 = std::min(2 * y, picture.height - 1),
                y1 = std::min(2 * y + 1, picture.height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, picture.width - 1),
                  x1 = std::min(2 * x + 1, picture.width - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int px, int py) {
            return picture.rgba[(static_cast<std::size_t>(py) * picture.width + px) * 4 + c];
          };
          half[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(
              (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    }
    picture.width = w;
    picture.height = h;
    picture.rgba = std::move(half);
  }
}

}  // namespace kordava
