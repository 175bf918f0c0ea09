// Generated models for the benchmarks, shaped like the models people show: closed tori with
// texture coordinates (their seams doubled, as modellers write them), written into each format
// at about a given size. 3DS files hold many tori of up to 64800 faces (a 16-bit count an
// object), all in smoothing group 1; OBJ, STL and glb files one torus, OBJ and glb with or
// without the normals.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "WriterModels.h"

namespace kordava::bench {

using tools::Bytes;

// A triangle mesh in a file's own coordinates (Z up), one vertex a (position, texture
// coordinates, normal), three indices a face.
struct Mesh {
  std::vector<float> xyz, uv, normals;
  std::vector<std::uint32_t> indices;
};

// A torus of `rings` x `sides` quads about the Z axis, at `x0`, `y0`, faces outward
// (counter-clockwise seen from outside).
inline Mesh Torus(int rings, int sides, float x0 = 0, float y0 = 0) {
  Mesh m;
  const float big = 3, small = 1;
  const auto vertices = static_cast<std::size_t>(rings + 1) * (sides + 1);
  m.xyz.reserve(vertices * 3);
  m.uv.reserve(vertices * 2);
  m.normals.reserve(vertices * 3);
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= sides; ++j) {
      const float u = 2 * std::numbers::pi_v<float> * static_cast<float>(i % rings) / rings;
      const float v = 2 * std::numbers::pi_v<float> * static_cast<float>(j % sides) / sides;
      const float r = big + small * std::cos(v);
      m.xyz.insert(m.xyz.end(), {x0 + r * std::cos(u), y0 + r * std::sin(u), small * std::sin(v)});
      m.uv.insert(m.uv.end(), {static_cast<float>(i) / rings, static_cast<float>(j) / sides});
      m.normals.insert(m.normals.end(),
                       {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)});
    }
  m.indices.reserve(static_cast<std::size_t>(rings) * sides * 6);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      const auto a = static_cast<std::uint32_t>(i * (sides + 1) + j);
      const std::uint32_t b = a + sides + 1, c = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  return m;
}

// A torus of about `quads` quads, twice as many rings as sides.
inline Mesh TorusOf(double quads) {
  const int sides = std::max(4, static_cast<int>(std::lround(std::sqrt(quads / 2))));
  return Torus(2 * sides, sides);
}

// Y up, as OBJ and glTF keep it: (x, y, z) -> (x, z, -y).
inline void ToYUp(std::vector<float>& xyz) {
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    const float y = xyz[i + 1];
    xyz[i + 1] = xyz[i + 2];
    xyz[i + 2] = -y;
  }
}

inline Bytes ObjOf(Mesh m, bool normals) {
  ToYUp(m.xyz);
  ToYUp(m.normals);
  std::string s;
  char line[160];
  for (std::size_t v = 0; v < m.xyz.size() / 3; ++v) {
    int n = std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.6f %.6f\n", m.xyz[v * 3],
                          m.xyz[v * 3 + 1], m.xyz[v * 3 + 2], m.uv[v * 2], m.uv[v * 2 + 1]);
    if (normals)
      n += std::snprintf(line + n, sizeof line - n, "vn %.6f %.6f %.6f\n", m.normals[v * 3],
                         m.normals[v * 3 + 1], m.normals[v * 3 + 2]);
    s.append(line, static_cast<std::size_t>(n));
  }
  for (std::size_t f = 0; f < m.indices.size(); f += 3) {
    const std::uint32_t a = m.indices[f] + 1, b = m.indices[f + 1] + 1, c = m.indices[f + 2] + 1;
    const int n = normals
                      ? std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a,
                                      b, b, b, c, c, c)
                      : std::snprintf(line, sizeof line, "f %u/%u %u/%u %u/%u\n", a, a, b, b, c, c);
    s.append(line, static_cast<std::size_t>(n));
  }
  return Bytes(s.begin(), s.end());
}

inline Bytes StlOf(Mesh m, bool) {
  tools::Triangles t;
  t.reserve(m.indices.size() * 3);
  for (std::uint32_t i : m.indices) t.insert(t.end(), &m.xyz[i * 3], &m.xyz[i * 3] + 3);
  return tools::BinaryStl(t);
}

inline Bytes GlbOf(Mesh m, bool normals) {
  ToYUp(m.xyz);
  ToYUp(m.normals);
  return tools::Glb(
      tools::GltfMesh(m.xyz, m.indices, m.uv, normals ? m.normals : std::vector<float>{}));
}

// Tori of 240 x 135 quads (64800 faces, 32776 vertices), as many as make about `bytes`, side by
// side on a square; below one such torus, one smaller torus.
inline Bytes TorusFile3ds(double bytes) {
  constexpr double kObjectBytes = 1.43e6;  // what one full torus takes in the file
  const int objects = std::max(1, static_cast<int>(std::lround(bytes / kObjectBytes)));
  const int across = static_cast<int>(std::ceil(std::sqrt(objects)));
  Bytes all;
  for (int k = 0; k < objects; ++k) {
    Mesh m = objects > 1 ? Torus(240, 135, 9.0f * (k % across), 9.0f * (k / across))
                         : TorusOf(32400 * bytes / kObjectBytes);
    std::vector<std::uint16_t> faces(m.indices.begin(), m.indices.end());
    using namespace tools;
    tools::Append(
        all, Object("Torus" + std::to_string(k),
                    TriangleMesh(Concat(
                        {VertexList(m.xyz), TexCoordList(m.uv),
                         FaceList(faces, SmoothingList(std::vector(faces.size() / 3, 1u)))}))));
  }
  return tools::File(all);
}

// One torus of about `bytes` in a format (ObjOf, StlOf, GlbOf), sized from a small one.
template <typename Format>
Bytes TorusFile(double bytes, Format format, bool normals) {
  const double quads = 20000;
  double perQuad = static_cast<double>(format(TorusOf(quads), normals).size()) / quads;
  Bytes file = format(TorusOf(bytes / perQuad), normals);
  // Longer indices in a bigger text: once more from the first try.
  perQuad *= static_cast<double>(file.size()) / bytes;
  if (std::abs(static_cast<double>(file.size()) / bytes - 1) > 0.05)
    file = format(TorusOf(bytes / perQuad), normals);
  return file;
}

// The file at `path`, made by `make()` unless it exists; returns the path.
template <typename Make>
std::string Cached(const std::filesystem::path& path, Make make) {
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(path.parent_path());
    const Bytes file = make();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  return path.string();
}

}  // namespace kordava::bench
