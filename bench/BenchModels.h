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
  return tools::GridObject(
      "Grid" + std::to_string(index), side, static_cast<float>(index * side),
      [](int i, int j) { return std::sin(i * 0.1f) * std::cos(j * 0.1f); },
      [](int i, int j) { return i % 8 == 3   ? 2u
                                : j % 8 == 5 ? 3u
                                             : 1u; });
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
