// Picture decoding over stb_image (and our own for BMPs with a palette), with the dimensions
// checked first: each format is recognised by its own header, and its header's size is weighed
// against the bytes that carry its pixels.
#include "engine/pictures/Picture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "base/Files.h"
#include "engine/LittleEndian.h"
#include "engine/pictures/JpegScan.h"

namespace kordava {
namespace {

// The most one allocation of the decoder may take while it decodes a picture whose size was
// checked: a PNG's compressed data may claim to inflate far past its pixels, and the decoder
// would grow its buffer for them up to 4 GB.
thread_local std::size_t decoderAllocationCap = SIZE_MAX;

// The decoder's memory starts as zeros, so that where a damaged file makes it read bytes it never
// wrote (a PNG copying from a distance of 0, which deflate does not have) it reads zeros, not
// whatever the memory held before.
void* DecoderMalloc(std::size_t n) {
  return n > decoderAllocationCap ? nullptr : std::calloc(1, n);
}
void* DecoderRealloc(void* p, std::size_t old, std::size_t n) {
  if (n > decoderAllocationCap) return nullptr;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(p, n));
  if (grown && n > old) std::fill(grown + old, grown + n, std::uint8_t{0});
  return grown;
}

}  // namespace
}  // namespace kordava

#define STBI_MALLOC(n) kordava::DecoderMalloc(n)
#define STBI_REALLOC_SIZED(p, old, n) kordava::DecoderRealloc(p, old, n)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb_image.h>

namespace kordava {
namespace {

// A header's little-endian numbers; 0 past the end of a short file.
std::uint32_t U16At(std::span<const std::uint8_t> b, std::size_t i) {
  return i + 2 <= b.size() ? kordava::U16At(b.data() + i) : 0;
}
std::uint32_t U32At(std::span<const std::uint8_t> b, std::size_t i) {
  return i + 4 <= b.size() ? kordava::U32At(b.data() + i) : 0;
}

PictureError CheckLimits(int width, int height, std::size_t pictureBytes,
                         const PictureLimits& limits,
                         std::int64_t pixelsPerByte = kMaxPixelsPerFileByte) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  if (width > limits.maxSide || height > limits.maxSide) return PictureError::TooWide;
  if (pixels > limits.maxPixels) return PictureError::TooManyPixels;
  if (pixels > static_cast<std::int64_t>(pictureBytes) * pixelsPerByte)
    return PictureError::NotAPicture;
  return PictureError::None;
}

// What the marker walk learns of a JPG.
struct JpegWalk {
  bool safe = true;
  std::size_t pictureBytes = 0;  // the bytes up to its end marker, less application segments
};

// The frame's components as the decoder keeps them, and the quantisation tables that DQT
// segments defined. The decoder takes a component's table as it stands, defined or not, and
// leaves the samples of a component that no scan decodes (in a progressive picture: that no first
// DC pass clears) as memory it never set; the picture would show that memory.
struct JpegFrame {
  struct Component {
    unsigned id = 0, table = 0;
    bool decoded = false;
  };
  std::array<Component, 4> components{};
  unsigned count = 0;
  std::array<bool, 4> tables{};

  // The frame header whose length field is at `pos`.
  template <typename At>
  void ReadFrame(const At& at, std::size_t pos) {
    count = std::min(at(pos + 7), 4u);
    for (unsigned i = 0; i < count; ++i)
      components[i] = {at(pos + 8 + 3 * i), at(pos + 10 + 3 * i)};
  }
  // The DQT segment whose length field is at `pos`.
  template <typename At>
  void ReadTables(const At& at, std::size_t pos, std::size_t length) {
    for (std::size_t p = pos + 2; p < pos + length;) {
      const unsigned q = at(p);
      if ((q >> 4) > 1 || (q & 15) > 3) return;  // the decoder refuses the segment
      tables[q & 15] = true;
      p += 1 + 64 * (1 + (q >> 4));
    }
  }
  Component* Find(unsigned id) {
    for (unsigned i = 0; i < count; ++i)
      if (components[i].id == id) return &components[i];
    return nullptr;
  }
  bool HasTable(const Component& component) const {
    return component.table < 4 && tables[component.table];
  }
  bool Whole() const {
    return std::all_of(components.begin(), components.begin() + count,
                       [&](const Component& c) { return c.decoded && HasTable(c); });
  }
};

// Three faults of the JPG decoder that a hostile file reaches: it builds each Huffman table into
// arrays of 256 codes without checking that the table's sixteen counts add up to no more than
// that; it decodes a scan with tables that no DHT segment defined (memory it never set); and what
// JpegFrame tells. This walks the file's markers as the decoder meets them (tables may also come
// between the scans of a progressive picture) and refuses a file with any of them. On the way it
// counts the bytes that hold the picture: nothing after the end marker, no application data or
// comments.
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
  JpegFrame frame;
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
    if (marker == 0xDB) frame.ReadTables(at, pos, length);
    if (marker >= 0xC0 && marker <= 0xC2) frame.ReadFrame(at, pos);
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
        // A first DC pass sets every block of its components; a sequential scan also takes
        // their quantisation tables (a progressive picture's, at its end).
        JpegFrame::Component* component = frame.Find(at(pos + 3 + 2 * i));
        if (!component) return walk;  // the decoder refuses the scan
        if (!progressive && !frame.HasTable(*component)) return refuse();
        component->decoded = component->decoded || needsDc;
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
  if (!frame.Whole()) walk.safe = false;
  return walk;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == 0xFF) ++pos;
  return pos > 0 && pos < bytes.size() && bytes[pos] == 0xD8;
}

