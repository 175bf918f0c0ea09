// A tiny writer of 3DS chunks, for the default model and for test files: a chunk is a 16-bit id,
// a 32-bit length that counts its own six header bytes, and its data.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kordava::tools {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}
inline void PutFloat(Bytes& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}
inline void PutName(Bytes& b, std::string_view name) {
  // Byte by byte: GCC 12 at -O3 takes a range insert of a short name for an overflow.
  for (const char c : name) b.push_back(static_cast<std::uint8_t>(c));
  b.push_back(0);
}
inline void Append(Bytes& b, const Bytes& more) {
  // Copied rather than inserted, for the same reason as the names.
  const std::size_t at = b.size();
  b.resize(at + more.size());
  if (!more.empty()) std::memcpy(b.data() + at, more.data(), more.size());
}

// A chunk holding `body`; `length` overrides the length field (for damaged files).
inline Bytes Chunk(std::uint16_t id, const Bytes& body, std::int64_t length = -1) {
  Bytes b;
  Put16(b, id);
  Put32(b, static_cast<std::uint32_t>(length >= 0 ? length
                                                  : static_cast<std::int64_t>(body.size() + 6)));
  Append(b, body);
  return b;
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& part : parts) Append(b, part);
  return b;
}

inline Bytes VertexList(const std::vector<float>& xyz, std::int64_t count = -1) {
  Bytes b;
  Put16(b,
        static_cast<std::uint16_t>(count >= 0 ? count : static_cast<std::int64_t>(xyz.size() / 3)));
  for (float f : xyz) PutFloat(b, f);
  return Chunk(0x4110, b);
}
inline Bytes TexCoordList(const std::vector<float>& uv, std::int64_t count = -1) {
  Bytes b;
  Put16(b,
        static_cast<std::uint16_t>(count >= 0 ? count : static_cast<std::int64_t>(uv.size() / 2)));
  for (float f : uv) PutFloat(b, f);
  return Chunk(0x4140, b);
}
inline Bytes SmoothingList(const std::vector<std::uint32_t>& groups) {
  Bytes b;
  for (std::uint32_t g : groups) Put32(b, g);
  return Chunk(0x4150, b);
}
// Faces (three indices each) with their edge flags, then `after` (sub-chunks such as smoothing).
inline Bytes FaceList(const std::vector<std::uint16_t>& indices, const Bytes& after = {},
                      std::int64_t count = -1) {
  Bytes b;
  Put16(b, static_cast<std::uint16_t>(count >= 0 ? count
                                                 : static_cast<std::int64_t>(indices.size() / 3)));
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    Put16(b, indices[i]);
    Put16(b, indices[i + 1]);
    Put16(b, indices[i + 2]);
    Put16(b, 7);  // all three edges visible
  }
  Append(b, after);
  return Chunk(0x4120, b);
}
inline Bytes TriangleMesh(const Bytes& parts) {
  return Chunk(0x4100, parts);
}
inline Bytes Object(std::string_view name, const Bytes& parts) {
  Bytes b;
  PutName(b, name);
  Append(b, parts);
  return Chunk(0x4000, b);
}
// A whole file: main chunk, version, editor chunk holding `objects`.
inline Bytes File(const Bytes& objects) {
  Bytes version;
  Put32(version, 3);
  Bytes meshVersion;
  Put32(meshVersion, 3);
  return Chunk(0x4D4D, Concat({Chunk(0x0002, version),
                               Chunk(0x3D3D, Concat({Chunk(0x3D3E, meshVersion), objects}))}));
}

// A grid object of side x side vertices (side at most 256) in rows along y and columns along x
// from `x0`, one unit apart, each at the height `z(row, column)` with texture coordinates over
// the grid; each quad's two triangles are in the groups `groupOf(row, column)`.
template <typename Height, typename GroupOf>
Bytes GridObject(std::string_view name, int side, float x0, Height z, GroupOf groupOf) {
  std::vector<float> xyz, uv;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      xyz.insert(xyz.end(), {x0 + static_cast<float>(j), static_cast<float>(i), z(i, j)});
      uv.insert(uv.end(), {static_cast<float>(j) / side, static_cast<float>(i) / side});
    }
  std::vector<std::uint16_t> faces;
  std::vector<std::uint32_t> groups;
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      const auto a = static_cast<std::uint16_t>(i * side + j);
      const auto b = static_cast<std::uint16_t>(a + 1),
                 c = static_cast<std::uint16_t>(a + side + 1),
                 d = static_cast<std::uint16_t>(a + side);
      faces.insert(faces.end(), {a, b, c, a, c, d});
      const std::uint32_t group = groupOf(i, j);
      groups.insert(groups.end(), {group, group});
    }
  return Object(name, TriangleMesh(Concat({VertexList(xyz), TexCoordList(uv),
                                           FaceList(faces, SmoothingList(groups))})));
}

}  // namespace kordava::tools
