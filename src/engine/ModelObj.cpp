// The OBJ reader. A first pass counts the lists and corners, so every list is allocated once and
// a model too large costs nothing; the second reads them; the third turns each polygon's corners
// into the model's vertices (one per distinct v/vt/vn triple) and triangles.
#include "engine/ModelObj.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/ModelFile.h"
#include "engine/TextScan.h"

namespace kordava {
namespace {

using text::Cursor;
using text::Lines;

constexpr std::uint32_t kNone = 0xFFFFFFFF;  // a corner without texture coordinates or normal
constexpr std::uint32_t kBad = 0xFFFFFFFE;   // an index that names nothing

Lines LinesOf(std::span<const std::uint8_t> bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  return {begin, begin + bytes.size()};
}

struct Scan {
  std::size_t v = 0, vt = 0, vn = 0, corners = 0, polygons = 0, triangles = 0;
  bool tuples = false;  // some corner names texture coordinates or a normal
};

// The corners of a face line, after its "f".
std::size_t CornerCount(Cursor line, bool& tuples) {
  std::size_t n = 0;
  for (std::string_view word = line.Word(); !word.empty(); word = line.Word()) {
    ++n;
    if (word.find('/') != std::string_view::npos) tuples = true;
  }
  return n;
}

Scan Count(std::span<const std::uint8_t> bytes) {
  Scan scan;
  Lines lines = LinesOf(bytes);
  Cursor line;
  while (lines.Next(line)) {
    const std::string_view word = line.Word();
    if (word == "v") {
      ++scan.v;
    } else if (word == "vt") {
      ++scan.vt;
    } else if (word == "vn") {
      ++scan.vn;
    } else if (word == "f") {
      const std::size_t n = CornerCount(line, scan.tuples);
      if (n < 3) continue;
      scan.corners += n;
      ++scan.polygons;
      scan.triangles += n - 2;
    }
  }
  return scan;
}

struct Corner {
  std::uint32_t v, vt, vn;
};

// A 1-based index, or a negative one counting back from `count` (the elements read so far), as
// a 0-based one; kBad when it names nothing. Indices past `count` may name later elements: they
// are checked against the totals at the end.
std::uint32_t Resolve(std::int64_t index, std::size_t count) {
  if (index > 0) return index <= kBad - 1 ? static_cast<std::uint32_t>(index - 1) : kBad;
  if (index < 0 && -index <= static_cast<std::int64_t>(count))
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(count) + index);
  return kBad;
}

// One corner ("7", "7/3", "7//2", "7/3/2"); false when it is malformed.
bool ParseCorner(std::string_view word, const Scan& sofar, Corner& corner) {
  Cursor c{word.data(), word.data() + word.size()};
  std::int64_t index = 0;
  if (!c.Int(index)) return false;
  corner = {Resolve(index, sofar.v), kNone, kNone};
  if (c.AtEnd()) return true;
  if (*c.at++ != '/') return false;
  if (!c.AtEnd() && *c.at != '/') {
    if (!c.Int(index)) return false;
    corner.vt = Resolve(index, sofar.vt);
  }
  if (c.AtEnd()) return true;
  if (*c.at++ != '/' || !c.Int(index)) return false;
  corner.vn = Resolve(index, sofar.vn);
  return c.AtEnd();
}

// `count` numbers into `to`; NaN for those the line lacks.
void Floats(Cursor& line, float* to, int count) {
  for (int k = 0; k < count; ++k)
    if (!line.Float(to[k])) to[k] = std::numeric_limits<float>::quiet_NaN();
}

// A smoothing group's number as a group mask: "off" and 0 are none; groups beyond 32 share the
// bits, which only joins groups that meet at a position.
std::uint32_t GroupMask(Cursor line) {
  std::int64_t n = 0;
  line.SkipSpace();
  if (!line.Int(n) || n <= 0) return 0;
  return 1u << ((n - 1) % 32);
}

ModelCounts CountsOf(const Scan& scan) {
  ModelCounts counts;
  counts.vertices = scan.tuples ? scan.corners : scan.v;
  counts.faces = scan.triangles;
  counts.uvs = scan.vt > 0;
  // The file's lists, the corners and polygons, each model vertex's key and, with normals, its
  // normal.
  counts.readerBytes = std::uint64_t{scan.v} * 16 + std::uint64_t{scan.vt} * 8 +
                       std::uint64_t{scan.vn} * 12 + std::uint64_t{scan.corners} * 12 +
                       std::uint64_t{scan.polygons} * 8 + std::uint64_t{counts.vertices} * 12 +
                       (scan.vn ? std::uint64_t{counts.vertices} * 12 : 0);
  return counts;
}

}  // namespace

bool LooksLikeObj(std::span<const std::uint8_t> bytes) {
  // The first few thousand lines (of any length), up to the first vertex: each blank, a comment
  // or a statement. What follows the first vertex is the reader's to judge.
  constexpr int kLook = 4096;
  Lines lines = LinesOf(bytes);
  Cursor line;
  for (int n = 0; n < kLook && lines.Next(line); ++n) {
    const std::string_view word = line.Word();
    if (word.empty() || word[0] == '#') continue;
    if (word.size() > 16 || word[0] < 'a' || word[0] > 'z' ||
        !std::all_of(word.begin(), word.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        }))
      return false;
    if (word == "v") {
      float xyz[3];
      Floats(line, xyz, 3);
      if (!std::isnan(xyz[2])) return true;
    }
  }
  return false;
}

