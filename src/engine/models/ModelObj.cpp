// The OBJ reader. The text is cut at line breaks into parts, one a thread. A first pass counts
// each part's lists and corners, so every list is allocated once, a model too large costs
// nothing and each part knows where its elements go and how many of each kind come before it
// (which negative indices count back from); the second reads the parts straight into place; the
// third, again side by side, marks the polygons that cannot be drawn and cuts those a fan would
// not fill; the last turns each polygon's corners into the model's vertices (one per distinct
// v/vt/vn triple, numbered in the order of first use) and triangles.
#include "engine/models/ModelObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/SystemMemory.h"
#include "engine/Parallel.h"
#include "engine/models/ModelFile.h"
#include "engine/models/Polygon.h"
#include "engine/models/TextScan.h"

namespace kordava {
namespace {

using text::Cursor;
using text::IsSpace;
using text::Lines;

constexpr std::uint32_t kNone = 0xFFFFFFFF;  // a corner without texture coordinates or normal
constexpr std::uint32_t kBad = 0xFFFFFFFE;   // an index that names nothing

Lines LinesOf(std::span<const std::uint8_t> bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  return {begin, begin + bytes.size()};
}

bool EndsWord(const char* p, const char* end) {
  return p == end || IsSpace(*p) || *p == '\n';
}

// Past the line break of the line `p` is in (or at `end`). Most lines end within a few bytes.
const char* NextLine(const char* p, const char* end) {
  for (int k = 0; k < 8 && p != end; ++k)
    if (*p++ == '\n') return p;
  const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return found ? static_cast<const char*>(found) + 1 : end;
}

const char* LineEnd(const char* p, const char* end) {
  const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}

enum class Statement { Vertex, Uv, Normal, Face, Smoothing, Other };

// The statement the line at `p` begins with; `p` is left after its first word.
Statement StatementAt(const char*& p, const char* end) {
  while (p != end && IsSpace(*p)) ++p;
  const char* word = p;
  while (!EndsWord(p, end)) ++p;
  if (p - word == 1) {
    if (*word == 'v') return Statement::Vertex;
    if (*word == 'f') return Statement::Face;
    if (*word == 's') return Statement::Smoothing;
  } else if (p - word == 2 && word[0] == 'v') {
    if (word[1] == 't') return Statement::Uv;
    if (word[1] == 'n') return Statement::Normal;
  }
  return Statement::Other;
}

// A smoothing group's number (the rest of an "s" line) as a group mask: "off" and 0 are none;
// groups beyond 32 share the bits, which only joins groups that meet at a position.
std::uint32_t GroupMask(Cursor line) {
  std::int64_t n = 0;
  line.SkipSpace();
  if (!line.Int(n) || n <= 0) return 0;
  return 1u << ((n - 1) % 32);
}

// What a stretch of the text holds, or holds before a given line.
struct Scan {
  std::size_t v = 0, vt = 0, vn = 0, corners = 0, polygons = 0, triangles = 0;
  bool tuples = false;   // some corner names texture coordinates or a normal
  bool grouped = false;  // an "s" line sets the smoothing group from here on to `group`
  std::uint32_t group = 0;
};

Scan Count(const char* p, const char* end) {
  Scan scan;
  while (p != end) {
    switch (StatementAt(p, end)) {
      case Statement::Vertex:
        ++scan.v;
        break;
      case Statement::Uv:
        ++scan.vt;
        break;
      case Statement::Normal:
        ++scan.vn;
        break;
      case Statement::Face: {
        std::size_t n = 0;
        for (;;) {
          while (p != end && IsSpace(*p)) ++p;
          if (p == end || *p == '\n') break;
          ++n;
          for (; !EndsWord(p, end); ++p)
            if (*p == '/') scan.tuples = true;
        }
        if (n >= 3) {
          scan.corners += n;
          ++scan.polygons;
          scan.triangles += n - 2;
        }
        break;
      }
      case Statement::Smoothing:
        scan.grouped = true;
        scan.group = GroupMask({p, LineEnd(p, end)});
        break;
      case Statement::Other:
        break;
    }
    p = NextLine(p, end);
  }
  return scan;
}

struct Corner {
  std::uint32_t v, vt, vn;
};

struct Polygon {
  std::uint32_t end;  // past its last corner
  std::uint32_t group;
};

// Where the parts' elements go.
struct Lists {
  float *v, *vt, *vn;
  Corner* corners;
  Polygon* polygons;
};

// A 1-based index, or a negative one counting back from `count` (the elements before it), as a
// 0-based one; kBad when it names nothing. Indices past `count` may name later elements: they
// are checked against the totals at the end.
std::uint32_t Resolve(std::int64_t index, std::size_t count) {
  if (index > 0) return index <= kBad - 1 ? static_cast<std::uint32_t>(index - 1) : kBad;
  if (index < 0 && index >= -static_cast<std::int64_t>(count))
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(count) + index);
  return kBad;
}

// One corner ("7", "7/3", "7//2", "7/3/2") at `p`, which is left at the end of the word; false
// when it is malformed.
bool ParseCorner(const char*& p, const char* end, const Scan& before, Corner& corner) {
  Cursor c{p, end};
  std::int64_t index = 0;
  bool good = c.Int(index);
  corner = {good ? Resolve(index, before.v) : kBad, kNone, kNone};
  if (good && !EndsWord(c.at, end)) {
    good = *c.at++ == '/';
    if (good && !EndsWord(c.at, end) && *c.at != '/') {
      good = c.Int(index);
      corner.vt = Resolve(index, before.vt);
    }
    if (good && !EndsWord(c.at, end)) {
      good = *c.at++ == '/' && c.Int(index);
      corner.vn = Resolve(index, before.vn);
      good = good && EndsWord(c.at, end);
    }
  }
  for (p = c.at; !EndsWord(p, end); ++p) {
  }
  return good;
}

// `count` numbers into `to`; NaN for those the line lacks, 0 for those beyond a float.
void Floats(Cursor& line, float* to, int count) {
  for (int k = 0; k < count; ++k) {
    to[k] = 0;
    if (!line.Float(to[k])) to[k] = std::numeric_limits<float>::quiet_NaN();
  }
}

// Reads a part into `lists`, its elements after those `before` it. A polygon that cannot be
// drawn (a malformed corner) is kept in its place, its first corner naming nothing.
void Read(const char* p, const char* end, Scan before, const Lists& lists) {
  std::uint32_t group = before.group;
  while (p != end) {
    Cursor line{p, end};
    switch (StatementAt(line.at, end)) {
      case Statement::Vertex:
        Floats(line, lists.v + before.v++ * 3, 3);
        break;
      case Statement::Uv: {
        float* uv = lists.vt + before.vt++ * 2;
        Floats(line, uv, 2);
        if (std::isnan(uv[1])) uv[1] = 0;  // a texture coordinate may give only u
        break;
      }
      case Statement::Normal:
        Floats(line, lists.vn + before.vn++ * 3, 3);
        break;
      case Statement::Face: {
        // The first two corners wait until a third makes the line a polygon, as only
        // polygons have room in the list.
        Corner* to = lists.corners + before.corners;
        Corner first[2];
        std::size_t n = 0;
        bool valid = true;
        for (;;) {
          line.SkipSpace();
          if (line.AtEnd() || *line.at == '\n') break;
          Corner corner;
          if (!ParseCorner(line.at, end, before, corner)) valid = false;
          if (n < 2) {
            first[n] = corner;
          } else {
            if (n == 2) to[0] = first[0], to[1] = first[1];
            to[n] = corner;
          }
          ++n;
        }
        if (n < 3) break;
        if (!valid) to[0].v = kBad;
        before.corners += n;
        lists.polygons[before.polygons++] = {static_cast<std::uint32_t>(before.corners), group};
        break;
      }
      case Statement::Smoothing:
        group = GroupMask({line.at, LineEnd(line.at, end)});
        break;
      case Statement::Other:
        break;
    }
    p = NextLine(line.at, end);
  }
}

// The text cut into `parts` parts at line breaks: where each begins, and the end.
std::vector<const char*> Cut(std::span<const std::uint8_t> bytes, std::size_t parts) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  const char* end = begin + bytes.size();
  std::vector<const char*> cuts = {begin};
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t at = bytes.size() * part / parts;
    cuts.push_back(std::max(cuts.back(), at == 0 ? begin : NextLine(begin + at - 1, end)));
  }
  cuts.push_back(end);
  return cuts;
}