// What a BMP's headers say. Those of 16, 24 or 32 bits a pixel go to stb_image; those with a
// palette (1, 4 or 8 bits, uncompressed or run-length coded) we decode ourselves: stb_image does
// not decode run-length codes, and it leaves the palette entries that a file does not give unset
// (with an OS/2 header it also reads four entries too few), so a pixel of such an index would
// show whatever its memory held.
struct Bmp {
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  bool paletted = false;
  bool runLength = false;
  std::uint64_t rowsEnd = 0;  // where the rows would end, uncompressed
  // Paletted only: each entry blue, green, red (and an unused byte but in an OS/2 header).
  std::span<const std::uint8_t> palette;
  std::size_t entrySize = 4;
  std::span<const std::uint8_t> data;  // from the pixel offset to the file's end
};

// Nothing for bytes that are no BMP, or a paletted one we cannot read.
std::optional<Bmp> ParseBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t headerSize = U32At(bytes, 14);
  Bmp bmp;
  std::int64_t width = 0, height = 0;
  std::uint32_t compression = 0, used = 0;
  if (headerSize == 12) {  // OS/2: 16-bit sizes, three bytes a palette entry
    width = U16At(bytes, 18);
    height = U16At(bytes, 20);
    bmp.bits = static_cast<int>(U16At(bytes, 24));
    bmp.entrySize = 3;
  } else if (headerSize >= 40) {
    width = static_cast<std::int32_t>(U32At(bytes, 18));
    height = static_cast<std::int32_t>(U32At(bytes, 22));
    bmp.bits = static_cast<int>(U16At(bytes, 28));
    compression = U32At(bytes, 30);
    used = U32At(bytes, 46);
  } else {
    return std::nullopt;
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  bmp.width = static_cast<int>(width);
  bmp.topDown = height < 0;
  bmp.height = static_cast<int>(std::abs(height));
  const std::uint64_t offset = U32At(bytes, 10);
  // A row longer than any file we read is cut there, so that the product below cannot overflow.
  const std::uint64_t stride = std::min<std::uint64_t>(
      (static_cast<std::uint64_t>(bmp.width) * bmp.bits + 31) / 32 * 4, kMaxPictureFileBytes + 1);
  bmp.rowsEnd = offset + stride * static_cast<std::uint64_t>(bmp.height);
  bmp.paletted = bmp.bits < 16;
  if (!bmp.paletted) return bmp;

  const int bits = bmp.bits;
  bmp.runLength = compression != 0;
  if (!(compression == 0 && (bits == 1 || bits == 4 || bits == 8)) &&
      !(compression == 1 && bits == 8) && !(compression == 2 && bits == 4))
    return std::nullopt;
  // The palette lies between the headers and the pixels; its entries past the header's count,
  // or past the room there, are black.
  const std::size_t paletteAt = 14 + std::size_t{headerSize};
  const std::size_t paletteEnd = std::min<std::uint64_t>(offset, bytes.size());
  if (paletteEnd < paletteAt + bmp.entrySize || offset > bytes.size()) return std::nullopt;
  const std::size_t claimed = used == 0 || used > (1u << bits) ? 1u << bits : used;
  const std::size_t entries = std::min(claimed, (paletteEnd - paletteAt) / bmp.entrySize);
  bmp.palette = bytes.subspan(paletteAt, entries * bmp.entrySize);
  bmp.data = bytes.subspan(static_cast<std::size_t>(offset));
  return bmp;
}

