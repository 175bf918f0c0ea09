// Picture decoding over stb_image (and our own for run-length BMPs), with the dimensions checked
// first.
#include "engine/Picture.h"

#include <algorithm>
#include <climits>

#include "engine/Files.h"
#include "engine/JpegScan.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>

namespace kordava {
namespace {

std::uint32_t U16At(std::span<const std::uint8_t> b, std::size_t i) {
  return i + 2 <= b.size() ? static_cast<std::uint32_t>(b[i] | b[i + 1] << 8) : 0;
}
std::uint32_t U32At(std::span<const std::uint8_t> b, std::size_t i) {
  return i + 4 <= b.size() ? U16At(b, i) | U16At(b, i + 2) << 16 : 0;
}

PictureError CheckLimits(int width, int height, std::size_t pictureBytes,
                         const PictureLimits& limits) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  if (width > limits.maxSide || height > limits.maxSide) return PictureError::TooWide;
  if (pixels > limits.maxPixels) return PictureError::TooManyPixels;
  if (pixels > static_cast<std::int64_t>(pictureBytes) * kMaxPixelsPerFileByte)
    return PictureError::NotAPicture;
  return PictureError::None;
}

// What the marker walk learns of a JPG.
struct JpegWalk {
  bool safe = true;
  std::size_t pictureBytes = 0;  // the bytes up to its end marker, less application segments
};

// Two faults of the JPG decoder that a hostile file reaches: it builds each Huffman table into
// arrays of 256 codes without checking that the table's sixteen counts add up to no more than
// that, and it decodes a scan with tables that no DHT segment defined (memory it never set).
// This walks the file's markers as the decoder meets them (tables may also come between the
// scans of a progressive picture) and refuses a file with either. On the way it counts the bytes
// that hold the picture: nothing after the end marker, no application data or comments.
JpegWalk WalkJpeg(std::span<const std::uint8_t> bytes) {
  JpegWalk walk;
  const std::size_t size = bytes.size();
  // Past the end the decoder reads zeros.
  const auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
  std::size_t skipped = 0;  // bytes of application segments and comments
  // The start marker, after any number of 0xFF fill bytes, as the decoder reads markers.
  std::size_t pos = 0;
  while (pos < size && bytes[pos] == 0xFF) ++pos;
  ++pos;
  bool defined[2][4] = {};  // [DC, AC][table]
  bool progressive = false;
  const auto refuse = [&] {
    walk.safe = false;
    return walk;
  };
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
        if (codes > 256) return refuse();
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
        if (dc > 3 || ac > 3) return walk;  // the decoder refuses the scan
        const bool needsDc = !progressive || (dcScan && firstPass);
        const bool needsAc = !progressive || !dcScan;
        if ((needsDc && !defined[0][dc]) || (needsAc && !defined[1][ac])) return refuse();
      }
    }
    if (length < 2) break;  // the decoder gives up here
    if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
      skipped += std::min(length, size - std::min(pos, size));
    pos += length;
    if (marker == 0xDA) {
      // Entropy-coded data up to the next marker: 0xFF 0x00 is a data byte, 0xFF 0xD0..0xD7 a
      // restart marker.
      while (pos + 1 < size && !(bytes[pos] == 0xFF && bytes[pos + 1] != 0x00 &&
                                 (bytes[pos + 1] < 0xD0 || bytes[pos + 1] > 0xD7)))
        ++pos;
    }
  }
  walk.pictureBytes = std::min(pos + 1, size) - skipped;
  return walk;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == 0xFF) ++pos;
  return pos > 0 && pos < bytes.size() && bytes[pos] == 0xD8;
}

// A run-length coded BMP (8 or 4 bits a pixel, which stb_image does not decode), from its
// headers.
struct RleBmp {
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;                           // 8 or 4
  std::span<const std::uint8_t> palette;  // four bytes (blue, green, red, unused) an entry
  std::span<const std::uint8_t> data;     // the codes, from the pixel offset to the file's end
};

