// Generated models for the benchmarks: wavy grids with texture coordinates and smoothing groups
// that differ between neighbouring faces along bands, so both the shared-group and the
// mixed-group normal paths run.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Writer3ds.h"

namespace kordava::bench {

using tools::Bytes;

// 181 x 181 vertices make 64800 faces, as many as an object's 16-bit count allows.
inline constexpr int kMaxGridSide = 181;

// A wavy grid of side x side vertices. Most faces are in group 1; every eighth row of quads is in
// group 2 (a hard edge on both sides) and every eighth column in group 3 (sharing a bit with
// both, so its edges stay smooth).
inline Bytes GridObject(int side, int index) {
  std::vector<float> xyz, uv;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      xyz.insert(xyz.end(), {static_cast<float>(j + index * side), static_cast<float>(i),
                             std::sin(i * 0.1f) * std::cos(j * 0.1f)});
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
      const std::uint32_t group = i % 8 == 3 ? 2u : j % 8 == 5 ? 3u : 1u;
      groups.insert(groups.end(), {group, group});
    }
  return tools::Object(
      "Grid" + std::to_string(index),
      tools::TriangleMesh(tools::Concat({tools::VertexList(xyz), tools::TexCoordList(uv),
                                         tools::FaceList(faces, tools::SmoothingList(groups))})));
}

// Writes `objects` grids of `side` vertices a side to `path` unless it exists; returns the path.
inline std::string MakeGridFile(const std::filesystem::path& path, int side, int objects) {
  if (std::filesystem::exists(path)) return path.string();
  Bytes all;
  for (int k = 0; k < objects; ++k) tools::Append(all, GridObject(side, k));
  const Bytes file = tools::File(all);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path.string();
}

}  // namespace kordava::bench