// Each part's counts and, before them, those of the whole text.
struct Counts {
  std::vector<const char*> cuts;
  std::vector<Scan> parts;
  Scan total;
};

Counts CountParts(std::span<const std::uint8_t> bytes, std::size_t parts) {
  Counts counts{Cut(bytes, parts), std::vector<Scan>(parts), {}};
  InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
    counts.parts[part] = Count(counts.cuts[part], counts.cuts[part + 1]);
  });
  for (const Scan& part : counts.parts) {
    Scan& t = counts.total;
    t.v += part.v, t.vt += part.vt, t.vn += part.vn, t.corners += part.corners;
    t.polygons += part.polygons, t.triangles += part.triangles;
    t.tuples = t.tuples || part.tuples;
    if (part.grouped) t.grouped = true, t.group = part.group;
  }
  return counts;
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

// Why the corner `word` of a face after the elements `before` it cannot be used, in a model of
// `total` elements and vertices `v`; empty when it can.
std::string CornerProblem(std::string_view word, const Scan& before, const Scan& total,
                          const float* v) {
  static constexpr const char* kKinds[] = {"vertex", "texture coordinate", "normal"};
  const std::size_t counted[] = {before.v, before.vt, before.vn};
  const std::size_t totals[] = {total.v, total.vt, total.vn};
  const std::string malformed =
      "corner \"" + std::string(word) + "\" is not v, v/vt, v//vn or v/vt/vn";
  std::size_t k = 0;
  for (std::size_t from = 0; from <= word.size(); ++k) {
    const std::size_t slash = std::min(word.find('/', from), word.size());
    const std::string_view field = word.substr(from, slash - from);
    from = slash + 1;
    // Only the texture coordinate may be left out ("7//2", "7/").
    if (k > 2 || (field.empty() && k != 1)) return malformed;
    if (field.empty()) continue;
    Cursor c{field.data(), field.data() + field.size()};
    std::int64_t index = 0;
    if (!c.Int(index) || !c.AtEnd()) return malformed;
    const std::uint32_t at = Resolve(index, counted[k]);
    if (at == kBad || at >= totals[k])
      return std::string("names ") + kKinds[k] + " " + std::to_string(index) + " of " +
             std::to_string(totals[k]);
    if (k == 0 &&
        !(std::isfinite(v[at * 3]) && std::isfinite(v[at * 3 + 1]) && std::isfinite(v[at * 3 + 2])))
      return "uses vertex " + std::to_string(index) + ", which is not a finite point";
  }
  return {};
}