std::optional<RleBmp> ParseRleBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t headerSize = U32At(bytes, 14), compression = U32At(bytes, 30);
  const std::uint32_t bits = U16At(bytes, 28);
  if (headerSize < 40 || !((compression == 1 && bits == 8) || (compression == 2 && bits == 4)))
    return std::nullopt;
  RleBmp bmp;
  bmp.bits = static_cast<int>(bits);
  const auto width = static_cast<std::int32_t>(U32At(bytes, 18));
  const auto height = static_cast<std::int32_t>(U32At(bytes, 22));
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  bmp.width = width;
  bmp.topDown = height < 0;
  bmp.height = bmp.topDown ? -height : height;
  const std::uint32_t used = U32At(bytes, 46);
  const std::size_t entries = used == 0 || used > (1u << bits) ? 1u << bits : used;
  const std::size_t paletteAt = 14 + std::size_t{headerSize}, offset = U32At(bytes, 10);
  if (paletteAt > bytes.size() || entries > (bytes.size() - paletteAt) / 4 || offset > bytes.size())
    return std::nullopt;
  bmp.palette = bytes.subspan(paletteAt, entries * 4);
  bmp.data = bytes.subspan(offset);
  return bmp;
}

// Walks the codes of `bmp`, calling `put(x, row, index)` for each pixel they set within the
// picture (`row` counts from the first row stored). Returns the number of code bytes up to the
// end-of-bitmap code (or all of them when it is missing). Every count is checked: pixels beyond
// a row's end are dropped, a run is never followed past the data, nothing past the last row.
template <typename Put>
std::size_t WalkRle(const RleBmp& bmp, Put put) {
  const std::span<const std::uint8_t> d = bmp.data;
  const bool four = bmp.bits == 4;
  std::size_t pos = 0;
  std::int64_t x = 0, row = 0;
  const auto set = [&](unsigned index) {
    if (x < bmp.width && row < bmp.height) put(static_cast<int>(x), static_cast<int>(row), index);
    ++x;
  };
  while (pos + 2 <= d.size() && row < bmp.height) {
    const unsigned count = d[pos], value = d[pos + 1];
    pos += 2;
    if (count > 0) {  // a run of one index (RLE4: two alternating)
      for (unsigned i = 0; i < count && x < bmp.width; ++i)
        set(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      return pos;
    } else if (value == 2) {  // delta: right and down
      if (pos + 2 > d.size()) break;
      x += d[pos];
      row += d[pos + 1];
      pos += 2;
    } else {  // `value` indices as they are, padded to a 16-bit boundary
      const std::size_t length = four ? (value + 1) / 2 : value;
      const std::size_t padded = length + (length & 1);
      if (padded > d.size() - pos) break;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned byte = d[pos + (four ? i / 2 : i)];
        set(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
      }
      pos += padded;
    }
  }
  return pos;
}

Picture DecodeRle(const RleBmp& bmp) {
  Picture picture;
  picture.width = bmp.width;
  picture.height = bmp.height;
  const std::size_t entries = bmp.palette.size() / 4;
  // Pixels that no code sets keep the first colour of the palette, as on a cleared bitmap.
  const auto colour = [&](unsigned index, int c) -> std::uint8_t {
    if (index >= entries) index = 0;
    return c == 3 ? 255 : bmp.palette[index * 4 + 2 - c];
  };
  const std::size_t pixels = static_cast<std::size_t>(bmp.width) * bmp.height;
  picture.rgba.resize(pixels * 4);
  for (int c = 0; c < 4; ++c) picture.rgba[c] = colour(0, c);
  for (std::size_t done = 1; done < pixels; done *= 2)
    std::copy_n(picture.rgba.begin(), std::min(done, pixels - done) * 4,
                picture.rgba.begin() + static_cast<std::ptrdiff_t>(done * 4));
  WalkRle(bmp, [&](int x, int row, unsigned index) {
    const int y = bmp.topDown ? row : bmp.height - 1 - row;
    std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * bmp.width + x) * 4];
    for (int c = 0; c < 4; ++c) p[c] = colour(index, c);
  });
  return picture;
}

