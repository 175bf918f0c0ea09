// The scene's textures: pictures registered by name (id = place + 1), each decoded once (on a
// thread of its own while the first context is made), fitted to what the driver takes and handed
// to it with its mipmaps, and filtered as the scene's filter level says.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Gl.h"
#include "engine/pictures/Picture.h"

namespace kordava {

struct Texture {
  std::string name;
  std::string path;
  bool decoded = false;  // the file is read (the picture is then known, or known to be none)
  std::future<std::optional<Picture>> decoding;  // while the context is made
  Picture picture;  // until it is handed to OpenGL; empty when the file gave nothing
  bool usable = false;
  bool seeThrough = false;  // some texel's alpha is below 255
  GLuint glName = 0;
  float appliedFilter = -1;
};

class Textures {
 public:
  // Registers the picture at `path` under `name`, decoded when a frame first needs it; returns
  // its id. A name registered again takes the new picture under its old id (see Delete).
  std::int32_t Register(std::string_view path, std::string_view name);
  // The id registered under `name`, 0 when there is none.
  std::int32_t ByName(std::string_view name) const;
  // The texture of `id`; nullptr for 0 and ids never given.
  Texture* Of(std::int32_t id);

  // Starts decoding, each on a thread of its own, the pictures not decoded yet.
  void StartDecoding();
  // Takes the driver's anisotropic filtering limit; the context is current.
  void FetchLimits();
  // Decodes what is not yet and hands each usable picture not in the driver to it; the context
  // is current.
  void Upload();
  // 0: nearest texel; from 1 up mipmapped trilinear, anisotropic with `level` samples where the
  // driver offers it (clamped to its maximum).
  void SetFilterLevel(float level) { filterLevel_ = level; }
  // Binds `texture` with the filter level; the context is current.
  void Bind(Texture& texture);
  // Gives the texture of `id` (or every one, for 0) back to the driver; the context is current.
  void Delete(std::int32_t id = 0);
  // Forgets every texture (their names went with the context).
  void Clear();

 private:
  std::vector<Texture> list_;
  float filterLevel_ = 0;
  float maxAnisotropy_ = 0;  // 0 when the driver has no anisotropic filtering
};

}  // namespace kordava
