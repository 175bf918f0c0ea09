// Picture decoding over stb_image, with the dimensions checked first.
#include "engine/Picture.h"

#include <algorithm>
#include <climits>

#include "platform/Files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace kordava {
namespace {

bool WithinLimits(int width, int height) {
  return width <= kMaxPictureSide && height <= kMaxPictureSide &&
         static_cast<std::int64_t>(width) * height <= kMaxPicturePixels;
}

void Fail(PictureError* error, PictureError why) {
  if (error) *error = why;
}

}  // namespace

std::optional<std::pair<int, int>> PictureSize(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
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
  if (!WithinLimits(size->first, size->second)) {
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