// Why polygon `polygon` was left out, with its line: it is found in the part from `p`, whose
// elements come after those `before` it. Only a damaged file pays for this second look.
std::string DroppedProblem(std::span<const std::uint8_t> bytes, const char* p, const char* end,
                           Scan before, std::size_t polygon, const Scan& total, const float* v) {
  for (; p != end; p = NextLine(p, end)) {
    Cursor line{p, end};
    switch (StatementAt(line.at, end)) {
      case Statement::Vertex:
        ++before.v;
        break;
      case Statement::Uv:
        ++before.vt;
        break;
      case Statement::Normal:
        ++before.vn;
        break;
      case Statement::Face: {
        std::vector<std::string_view> words;
        for (std::string_view word = line.Word(); !word.empty(); word = line.Word())
          words.push_back(word);
        if (words.size() < 3) break;
        if (before.polygons++ != polygon) break;
        const char* text = reinterpret_cast<const char*>(bytes.data());
        const std::string where =
            "line " + std::to_string(std::count(text, p, '\n') + 1) + ": face ";
        for (const std::string_view word : words)
          if (std::string problem = CornerProblem(word, before, total, v); !problem.empty())
            return where + problem;
        return where + "cannot be drawn";
      }
      case Statement::Smoothing:
      case Statement::Other:
        break;
    }
    p = line.at;
  }
  return "face " + std::to_string(polygon) + " cannot be drawn";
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
  return CountsOf(CountParts(bytes, ThreadsFor(bytes.size(), Work::kObjBytes)).total);
}

ModelData ReadObj(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget) {
  return ReadObjInParts(bytes, ThreadsFor(bytes.size(), Work::kObjBytes), memoryBudget);
}

