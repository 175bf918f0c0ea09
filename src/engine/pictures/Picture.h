// Picture decoding for the 3D layer and the texture viewer: a JPG, BMP, PNG, GIF or TGA file (or
// its bytes) into 32-bit RGBA pixels, transparency kept (a GIF gives its first frame). The
// header's dimensions are checked before anything is decoded, so a hostile header cannot make a
// huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordava {

// How large a picture may be. The 3D layer's textures and the texture viewer each have their own.
struct PictureLimits {
  int maxSide;
  std::int64_t maxPixels;
};
// Textures: 16384 pixels a side and 64 megapixels, at most 256 MB of decoded pixels.
inline constexpr PictureLimits kTextureLimits{16384, 64ll * 1024 * 1024};
// The viewer scrolls any width or height, so only the total counts there (as many pixels as a
// texture may have, with its own window bitmap beside them).
inline constexpr PictureLimits kViewerLimits{1 << 24, 64ll * 1024 * 1024};
// No JPG, BMP or run-length TGA packs more pixels than this into one byte of the part of its file
// that holds the picture (a run-length BMP about 128, a flat JPG about 256); a header that claims
// more is lying. PNG and GIF have their own bounds, from their compression.
inline constexpr std::int64_t kMaxPixelsPerFileByte = 1024;
// Picture files are read whole; none that we decode can be larger.
inline constexpr std::size_t kMaxPictureFileBytes = 512u * 1024 * 1024;
// The GIF decoder holds three canvases (the picture, its background and which pixels the frame
// set): nine bytes a pixel. They may take as much memory as the largest picture's pixels.
inline constexpr std::int64_t kGifDecoderBytesPerPixel = 9;
constexpr std::int64_t MaxGifPixels(const PictureLimits& limits) {
  return limits.maxPixels * 4 / kGifDecoderBytesPerPixel;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  bool seeThrough = false;         // some pixel's alpha is below 255
};

// Why a picture was not decoded. The last four are the limits it went over.
enum class PictureError {
  None,
  NoFile,
  NotAPicture,
  FileTooLarge,
  TooWide,
  TooManyPixels,
  TooManyGifPixels
};

constexpr bool IsTooLarge(PictureError error) {
  return error == PictureError::FileTooLarge || error == PictureError::TooWide ||
         error == PictureError::TooManyPixels || error == PictureError::TooManyGifPixels;
}

// The limit that `error` went over, in Czech for the user's messages ("nejvýše 16384 pixelů na
// stranu"); empty when `error` is not one of the too-large ones.
std::string TooLargeLimitText(PictureError error, const PictureLimits& limits);

// Decodes JPG, BMP (uncompressed or run-length coded), PNG, GIF or TGA bytes, recognised by their
// headers. Nothing when the bytes are not a picture of those kinds or when its size is beyond
// `limits` (`error`, when given, tells why). A BMP whose header claims more than its file holds is
// not a picture, however large it claims to be.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes,
                                     PictureError* error = nullptr,
                                     const PictureLimits& limits = kTextureLimits);

// Reads the file at the UTF-8 `path` (wide API on Windows) and decodes it.
std::optional<Picture> LoadPictureFile(std::string_view path, PictureError* error = nullptr,
                                       const PictureLimits& limits = kTextureLimits);

// What LoadPictureFile would say of the file, from its size and header, without decoding it.
PictureError CheckPictureFile(std::string_view path, const PictureLimits& limits);

// Halves the picture (averaging 2 x 2 blocks) until neither side exceeds `maxSide`.
void ShrinkToFit(Picture& picture, int maxSide);

}  // namespace kordava