// The bytes of a BMP that hold its picture: the file up to the end of its pixel rows.
std::size_t BmpPictureBytes(std::span<const std::uint8_t> bytes, int width, int height) {
  const std::size_t offset = U32At(bytes, 10);
  const std::uint32_t bits = U32At(bytes, 14) == 12 ? U16At(bytes, 24) : U16At(bytes, 28);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t end = offset + stride * static_cast<std::uint64_t>(height);
  return static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()));
}

void Fail(PictureError* error, PictureError why) {
  if (error) *error = why;
}

// What DecodePicture would say of the bytes before it decodes them; the size of the picture in
// `width` and `height`.
PictureError Check(std::span<const std::uint8_t> bytes, const PictureLimits& limits, int& width,
                   int& height) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
    return PictureError::NotAPicture;
  if (const auto rle = ParseRleBmp(bytes)) {
    width = rle->width;
    height = rle->height;
    const std::size_t codes = WalkRle(*rle, [](int, int, unsigned) {});
    return CheckLimits(width, height, bytes.size() - rle->data.size() + codes, limits);
  }
  std::size_t pictureBytes = bytes.size();
  if (IsJpeg(bytes)) {
    const JpegWalk walk = WalkJpeg(bytes);
    if (!walk.safe) return PictureError::NotAPicture;
    pictureBytes = walk.pictureBytes;
  }
  int channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                             &channels) ||
      width <= 0 || height <= 0)
    return PictureError::NotAPicture;
  if (!IsJpeg(bytes)) pictureBytes = BmpPictureBytes(bytes, width, height);
  const PictureError size = CheckLimits(width, height, pictureBytes, limits);
  // The scan walk's memory grows with the picture, so it comes after the limits.
  if (size == PictureError::None && IsJpeg(bytes) && !JpegScansFitTheirData(bytes))
    return PictureError::NotAPicture;
  return size;
}

}  // namespace

std::string TooLargeLimitText(PictureError error, const PictureLimits& limits) {
  switch (error) {
    case PictureError::FileTooLarge:
      return "nejvýše " + std::to_string(kMaxPictureFileBytes / (1024 * 1024)) + " MB";
    case PictureError::TooWide:
      return "nejvýše " + std::to_string(limits.maxSide) + " pixelů na stranu";
    case PictureError::TooManyPixels:
      return "nejvýše " + std::to_string(limits.maxPixels) + " pixelů celkem";
    default:
      return "";
  }
}

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, PictureError* error,
                                     const PictureLimits& limits) {
  int width = 0, height = 0;
  const PictureError why = Check(bytes, limits, width, height);
  Fail(error, why);
  if (why != PictureError::None) return std::nullopt;
  if (const auto rle = ParseRleBmp(bytes)) return DecodeRle(*rle);
  int decodedWidth = 0, decodedHeight = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                          &decodedWidth, &decodedHeight, &channels, 4);
  if (!pixels) {
    Fail(error, PictureError::NotAPicture);
    return std::nullopt;
  }
  // The decoder's own header reading must agree with what was checked.
  if (decodedWidth != width || decodedHeight != height) {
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

namespace {

std::optional<std::vector<std::uint8_t>> ReadPictureFile(std::string_view path,
                                                         PictureError* error) {
  bool tooLarge = false;
  auto bytes = ReadWholeFile(path, kMaxPictureFileBytes, &tooLarge);
  if (!bytes) Fail(error, tooLarge ? PictureError::FileTooLarge : PictureError::NoFile);
  return bytes;
}

}  // namespace

std::optional<Picture> LoadPictureFile(std::string_view path, PictureError* error,
                                       const PictureLimits& limits) {
  const auto bytes = ReadPictureFile(path, error);
  if (!bytes) return std::nullopt;
  return DecodePicture(*bytes, error, limits);
}

PictureError CheckPictureFile(std::string_view path, const PictureLimits& limits) {
  PictureError error = PictureError::None;
  const auto bytes = ReadPictureFile(path, &error);
  if (!bytes) return error;
  int width = 0, height = 0;
  return Check(*bytes, limits, width, height);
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