ModelData ReadObjInParts(std::span<const std::uint8_t> bytes, std::size_t parts,
                         std::uint64_t memoryBudget) {
  parts = std::max<std::size_t>(parts, 1);
  const Counts counts = CountParts(bytes, parts);
  const Scan& total = counts.total;
  ModelData model;
  if (total.triangles == 0) {
    model.problem = total.v == 0 ? "holds no vertices" : "holds no faces";
    return model;
  }
  // Corners are numbered in 32 bits (a file of more would not fit in memory anyway).
  if (total.corners > kBad) {
    model.problem = "has more than " + std::to_string(kBad) + " face corners";
    return model;
  }
  if (const std::uint64_t needed = EstimatedModelBytes(CountsOf(total)); needed > memoryBudget) {
    model.problem = OverBudgetProblem(needed, memoryBudget);
    return model;
  }

  // Every element is written by the part it is in before anything reads it.
  ScratchList<float> v(total.v * 3), vt(total.vt * 2), vn(total.vn * 3);
  ScratchList<Corner> corners(total.corners);
  ScratchList<Polygon> polygons(total.polygons);
  // Each part starts after the elements of those before it, in the smoothing group the last of
  // them left.
  std::vector<Scan> starts(parts);
  {
    for (std::size_t part = 1; part < parts; ++part) {
      Scan& s = starts[part];
      const Scan &previous = starts[part - 1], &counted = counts.parts[part - 1];
      s.v = previous.v + counted.v, s.vt = previous.vt + counted.vt;
      s.vn = previous.vn + counted.vn, s.corners = previous.corners + counted.corners;
      s.polygons = previous.polygons + counted.polygons;
      s.group = counted.grouped ? counted.group : previous.group;
    }
    const Lists lists{v.data(), vt.data(), vn.data(), corners.data(), polygons.data()};
    InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
      Read(counts.cuts[part], counts.cuts[part + 1], starts[part], lists);
    });
  }

  // The model's vertices, each a distinct triple: per file vertex the latest model vertex made
  // from it, and per model vertex its triple's other two and the one made before it from the
  // same file vertex. Only a few of those are looked at, which keeps a hostile file linear (a
  // triple missed there only gets a vertex of its own).
  constexpr int kLookBack = 8;
  struct Key {
    std::uint32_t vt, vn, previous;
  };
  std::vector<std::uint32_t> latest;
  ResizeInLargePages(latest, total.v, kNone);
  std::vector<Key> keys;
  const bool withUvs = total.vt > 0, withNormals = total.vn > 0;
  const std::size_t outVertices = total.tuples ? total.corners : total.v;
  // Room for a vertex per corner, of which far fewer are usually made: in small pages, so that
  // only what is written is held.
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
  // A polygon's triangles have their place in the indices, after the n - 2 of each polygon before
  // it. One that a fan from its first corner would not fill is cut there, side by side, as
  // corner numbers within the polygon; the others' places keep their zeros, which no cut has
  // (its first triangle's corners differ). Polygons that name nothing, or a vertex that is not a
  // finite point, are marked as damaged ones are.
  ResizeInLargePages(model.indices, total.triangles * 3);
  const auto placeOf = [&](std::size_t polygon, std::uint32_t start) {
    return model.indices.data() + (start - 2 * polygon) * 3;
  };
  InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
    PolygonCutter cutter;
    const std::size_t end = total.polygons * (part + 1) / parts;
    for (std::size_t p = total.polygons * part / parts; p < end; ++p) {
      const std::uint32_t start = p ? polygons[p - 1].end : 0;
      Corner* first = corners.data() + start;
      const std::size_t count = polygons[p].end - start;
      if (!std::all_of(first, first + count, usable))
        first->v = kBad;
      else if (count > 3)
        cutter.Cut(
            count, [&](std::size_t k) { return &v[first[k].v * 3]; }, placeOf(p, start));
    }
  });
  ResizeInLargePages(model.smoothing, total.triangles);
  // Each polygon's triangles are written at or before its place, so a cut is read before it is
  // overwritten.
  std::uint32_t* index = model.indices.data();
  std::uint32_t* smoothing = model.smoothing.data();
  std::vector<std::uint32_t> cornerVertices;
  std::uint32_t start = 0;
  std::size_t dropped = SIZE_MAX;  // the first polygon left out
  for (std::size_t p = 0; p < total.polygons; ++p) {
    const Corner* first = corners.data() + start;
    const Corner* last = corners.data() + polygons[p].end;
    const std::uint32_t* cut = placeOf(p, start);
    start = polygons[p].end;
    if (first->v == kBad) {
      if (dropped == SIZE_MAX) dropped = p;
      continue;
    }
    const auto triangles = static_cast<std::size_t>(last - first - 2);
    if (triangles > 1 && cut[0] != cut[1]) {
      cornerVertices.clear();
      for (const Corner* c = first; c != last; ++c) cornerVertices.push_back(vertexOf(*c));
      for (std::size_t k = 0; k < triangles * 3; ++k) index[k] = cornerVertices[cut[k]];
      index += triangles * 3;
    } else {
      const std::uint32_t a = vertexOf(first[0]);
      std::uint32_t b = vertexOf(first[1]);
      for (const Corner* c = first + 2; c != last; ++c) {
        const std::uint32_t next = vertexOf(*c);
        *index++ = a, *index++ = b, *index++ = next;
        b = next;
      }
    }
    smoothing = std::fill_n(smoothing, triangles, polygons[p].group);
  }
  model.indices.resize(static_cast<std::size_t>(index - model.indices.data()));
  model.smoothing.resize(static_cast<std::size_t>(smoothing - model.smoothing.data()));
  if (dropped != SIZE_MAX) {
    std::size_t part = parts - 1;
    while (starts[part].polygons > dropped) --part;
    model.problem = DroppedProblem(bytes, counts.cuts[part], counts.cuts[part + 1], starts[part],
                                   dropped, total, v.data());
  }
  return model;
}

}  // namespace kordava
