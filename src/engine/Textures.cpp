// Pictures to OpenGL textures: decoding, power-of-two resampling for old drivers, the mipmap
// chain, filtering.
#include "engine/Textures.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kordava {
namespace {

// Nearest-texel resampling, for an OpenGL that takes only power-of-two sides.
void ResampleTo(Picture& picture, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Scales by old over new size, rounding down, so the source stays inside the picture: from
      // 300 to 256 texels, x = 255 reads column 298.
      const int sx = static_cast<int>(static_cast<long long>(x) * picture.width / width);
      const int sy = static_cast<int>(static_cast<long long>(y) * picture.height / height);
      std::memcpy(&out[(static_cast<std::size_t>(y) * width + x) * 4],
                  &picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4], 4);
    }
  // The size changes only after the loops, which still index the old pixels by the old width.
  picture.width = width;
  picture.height = height;
  picture.rgba = std::move(out);
}

// Doubles from 1 while the result still fits: 300 gives 256, 256 stays, and anything below 2 gives
// 1.
int PowerOfTwoAtMost(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// Decodes the picture, or takes it from its decoding, once.
void Settle(Texture& texture) {
  // A future's result can be taken only once, so this flag guards the get() below. A failed load
  // sets it too and is not tried again.
  if (texture.decoded) return;
  std::optional<Picture> picture =
      texture.decoding.valid() ? texture.decoding.get() : LoadPictureFile(texture.path);
  texture.decoded = true;
  texture.usable = picture.has_value();
  texture.seeThrough = picture && picture->seeThrough;
  if (picture) texture.picture = std::move(*picture);
}

// Hands the picture to OpenGL with its whole chain of mipmaps (made here: OpenGL 1.1 makes
// none itself).
void UploadOne(Texture& texture) {
  Picture& picture = texture.picture;
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  // OpenGL promises at least 64 texels a side; the floor also covers a query that left maxSide at
  // 0, which would shrink the picture to a single pixel.
  ShrinkToFit(picture, std::max(64, static_cast<int>(maxSide)));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool anySize = (version && version[0] >= '2' && version[1] == '.') ||
                       HasGlExtension("GL_ARB_texture_non_power_of_two");
  if (!anySize)
    ResampleTo(picture, PowerOfTwoAtMost(picture.width), PowerOfTwoAtMost(picture.height));

  glGenTextures(1, &texture.glName);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  Picture level = std::move(picture);
  // Each pass halves the level once, since the limit is half its longer side: 5 x 3 goes to 2 x 1,
  // then 1 x 1. The chain must reach 1 x 1, or a mipmapped filter would find the texture
  // incomplete and draw without it.
  for (GLint index = 0;; ++index) {
    glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, level.rgba.data());
    if (level.width == 1 && level.height == 1) break;
    ShrinkToFit(level, std::max(level.width, level.height) / 2);
  }
  texture.picture = {};
}

}  // namespace

std::int32_t Textures::Register(std::string_view path, std::string_view name) {
  Texture texture;
  texture.name = name;
  texture.path = path;
  // A known name keeps its id and has its entry replaced, so ids already handed out stay good. Ids
  // are the index plus one, leaving 0 for "none".
  if (const std::int32_t id = ByName(name)) {
    list_[static_cast<std::size_t>(id) - 1] = std::move(texture);
    return id;
  }
  list_.push_back(std::move(texture));
  return static_cast<std::int32_t>(list_.size());
}

std::int32_t Textures::ByName(std::string_view name) const {
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].name == name) return static_cast<std::int32_t>(i + 1);
  return 0;
}

Texture* Textures::Of(std::int32_t id) {
  if (id < 1 || static_cast<std::size_t>(id) > list_.size()) return nullptr;
  return &list_[static_cast<std::size_t>(id) - 1];
}

void Textures::StartDecoding() {
  for (Texture& texture : list_)
    if (!texture.decoded && !texture.decoding.valid())
      texture.decoding =
          std::async(std::launch::async, [path = texture.path] { return LoadPictureFile(path); });
}

void Textures::FetchLimits() {
  // Staying 0 without the extension is what keeps Bind from setting an anisotropy the driver does
  // not know.
  maxAnisotropy_ = 0;
  if (HasGlExtension("GL_EXT_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
}

void Textures::Upload() {
  for (Texture& texture : list_) {
    // Waits for a decoding still running, or loads here if none was started.
    Settle(texture);
    if (texture.usable && !texture.glName) UploadOne(texture);
  }
}

void Textures::Bind(Texture& texture) {
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  // Filter settings belong to the texture object, so they are sent again only when the level has
  // changed.
  if (texture.appliedFilter == filterLevel_) return;
  texture.appliedFilter = filterLevel_;
  if (filterLevel_ < 1) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  // The level doubles as the anisotropy, held between 1 and the driver's maximum: with a maximum
  // of 16, level 0 gives 1 and level 4 gives 4.
  if (maxAnisotropy_ >= 1)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    std::clamp(filterLevel_, 1.0f, maxAnisotropy_));
}

void Textures::Delete(std::int32_t id) {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    Texture& texture = list_[i];
    // Id 0 means every texture. Entries stay in the list, so the other ids do not shift.
    if ((id == 0 || static_cast<std::size_t>(id) == i + 1) && texture.glName) {
      glDeleteTextures(1, &texture.glName);
      texture.glName = 0;
    }
  }
}

void Textures::Clear() {
  // Dropping an entry whose decoding still runs waits for that thread, as futures from std::async
  // do when destroyed.
  list_.clear();
}

}  // namespace kordava