ModelCounts CountObj(std::span<const std::uint8_t> bytes) {
  return CountsOf(Count(bytes));
}

ModelData ReadObj(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget,
                  bool* overBudget) {
  if (overBudget) *overBudget = false;
  const Scan total = Count(bytes);
  ModelData model;
  if (total.triangles == 0) return model;
  if (EstimatedModelBytes(CountsOf(total)) > memoryBudget) {
    if (overBudget) *overBudget = true;
    return model;
  }

  std::vector<float> v(total.v * 3), vt(total.vt * 2), vn(total.vn * 3);
  std::vector<Corner> corners;
  corners.reserve(total.corners);
  struct Polygon {
    std::uint32_t end;  // past its last corner
    std::uint32_t group;
  };
  std::vector<Polygon> polygons;
  polygons.reserve(total.polygons);
  Scan sofar;
  std::uint32_t group = 0;
  Lines lines = LinesOf(bytes);
  Cursor line;
  while (lines.Next(line)) {
    const std::string_view word = line.Word();
    if (word == "v") {
      Floats(line, &v[sofar.v++ * 3], 3);
    } else if (word == "vt") {
      float* uv = &vt[sofar.vt++ * 2];
      Floats(line, uv, 2);
      if (std::isnan(uv[1])) uv[1] = 0;  // a texture coordinate may give only u
    } else if (word == "vn") {
      Floats(line, &vn[sofar.vn++ * 3], 3);
    } else if (word == "f") {
      const std::size_t start = corners.size();
      bool valid = true;
      for (std::string_view c = line.Word(); !c.empty(); c = line.Word()) {
        Corner corner;
        if (!ParseCorner(c, sofar, corner)) valid = false;
        corners.push_back(corner);
      }
      if (!valid || corners.size() - start < 3 || corners.size() > kBad) {
        corners.resize(start);
        continue;
      }
      polygons.push_back({static_cast<std::uint32_t>(corners.size()), group});
    } else if (word == "s") {
      group = GroupMask(line);
    }
  }

  // The model's vertices, each a distinct triple: per file vertex the latest model vertex made
  // from it, and per model vertex its triple's other two and the one made before it from the
  // same file vertex. Only a few of those are looked at, which keeps a hostile file linear (a
  // triple missed there only gets a vertex of its own).
  constexpr int kLookBack = 8;
  struct Key {
    std::uint32_t vt, vn, previous;
  };
  std::vector<std::uint32_t> latest(total.v, kNone);
  std::vector<Key> keys;
  const bool withUvs = total.vt > 0, withNormals = total.vn > 0;
  const std::size_t outVertices = total.tuples ? total.corners : total.v;
  model.positions.reserve(outVertices * 3);
  if (withUvs) model.uvs.reserve(outVertices * 2);
  if (withNormals) model.normals.reserve(outVertices * 3);
  keys.reserve(outVertices);
  const auto vertexOf = [&](const Corner& c) {
    std::uint32_t id = latest[c.v];
    for (int step = 0; id != kNone && step < kLookBack; ++step, id = keys[id].previous)
      if (keys[id].vt == c.vt && keys[id].vn == c.vn) return id;
    id = static_cast<std::uint32_t>(keys.size());
    model.positions.insert(model.positions.end(), &v[c.v * 3], &v[c.v * 3] + 3);
    if (withUvs) {
      const float none[2] = {0, 0};
      const float* uv = c.vt == kNone ? none : &vt[c.vt * 2];
      model.uvs.insert(model.uvs.end(),
                       {std::isfinite(uv[0]) ? uv[0] : 0.0f, std::isfinite(uv[1]) ? uv[1] : 0.0f});
    }
    if (withNormals) {
      const float none[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
      const float* n = c.vn == kNone ? none : &vn[c.vn * 3];
      model.normals.insert(model.normals.end(), n, n + 3);
    }
    keys.push_back({c.vt, c.vn, latest[c.v]});
    latest[c.v] = id;
    return id;
  };
  const auto usable = [&](const Corner& c) {
    return c.v < total.v && std::isfinite(v[c.v * 3]) && std::isfinite(v[c.v * 3 + 1]) &&
           std::isfinite(v[c.v * 3 + 2]) && (c.vt == kNone || c.vt < total.vt) &&
           (c.vn == kNone || c.vn < total.vn);
  };
  model.indices.reserve(total.triangles * 3);
  model.smoothing.reserve(total.triangles);
  std::uint32_t start = 0;
  for (const Polygon& polygon : polygons) {
    const Corner* first = corners.data() + start;
    const Corner* last = corners.data() + polygon.end;
    start = polygon.end;
    if (!std::all_of(first, last, usable)) continue;
    const std::uint32_t a = vertexOf(first[0]);
    std::uint32_t b = vertexOf(first[1]);
    for (const Corner* c = first + 2; c != last; ++c) {
      const std::uint32_t next = vertexOf(*c);
      model.indices.insert(model.indices.end(), {a, b, next});
      model.smoothing.push_back(polygon.group);
      b = next;
    }
  }
  return model;
}

}  // namespace kordava
