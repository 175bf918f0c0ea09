// The 3DS reader. A 3DS file is a tree of chunks, each a 16-bit id, a 32-bit length that counts
// its own six header bytes, and its data. Only the path main > editor > object > triangle mesh >
// (vertices, faces > smoothing groups, texture coordinates) matters here; everything else is
// skipped by its length.
#include "engine/Model3ds.h"

#include <cmath>
#include <cstring>

#include "platform/Files.h"

namespace kordava {
namespace {

enum ChunkId : std::uint16_t {
  kMain = 0x4D4D,
  kEditor = 0x3D3D,
  kObject = 0x4000,
  kTriangleMesh = 0x4100,
  kVertices = 0x4110,
  kFaces = 0x4120,
  kSmoothing = 0x4150,
  kTexCoords = 0x4140,
};

constexpr std::size_t kHeader = 6;
// Object names are at most ten characters in the format; longer ones are read up to this.
constexpr std::size_t kMaxName = 256;

// A bounded little-endian reader over part of the file.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::size_t Left() const { return data_.size() - pos_; }
  bool Empty() const { return pos_ == data_.size(); }
  std::uint16_t U16() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::uint32_t U32() {
    const std::uint8_t* p = Take(4);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  float F32() {
    const std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Skips a zero-terminated name; false when it runs to the end without its terminator.
  bool SkipName() {
    const std::size_t limit = std::min(Left(), kMaxName);
    for (std::size_t i = 0; i < limit; ++i)
      if (data_[pos_ + i] == 0) {
        pos_ += i + 1;
        return true;
      }
    return false;
  }
  // The rest, from the current position.
  std::span<const std::uint8_t> Rest() const { return data_.subspan(pos_); }
  void Skip(std::size_t n) { pos_ += n; }

 private:
  // Callers check Left() first; the bound is kept anyway.
  const std::uint8_t* Take(std::size_t n) {
    static constexpr std::uint8_t kZeros[4] = {};
    if (n > Left()) {
      pos_ = data_.size();
      return kZeros;
    }
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

struct Chunk {
  std::uint16_t id;
  std::span<const std::uint8_t> body;  // the data after the header, within the parent
};

// Walks the chunks of one parent's data in order. A length longer than what the parent has left
// is cut to it (a truncated file keeps what it holds); a length shorter than a header ends the
// walk, since nothing after it can be found.
class ChunkWalker {
 public:
  explicit ChunkWalker(std::span<const std::uint8_t> data) : bytes_(data) {}
  bool Next(Chunk& chunk) {
    if (bytes_.Left() < kHeader) return false;
    const std::span<const std::uint8_t> rest = bytes_.Rest();
    Bytes header(rest);
    chunk.id = header.U16();
    std::size_t length = header.U32();
    if (length < kHeader) {
      bytes_.Skip(bytes_.Left());
      return false;
    }
    if (length > rest.size()) length = rest.size();
    chunk.body = rest.subspan(kHeader, length - kHeader);
    bytes_.Skip(length);
    return true;
  }

 private:
  Bytes bytes_;
};

// One mesh object as read, before its checks.
struct RawObject {
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<std::uint16_t> faces;  // three per face
  std::vector<std::uint32_t> smoothing;
  bool hasVertices = false, hasFaces = false, hasUvs = false;
};

void ReadVertices(std::span<const std::uint8_t> body, RawObject& object) {
  if (object.hasVertices) return;  // one vertex list per object
  object.hasVertices = true;
  Bytes bytes(body);
  if (bytes.Left() < 2) return;
  const std::size_t count = std::min<std::size_t>(bytes.U16(), bytes.Left() / 12);
  object.positions.resize(count * 3);
  for (float& value : object.positions) value = bytes.F32();
}

void ReadTexCoords(std::span<const std::uint8_t> body, RawObject& object) {
  if (object.hasUvs) return;
  object.hasUvs = true;
  Bytes bytes(body);
  if (bytes.Left() < 2) return;
  const std::size_t count = std::min<std::size_t>(bytes.U16(), bytes.Left() / 8);
  object.uvs.resize(count * 2);
  for (float& value : object.uvs) value = bytes.F32();
}

void ReadFaces(std::span<const std::uint8_t> body, RawObject& object) {
  if (object.hasFaces) return;
  object.hasFaces = true;
  Bytes bytes(body);
  if (bytes.Left() < 2) return;
  const std::size_t declared = bytes.U16();
  const std::size_t count = std::min<std::size_t>(declared, bytes.Left() / 8);
  object.faces.resize(count * 3);
  for (std::size_t f = 0; f < count; ++f) {
    for (int k = 0; k < 3; ++k) object.faces[f * 3 + k] = bytes.U16();
    bytes.U16();  // edge visibility flags
  }
  // The sub-chunks follow the face list only when the list was complete.
  if (count < declared) return;
  ChunkWalker walker(bytes.Rest());
  Chunk chunk;
  while (walker.Next(chunk)) {
    if (chunk.id != kSmoothing || !object.smoothing.empty()) continue;
    Bytes groups(chunk.body);
    object.smoothing.resize(std::min(count, groups.Left() / 4));
    for (std::uint32_t& group : object.smoothing) group = groups.U32();
  }
}

void ReadTriangleMesh(std::span<const std::uint8_t> body, RawObject& object) {
  ChunkWalker walker(body);
  Chunk chunk;
  while (walker.Next(chunk)) {
    switch (chunk.id) {
      case kVertices:
        ReadVertices(chunk.body, object);
        break;
      case kFaces:
        ReadFaces(chunk.body, object);
        break;
      case kTexCoords:
        ReadTexCoords(chunk.body, object);
        break;
      default:
        break;
    }
  }
}

// Appends the valid part of `object` to `model`: finite vertices, faces whose three indices name
// such vertices, smoothing groups and texture coordinates padded or cut to match.
void Merge(const RawObject& object, ModelData& model) {
  const std::size_t vertexCount = object.positions.size() / 3;
  if (vertexCount == 0 || object.faces.empty()) return;

  // New index of each vertex, or kDropped for one that is not a finite point.
  constexpr std::uint32_t kDropped = 0xFFFFFFFF;
  const std::uint32_t base = static_cast<std::uint32_t>(model.VertexCount());
  std::vector<std::uint32_t> remap(vertexCount, kDropped);
  const bool anyUvs = !model.uvs.empty() || !object.uvs.empty();
  if (anyUvs && model.uvs.empty()) model.uvs.assign(model.VertexCount() * 2, 0.0f);
  std::uint32_t kept = 0;
  for (std::size_t v = 0; v < vertexCount; ++v) {
    const float* p = &object.positions[v * 3];
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    remap[v] = base + kept++;
    model.positions.insert(model.positions.end(), p, p + 3);
    if (anyUvs) {
      float u = 0, w = 0;
      if (v * 2 + 1 < object.uvs.size()) {
        u = object.uvs[v * 2];
        w = object.uvs[v * 2 + 1];
        if (!std::isfinite(u) || !std::isfinite(w)) u = w = 0;
      }
      model.uvs.push_back(u);
      model.uvs.push_back(w);
    }
  }

  const std::size_t faceCount = object.faces.size() / 3;
  for (std::size_t f = 0; f < faceCount; ++f) {
    std::uint32_t corner[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t index = object.faces[f * 3 + k];
      valid = valid && index < vertexCount && remap[index] != kDropped;
      if (valid) corner[k] = remap[index];
    }
    if (!valid) continue;
    model.indices.insert(model.indices.end(), corner, corner + 3);
    model.smoothing.push_back(f < object.smoothing.size() ? object.smoothing[f] : 0);
  }
}

void ReadEditor(std::span<const std::uint8_t> body, ModelData& model) {
  ChunkWalker objects(body);
  Chunk chunk;
  while (objects.Next(chunk)) {
    if (chunk.id != kObject) continue;
    Bytes bytes(chunk.body);
    if (!bytes.SkipName()) continue;  // an unterminated name leaves nothing to find after it
    ChunkWalker parts(bytes.Rest());
    Chunk part;
    while (parts.Next(part)) {
      if (part.id != kTriangleMesh) continue;
      RawObject object;
      ReadTriangleMesh(part.body, object);
      Merge(object, model);
    }
  }
}

}  // namespace

ModelData Read3ds(std::span<const std::uint8_t> bytes) {
  ModelData model;
  ChunkWalker top(bytes);
  Chunk chunk;
  // Only the first chunk of the file is the model; whatever follows it is not part of it.
  if (!top.Next(chunk) || chunk.id != kMain) return model;
  ChunkWalker parts(chunk.body);
  Chunk part;
  while (parts.Next(part))
    if (part.id == kEditor) ReadEditor(part.body, model);
  return model;
}

ModelData Read3dsFile(std::string_view path) {
  const auto bytes = ReadWholeFile(path, kMax3dsFileBytes);
  if (!bytes) return {};
  return Read3ds(*bytes);
}

}  // namespace kordava
