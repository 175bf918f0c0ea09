// libFuzzer target: picture decoding with its size checks, and the shrinking for OpenGL.
#include <cstdlib>

#include "engine/pictures/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kordava;
  auto picture = DecodePicture({data, size});
  if (!picture) return 0;
  if (picture->width < 1 || picture->height < 1 || picture->width > kTextureLimits.maxSide ||
      picture->height > kTextureLimits.maxSide ||
      picture->rgba.size() != static_cast<std::size_t>(picture->width) * picture->height * 4)
    std::abort();
  ShrinkToFit(*picture, 64);
  if (picture->width > 64 || picture->height > 64) std::abort();
  return 0;
}
