// Picture decoding for the 3D layer and the texture viewer: a JPG or BMP file (or its bytes)
// into 32-bit RGBA pixels. The header's dimensions are checked before anything is decoded, so a
// hostile header cannot make a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kordava {

// The largest picture that is decoded at all: 16384 pixels a side and 64 megapixels, that is at
// most 256 MB of decoded pixels whatever a header claims.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 64ll * 1024 * 1024;
// No JPG or BMP packs more pixels than this into one byte of its file (a run-length BMP about
// 128, a flat JPG about 256); a header that claims more is lying.
inline constexpr std::int64_t kMaxPixelsPerFileByte = 1024;
// Picture files are read whole; none that we decode can be larger.
inline constexpr std::size_t kMaxPictureFileBytes = 512u * 1024 * 1024;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Why a picture was not decoded.
enum class PictureError { None, NoFile, NotAPicture, TooLarge };

// The width and height that the header of a JPG or BMP announces, or nothing when the bytes are
// not such a picture.
std::optional<std::pair<int, int>> PictureSize(std::span<const std::uint8_t> bytes);

// Decodes JPG or BMP bytes. Nothing when the bytes are not a picture of those kinds or when its
// size is beyond the limits above (`error`, when given, tells which).
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes,
                                     PictureError* error = nullptr);

// Reads the file at the UTF-8 `path` (wide API on Windows) and decodes it.
std::optional<Picture> LoadPictureFile(std::string_view path, PictureError* error = nullptr);

// Halves the picture (averaging 2 x 2 blocks) until neither side exceeds `maxSide`.
void ShrinkToFit(Picture& picture, int maxSide);

}  // namespace kordava