// Walks the run-length codes of `bmp`, calling `put(x, row, index)` for each pixel they set
// within the picture (`row` counts from the first row stored). Returns the number of code bytes
// up to the end-of-bitmap code (or all of them when it is missing). Every count is checked:
// pixels beyond a row's end are dropped, a run is never followed past the data, nothing past the
// last row.
template <typename Put>
std::size_t WalkRle(const Bmp& bmp, Put put) {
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

// Calls `put(x, row, index)` for each pixel of the uncompressed rows that the file holds; the
// leftmost pixel of a byte is in its highest bits.
template <typename Put>
void WalkRows(const Bmp& bmp, Put put) {
  const std::span<const std::uint8_t> d = bmp.data;
  const std::size_t stride = (static_cast<std::size_t>(bmp.width) * bmp.bits + 31) / 32 * 4;
  const unsigned perByte = 8 / static_cast<unsigned>(bmp.bits), mask = (1u << bmp.bits) - 1;
  for (std::size_t row = 0; row < static_cast<std::size_t>(bmp.height); ++row) {
    if (row * stride >= d.size()) return;
    const std::span<const std::uint8_t> bytes = d.subspan(row * stride);
    for (std::size_t x = 0; x < static_cast<std::size_t>(bmp.width); ++x) {
      if (x / perByte >= bytes.size()) return;
      const unsigned shift = 8 - static_cast<unsigned>(bmp.bits) * (x % perByte + 1);
      put(static_cast<int>(x), static_cast<int>(row), bytes[x / perByte] >> shift & mask);
    }
  }
}

Picture DecodePaletted(const Bmp& bmp) {
  std::array<std::array<std::uint8_t, 4>, 256> colours{};  // black beyond the palette
  for (auto& colour : colours) colour[3] = 255;
  for (std::size_t i = 0; i < bmp.palette.size() / bmp.entrySize; ++i) {
    const std::uint8_t* entry = &bmp.palette[i * bmp.entrySize];
    colours[i] = {entry[2], entry[1], entry[0], 255};
  }
  Picture picture;
  picture.width = bmp.width;
  picture.height = bmp.height;
  // Pixels that no code sets keep the first colour of the palette, as on a cleared bitmap.
  const std::size_t pixels = static_cast<std::size_t>(bmp.width) * bmp.height;
  picture.rgba.resize(pixels * 4);
  std::copy_n(colours[0].begin(), 4, picture.rgba.begin());
  for (std::size_t done = 1; done < pixels; done *= 2)
    std::copy_n(picture.rgba.begin(), std::min(done, pixels - done) * 4,
                picture.rgba.begin() + static_cast<std::ptrdiff_t>(done * 4));
  const auto put = [&](int x, int row, unsigned index) {
    const int y = bmp.topDown ? row : bmp.height - 1 - row;
    std::copy_n(colours[index].begin(), 4,
                &picture.rgba[(static_cast<std::size_t>(y) * bmp.width + x) * 4]);
  };
  if (bmp.runLength)
    WalkRle(bmp, put);
  else
    WalkRows(bmp, put);
  return picture;
}

// --- PNG, GIF and TGA: what their headers say, and the bytes that carry their pixels.

enum class Kind { Unknown, Jpeg, Bmp, Png, Gif, Tga };

// How many pixels at most one byte of a format's compressed data gives, and those bytes.
struct Carried {
  std::size_t bytes = 0;
  std::int64_t pixelsPerByte = kMaxPixelsPerFileByte;
  bool sound = true;  // false for a file the decoder must not be given
};

std::uint32_t U32BigAt(std::span<const std::uint8_t> b, std::size_t i) {
  return i + 4 <= b.size()
             ? static_cast<std::uint32_t>(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]
             : 0;
}

bool IsPng(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  return b.size() >= 8 && std::equal(kSignature, kSignature + 8, b.begin());
}

bool IsGif(std::span<const std::uint8_t> b) {
  return b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' &&
         (b[4] == '7' || b[4] == '9') && b[5] == 'a';
}

// A TGA has no signature: its header must hold together (as the decoder judges it).
struct TgaHeader {
  std::size_t dataAt = 0;
  int bytesPerPixel = 0;
  bool compressed = false;
};
std::optional<TgaHeader> ParseTga(std::span<const std::uint8_t> b) {
  if (b.size() < 18) return std::nullopt;
  const unsigned mapType = b[1], type = b[2], bits = b[16];
  const std::uint32_t mapLength = U16At(b, 5), mapBits = b[7];
  if (mapType > 1 || U16At(b, 12) == 0 || U16At(b, 14) == 0) return std::nullopt;
  if (mapType == 1) {
    if ((type != 1 && type != 9) ||
        (mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) ||
        (bits != 8 && bits != 16))
      return std::nullopt;
  } else if ((type != 2 && type != 3 && type != 10 && type != 11) ||
             (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  TgaHeader tga;
  tga.dataAt = 18 + std::size_t{b[0]} + (mapType ? mapLength * ((mapBits + 7) / 8) : 0);
  tga.bytesPerPixel = static_cast<int>((bits + 7) / 8);
  tga.compressed = type >= 9;
  if (tga.dataAt >= b.size()) return std::nullopt;
  return tga;
}

Kind KindOf(std::span<const std::uint8_t> bytes) {
  if (IsJpeg(bytes)) return Kind::Jpeg;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return Kind::Bmp;
  if (IsPng(bytes)) return Kind::Png;
  if (IsGif(bytes)) return Kind::Gif;
  if (ParseTga(bytes)) return Kind::Tga;
  return Kind::Unknown;
}

// A PNG's image data chunks, and the most pixels one byte of them can give: deflate packs at most
// 1032 bytes into one, and a pixel takes `bits` of them.
Carried PngCarried(std::span<const std::uint8_t> b) {
  Carried carried;
  const unsigned depth = b.size() > 24 ? b[24] : 8, colour = b.size() > 25 ? b[25] : 6;
  const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  carried.pixelsPerByte = 1032 * 8 / std::max(1u, depth * channels) + 1;
  // Chunks: a 32-bit big-endian length, a type, the data and a check sum.
  for (std::size_t pos = 8; pos + 8 <= b.size();) {
    const std::size_t length = U32BigAt(b, pos);
    const bool data =
        b[pos + 4] == 'I' && b[pos + 5] == 'D' && b[pos + 6] == 'A' && b[pos + 7] == 'T';
    const std::size_t held = std::min(length, b.size() - pos - 8);
    if (data) carried.bytes += held;
    if (b[pos + 4] == 'I' && b[pos + 5] == 'E' && b[pos + 6] == 'N' && b[pos + 7] == 'D') break;
    // The decoder allocates a chunk's length before it reads the chunk: one longer than the
    // file is refused.
    if (length > b.size() - pos - 8) {
      carried.sound = false;
      break;
    }
    pos += 8 + length + std::min<std::size_t>(4, b.size() - pos - 8 - length);
  }
  return carried;
}

// The first frame's coded bytes of a GIF. A 12-bit code stands for at most 4096 pixels.
Carried GifCarried(std::span<const std::uint8_t> b) {
  Carried carried;
  carried.pixelsPerByte = 4096 * 8 / 12 + 1;
  if (b.size() < 13) return carried;
  std::size_t pos = 13;
  if (b[10] & 0x80) pos += 3u << ((b[10] & 7) + 1);  // the global colour table
  // Sub-blocks: a length byte, that many bytes, until a zero length.
  const auto blocks = [&](bool count) {
    while (pos < b.size() && b[pos] != 0) {
      const std::size_t n = b[pos];
      if (count) carried.bytes += std::min(n, b.size() - pos - 1);
      pos += 1 + n;
    }
    ++pos;
  };
  while (pos < b.size()) {
    const unsigned block = b[pos];
    if (block == 0x21 && pos + 1 < b.size()) {  // an extension: its label, then sub-blocks
      pos += 2;
      blocks(false);
    } else if (block == 0x2C && pos + 10 <= b.size()) {  // the first frame
      const unsigned flags = b[pos + 9];
      pos += 10;
      if (flags & 0x80) pos += 3u << ((flags & 7) + 1);  // its own colour table
      ++pos;                                             // the code size
      blocks(true);
      break;
    } else {
      break;
    }
  }
  return carried;
}

// A TGA's pixel data: a run-length packet of one byte and a pixel sets up to 128 pixels; raw
// data must hold them all.
Carried TgaCarried(std::span<const std::uint8_t> b, int width, int height) {
  Carried carried;
  const auto tga = ParseTga(b);
  if (!tga) return carried;
  carried.bytes = b.size() - tga->dataAt;
  if (tga->compressed) {
    carried.pixelsPerByte = 128;
  } else {
    carried.pixelsPerByte = 1;
    const std::uint64_t needed =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * tga->bytesPerPixel;
    if (carried.bytes < needed) carried.bytes = 0;
  }
  return carried;
}

void Fail(PictureError* error, PictureError why) {
  if (error) *error = why;
}

// Check (below) for a BMP.
PictureError CheckBmp(std::span<const std::uint8_t> bytes, const PictureLimits& limits, int& width,
                      int& height) {
  const auto bmp = ParseBmp(bytes);
  if (!bmp) return PictureError::NotAPicture;
  int channels = 0;
  if (!bmp->paletted && !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                               &height, &channels))
    return PictureError::NotAPicture;
  width = bmp->width;
  height = bmp->height;
  const std::size_t pictureBytes =
      bmp->runLength ? bytes.size() - bmp->data.size() + WalkRle(*bmp, [](int, int, unsigned) {})
                     : std::min<std::uint64_t>(bmp->rowsEnd, bytes.size());
  const PictureError size = CheckLimits(width, height, pictureBytes, limits);
  // Beyond the limits a BMP is too large only when its file holds what its header claims (all
  // its rows; codes enough for its pixels); else the header is absurd.
  const bool held = bmp->runLength
                        ? static_cast<std::int64_t>(width) * height <=
                              static_cast<std::int64_t>(pictureBytes) * kMaxPixelsPerFileByte
                        : bmp->rowsEnd <= bytes.size();
  return IsTooLarge(size) && !held ? PictureError::NotAPicture : size;
}

// What DecodePicture would say of the bytes before it decodes them; the size of the picture in
// `width` and `height`.
PictureError Check(std::span<const std::uint8_t> bytes, const PictureLimits& limits, int& width,
                   int& height) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
    return PictureError::NotAPicture;
  const Kind kind = KindOf(bytes);
  if (kind == Kind::Bmp) return CheckBmp(bytes, limits, width, height);
  if (kind == Kind::Unknown) return PictureError::NotAPicture;
  std::size_t pictureBytes = bytes.size();
  if (kind == Kind::Jpeg) {
    const JpegWalk walk = WalkJpeg(bytes);
    if (!walk.safe) return PictureError::NotAPicture;
    pictureBytes = walk.pictureBytes;
  }
  int channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                             &channels) ||
      width <= 0 || height <= 0)
    return PictureError::NotAPicture;
  Carried carried{pictureBytes};
  switch (kind) {
    case Kind::Png:
      carried = PngCarried(bytes);
      break;
    case Kind::Gif:
      carried = GifCarried(bytes);
      break;
    case Kind::Tga:
      carried = TgaCarried(bytes, width, height);
      break;
    default:
      break;
  }
  if (!carried.sound) return PictureError::NotAPicture;
  const PictureError size =
      CheckLimits(width, height, carried.bytes, limits, carried.pixelsPerByte);
  if (size == PictureError::None && kind == Kind::Gif &&
      static_cast<std::int64_t>(width) * height > MaxGifPixels(limits))
    return PictureError::TooManyGifPixels;
  // The scan walk's memory grows with the picture, so it comes after the limits.
  if (size == PictureError::None && kind == Kind::Jpeg && !JpegScansFitTheirData(bytes))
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
    case PictureError::TooManyGifPixels:
      return "nejvýše " + std::to_string(MaxGifPixels(limits)) + " pixelů celkem ve formátu GIF";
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
  if (const auto bmp = ParseBmp(bytes); bmp && bmp->paletted) return DecodePaletted(*bmp);
  int decodedWidth = 0, decodedHeight = 0, channels = 0;
  // Eight bytes a pixel (16-bit channels) and a row's filter byte cover every buffer the
  // decoder needs for a picture of this size, but the one that gathers a PNG's compressed data:
  // it doubles until the data fits, to twice the file at most.
  decoderAllocationCap =
      std::max((static_cast<std::size_t>(width) + 1) * height * 8 + (1 << 20), 2 * bytes.size());
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                          &decodedWidth, &decodedHeight, &channels, 4);
  decoderAllocationCap = SIZE_MAX;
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
  for (std::size_t i = 3; i < picture.rgba.size() && !picture.seeThrough; i += 4)
    picture.seeThrough = picture.rgba[i] < 255;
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
