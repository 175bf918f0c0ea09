// The OBJ reader. The text is cut at line breaks into parts, one a thread. A first pass counts
// each part's lists and corners, so every list is allocated once, a model too large costs
// nothing and each part knows where its elements go and how many of each kind come before it
// (which negative indices count back from); the second reads the parts straight into place; the
// third, again side by side, marks the polygons that cannot be drawn and cuts those a fan would
// not fill; the last joins the polygons' corners into the model's vertices (one per distinct
// v/vt/vn triple, in the order of the file's vertices) and triangles, side by side too where each
// vertex has one triple. Each step is a function over a part; ReadObjInParts runs them.
#include "engine/models/ModelObj.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Words of eight bytes, read whole where the machine keeps their first byte lowest.
constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = kOnes * 0x80;

// The high bit of each byte of `word` that is zero (the carries of the sum stay within bytes).
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = kOnes * 0x7F;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}
// The high bit of each byte of `word` that is `c`.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c) {
  return ZeroBytes(word ^ (kOnes * static_cast<unsigned char>(c)));
}

#if defined(__SSE2__)
// Sixteen bytes at `p` (the processor's vector lanes), and the bit of each that is `c`.
__m128i Sixteen(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
unsigned LanesEqual(__m128i bytes, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
// The lanes set in a mask of sixteen: the instruction where the processor has one, else the
// bits summed in pairs, fours and eights (std::popcount would call a library routine).
unsigned LaneCount(unsigned lanes) {
#if defined(__POPCNT__)
  return static_cast<unsigned>(std::popcount(lanes));
#else
  lanes -= (lanes >> 1) & 0x5555;
  lanes = (lanes & 0x3333) + ((lanes >> 2) & 0x3333);
  lanes = (lanes + (lanes >> 4)) & 0x0F0F;
  return (lanes + (lanes >> 8)) & 0x1F;
#endif
}
#endif

// Past the line break of the line `p` is in (or at `end`). Most lines end within a few words.
const char* NextLine(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16)
    if (const unsigned breaks = LanesEqual(Sixteen(p), '\n'))
      return p + std::countr_zero(breaks) + 1;
#endif
  if constexpr (kWordsAtOnce) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (const std::uint64_t breaks = BytesEqual(word, '\n'))
        return p + std::countr_zero(breaks) / 8 + 1;
    }
  }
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
  // Nearly every line begins with its statement and a space, told apart by its first bytes.
  if (end - p >= 3) {
    if (p[1] == ' ') {
      if (p[0] == 'v') return ++p, Statement::Vertex;
      if (p[0] == 'f') return ++p, Statement::Face;
    } else if (p[0] == 'v' && p[2] == ' ') {
      if (p[1] == 't') return p += 2, Statement::Uv;
      if (p[1] == 'n') return p += 2, Statement::Normal;
    }
  }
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

// The corners of the rest of a face line from `p`, which is left at its line break (or the end);
// `tuples` is set when one has a slash. Faces are most of a file's text: eight bytes are looked
// at together, a corner being a byte in a word after one that is not.
std::size_t CountCorners(const char*& p, const char* end, bool& tuples) {
  std::size_t n = 0;
  std::uint64_t inWord = 0;  // the high bit of the byte before `p` when it is in a word
#if defined(__SSE2__)
  // Sixteen bytes at a time where there are vector lanes, the same way, a bit a byte.
  for (unsigned in = 0; end - p >= 16; p += 16) {
    const __m128i bytes = Sixteen(p);
    const unsigned breaks = LanesEqual(bytes, '\n');
    // Tab, line break, vertical tab, form feed and carriage return are 9 to 13.
    const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8(9));
    const unsigned controls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab)));
    const unsigned words = ~(controls | LanesEqual(bytes, ' ')) & 0xFFFF;
    const unsigned before = breaks ? (breaks & (0u - breaks)) - 1 : 0xFFFF;
    const unsigned starts = words & ~((words << 1) | in) & before;
    n += LaneCount(starts);
    tuples = tuples || (LanesEqual(bytes, '/') & before) != 0;
    if (breaks) {
      p += std::countr_zero(breaks);
      return n;
    }
    in = words >> 15;
    inWord = in ? 0x80 : 0;
  }
#endif
  if constexpr (kWordsAtOnce) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t breaks = BytesEqual(word, '\n');
      const std::uint64_t words =
          ~(BytesEqual(word, ' ') | BytesEqual(word, '\t') | BytesEqual(word, '\r') |
            BytesEqual(word, '\f') | BytesEqual(word, '\v') | breaks) &
          kHighs;
      const std::uint64_t before = breaks ? (breaks & (~breaks + 1)) - 1 : ~std::uint64_t{0};
      // The starts' high bits as ones in their bytes, summed into the top byte by the product
      // (without a popcount instruction, which not every processor has).
      const std::uint64_t starts = words & ~((words << 8) | inWord) & before;
      n += static_cast<std::size_t>(((starts >> 7) * kOnes) >> 56);
      tuples = tuples || (BytesEqual(word, '/') & before) != 0;
      if (breaks) {
        p += std::countr_zero(breaks) / 8;
        return n;
      }
      inWord = words >> 56;
    }
  }
  for (bool in = inWord != 0; p != end && *p != '\n'; ++p) {
    const bool space = IsSpace(*p);
    n += !space && !in;
    in = !space;
    tuples = tuples || *p == '/';
  }
  return n;
}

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
        const std::size_t n = CountCorners(p, end, scan.tuples);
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

// A corner's texture coordinates and normal as one number, to compare at once.
constexpr std::uint64_t PairOf(const Corner& c) {
  return std::uint64_t{c.vt} << 32 | c.vn;
}
// No corner's pair yet: a kept corner names no texture coordinates or normal kBad.
constexpr std::uint64_t kNoPair = std::uint64_t{kBad} << 32 | kBad;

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
  // Nearly every corner is one to three plain numbers of a few digits: those are read here,
  // the rest (signs, long numbers, damage) below.
  {
    const auto index = [](std::uint64_t n) { return n ? static_cast<std::uint32_t>(n - 1) : kBad; };
    const char* q = p;
    std::uint64_t v = 0, vt = 0, vn = 0;
    if (const std::ptrdiff_t digits = text::ReadDigits(q, end, v); digits >= 1 && digits <= 9) {
      if (EndsWord(q, end)) {
        corner = {index(v), kNone, kNone};
        p = q;
        return true;
      }
      if (*q++ == '/') {
        const std::ptrdiff_t uvDigits = text::ReadDigits(q, end, vt);
        if (uvDigits >= 1 && uvDigits <= 9 && EndsWord(q, end)) {
          corner = {index(v), index(vt), kNone};
          p = q;
          return true;
        }
        if (uvDigits <= 9 && q != end && *q++ == '/') {
          if (const std::ptrdiff_t nDigits = text::ReadDigits(q, end, vn);
              nDigits >= 1 && nDigits <= 9 && EndsWord(q, end)) {
            corner = {index(v), uvDigits ? index(vt) : kNone, index(vn)};
            p = q;
            return true;
          }
        }
      }
    }
  }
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

// The file's lists, as many of each as the text holds; every element is written by the part it
// is in before anything reads it. A corner is kept as its vertex alone: nearly every file uses
// each vertex with one pair of texture coordinates and normal, kept once for the vertex; only
// from where a part finds a vertex used with two are the corners' own pairs written. Where every
// polygon is a triangle, the corners are read straight into the model's indices, which the join
// keeps where every vertex is used (the model's vertices then being the file's, in its order).
struct FileLists {
  FileLists(const Scan& total, std::uint32_t* modelIndices)
      : ownCorners(modelIndices ? 0 : total.corners),
        corners(modelIndices ? modelIndices : ownCorners.data()),
        triangles(total.corners == total.polygons * 3),
        ends(triangles ? 0 : total.polygons),
        used(total.v),
        pairs(total.tuples ? total.v : 0),
        cornerPairs(total.tuples ? total.corners : 0) {
    ResizeUnwritten(v, total.v * 3);
    ResizeUnwritten(vt, total.vt * 2);
    ResizeUnwritten(vn, total.vn * 3);
    if (total.grouped) ResizeUnwritten(groups, total.polygons);
  }
  // The positions, texture coordinates (each finite) and normals, which become the model's
  // where every vertex is used and, for the other two, its corners name those of its own number.
  FillList<float> v, vt, vn;
  ScratchList<std::uint32_t> ownCorners;
  std::uint32_t* corners;  // each corner's vertex (kBad first in a dropped polygon)
  // Each polygon's end (past its last corner) unless every one is a triangle, and its smoothing
  // group where the file sets any.
  bool triangles;
  ScratchList<std::uint32_t> ends;
  FillList<std::uint32_t> groups;
  // Per file vertex whether a polygon the reading kept uses it.
  ScratchList<std::uint8_t> used;
  // Where some corner names texture coordinates or a normal: per vertex the pair its first
  // corner read uses (kNoPair for those none uses), and per corner its own, used where
  // `onePair` is false.
  ScratchList<std::uint64_t> pairs, cornerPairs;
  bool onePair = true;

  std::uint32_t FirstCorner(std::size_t polygon) const {
    if (triangles) return static_cast<std::uint32_t>(polygon * 3);
    return polygon ? ends[polygon - 1] : 0;
  }
  std::uint32_t End(std::size_t polygon) const { return FirstCorner(polygon + 1); }
  std::uint32_t Group(std::size_t polygon) const { return groups.size() ? groups[polygon] : 0; }
  const float* Position(std::uint32_t vertex) const { return &v[std::size_t{vertex} * 3]; }
  // Marks a vertex used; parts may mark one at once.
  void Use(std::uint32_t vertex) {
    std::atomic_ref<std::uint8_t>(used[vertex]).store(1, std::memory_order_relaxed);
  }
  // A used vertex with its one pair, where `onePair`.
  Corner OfVertex(std::uint32_t vertex) const {
    if (pairs.size() == 0) return {vertex, kNone, kNone};
    return {vertex, static_cast<std::uint32_t>(pairs[vertex] >> 32),
            static_cast<std::uint32_t>(pairs[vertex])};
  }
  // Corner `c` of a kept polygon.
  Corner At(std::uint32_t c) const {
    const std::uint32_t vertex = corners[c];
    if (onePair || pairs.size() == 0) return OfVertex(vertex);
    const std::uint64_t pair = cornerPairs[c];
    return {vertex, static_cast<std::uint32_t>(pair >> 32), static_cast<std::uint32_t>(pair)};
  }
};

// Whether the corner names only elements that the `total` holds.
bool Named(const Corner& c, const Scan& total) {
  return c.v < total.v && (c.vt == kNone || c.vt < total.vt) && (c.vn == kNone || c.vn < total.vn);
}

// Reads the corners of the face line at `line` into `face`, after the elements `before` it;
// false when one is malformed.
bool ReadFace(Cursor& line, const Scan& before, std::vector<Corner>& face) {
  face.clear();
  bool valid = true;
  for (;;) {
    line.SkipSpace();
    if (line.AtEnd() || *line.at == '\n') break;
    Corner corner;
    if (!ParseCorner(line.at, line.end, before, corner)) valid = false;
    face.push_back(corner);
  }
  return valid;
}

// What reading a part found.
struct PartRead {
  // False when one of its polygons may not be drawn: a corner is malformed or names nothing,
  // or a vertex is not a finite point.
  bool drawable = true;
  // The first corner of the polygon where a vertex was found used with a second pair, from
  // which on the corners' own pairs are written; none when the part found none.
  std::size_t ownPairsFrom = SIZE_MAX;
};

// Marks where a drawable polygon's corners, from `to` on, use their vertices: each vertex used
// and, where corners name more, the pairs: each vertex's first as the vertex's, the first written
// staying, and, once a vertex is found with a second, every corner's own (`read.ownPairsFrom`
// then says from where).
void UseVertices(const std::vector<Corner>& face, std::uint32_t to, bool tuples, FileLists& lists,
                 PartRead& read) {
  for (const Corner& corner : face) lists.Use(corner.v);
  if (!tuples) return;
  if (read.ownPairsFrom == SIZE_MAX) {
    for (const Corner& corner : face) {
      const std::uint64_t mine = PairOf(corner);
      std::atomic_ref<std::uint64_t> slot(lists.pairs[corner.v]);
      std::uint64_t known = slot.load(std::memory_order_relaxed);
      if (known == kNoPair && slot.compare_exchange_strong(known, mine, std::memory_order_relaxed))
        known = mine;
      if (known != mine) {
        read.ownPairsFrom = to;
        break;
      }
    }
  }
  if (read.ownPairsFrom != SIZE_MAX)
    for (std::size_t k = 0; k < face.size(); ++k) lists.cornerPairs[to + k] = PairOf(face[k]);
}

// Reads a part into `lists`, its elements after those `before` it, out of the `total`. A polygon
// with a corner that is malformed or names nothing gets its first corner's vertex kBad.
PartRead Read(const char* p, const char* end, Scan before, const Scan& total, FileLists& lists) {
  std::uint32_t group = before.group;
  PartRead read;
  std::vector<Corner> face;
  while (p != end) {
    Cursor line{p, end};
    switch (StatementAt(line.at, end)) {
      case Statement::Vertex: {
        float* xyz = lists.v.data() + before.v++ * 3;
        Floats(line, xyz, 3);
        read.drawable = read.drawable && std::isfinite(xyz[0]) && std::isfinite(xyz[1]) &&
                        std::isfinite(xyz[2]);
        break;
      }
      case Statement::Uv: {
        float* uv = lists.vt.data() + before.vt++ * 2;
        Floats(line, uv, 2);
        // What is not a finite number, or missing after u, is 0.
        for (int k = 0; k < 2; ++k)
          if (!std::isfinite(uv[k])) uv[k] = 0;
        break;
      }
      case Statement::Normal:
        Floats(line, lists.vn.data() + before.vn++ * 3, 3);
        break;
      case Statement::Face: {
        bool named = ReadFace(line, before, face);
        if (face.size() < 3) break;
        std::uint32_t* to = lists.corners + before.corners;
        for (std::size_t k = 0; k < face.size(); ++k) {
          to[k] = face[k].v;
          named = named && Named(face[k], total);
        }
        if (!named) {
          to[0] = kBad;
          read.drawable = false;
        } else {
          UseVertices(face, static_cast<std::uint32_t>(before.corners), total.tuples, lists, read);
        }
        before.corners += face.size();
        if (!lists.triangles)
          lists.ends[before.polygons] = static_cast<std::uint32_t>(before.corners);
        if (lists.groups.size()) lists.groups[before.polygons] = group;
        ++before.polygons;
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
  return read;
}

// Once some part found a vertex used with two pairs: the own pairs of the corners a part read
// before it began writing them, which are those of their vertices.
void OwnPairsBefore(FileLists& lists, const Scan& total, std::size_t from, std::size_t to) {
  for (std::size_t c = from; c < to; ++c) {
    const std::uint32_t vertex = lists.corners[c];
    lists.cornerPairs[c] = vertex < total.v ? lists.pairs[vertex] : kNoPair;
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
  // The file's lists, the corners' vertices and the polygons' ends (unless the corners are read
  // into the model's indices) and groups, each file vertex's mark of use and model vertex;
  // where corners name more, the pairs of vertices and corners and each model vertex's key; with
  // normals, each model vertex's normal.
  const bool triangles = scan.corners == scan.polygons * 3;
  counts.readerBytes =
      std::uint64_t{scan.v} * 17 + std::uint64_t{scan.vt} * 8 + std::uint64_t{scan.vn} * 12 +
      (triangles ? 0 : std::uint64_t{scan.corners} * 4 + std::uint64_t{scan.polygons} * 4) +
      (scan.grouped ? std::uint64_t{scan.polygons} * 4 : 0) +
      (scan.tuples ? std::uint64_t{scan.v} * 8 + std::uint64_t{scan.corners} * 8 +
                         std::uint64_t{counts.vertices} * 12
                   : 0) +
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

// Why a text of these counts gives no model at all; empty when it is to be read.
std::string RefusalOf(const Scan& total, std::uint64_t memoryBudget) {
  if (total.triangles == 0) return total.v == 0 ? "holds no vertices" : "holds no faces";
  // Corners are numbered in 32 bits (a file of more would not fit in memory anyway).
  if (total.corners > kBad) return "has more than " + std::to_string(kBad) + " face corners";
  if (const std::uint64_t needed = EstimatedModelBytes(CountsOf(total)); needed > memoryBudget)
    return OverBudgetProblem(needed, memoryBudget);
  return {};
}

// Where each part starts: after the elements of those before it, in the smoothing group the last
// of them left.
std::vector<Scan> StartsOf(const Counts& counts) {
  std::vector<Scan> starts(counts.parts.size());
  for (std::size_t part = 1; part < starts.size(); ++part) {
    Scan& s = starts[part];
    const Scan &previous = starts[part - 1], &counted = counts.parts[part - 1];
    s.v = previous.v + counted.v, s.vt = previous.vt + counted.vt;
    s.vn = previous.vn + counted.vn, s.corners = previous.corners + counted.corners;
    s.polygons = previous.polygons + counted.polygons;
    s.group = counted.grouped ? counted.group : previous.group;
  }
  return starts;
}

// Whether a corner's vertex can be drawn: it exists and is a finite point (the reading dropped
// the polygons whose corners name other elements that do not).
bool Usable(std::uint32_t vertex, const Scan& total, const FileLists& lists) {
  if (vertex >= total.v) return false;
  const float* p = lists.Position(vertex);
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// What marking a range of polygons found: the first one left out, the triangles of those kept,
// and the cuts of those a fan from their first corner would not fill (each polygon's number,
// and its count - 2 triangles as corner numbers within it, one polygon after another).
struct Marked {
  std::size_t dropped = SIZE_MAX;
  std::size_t triangles = 0;
  std::vector<std::size_t> cutPolygons;
  std::vector<std::uint32_t> cuts;
};

// Marks the polygons [from, to) that cannot be drawn (a corner that names nothing, or a vertex
// that is not a finite point) as damaged ones are, unless the reading found every one
// `drawable`, and cuts those a fan would not fill.
Marked MarkPolygons(FileLists& lists, const Scan& total, bool drawable, std::size_t from,
                    std::size_t to) {
  Marked marked;
  if (drawable && total.corners == total.polygons * 3) {
    marked.triangles = to - from;  // nothing to drop or cut
    return marked;
  }
  PolygonCutter cutter;
  for (std::size_t p = from; p < to; ++p) {
    std::uint32_t* first = lists.corners + lists.FirstCorner(p);
    const std::size_t count = lists.End(p) - lists.FirstCorner(p);
    if (!drawable && !std::all_of(first, first + count, [&](std::uint32_t vertex) {
          return Usable(vertex, total, lists);
        })) {
      *first = kBad;
      marked.dropped = std::min(marked.dropped, p);
      continue;
    }
    marked.triangles += count - 2;
    if (count == 3) continue;
    const std::size_t at = marked.cuts.size();
    marked.cuts.resize(at + (count - 2) * 3);
    if (cutter.Cut(
            count, [&](std::size_t k) { return lists.Position(first[k]); }, &marked.cuts[at]))
      marked.cutPolygons.push_back(p);
    else
      marked.cuts.resize(at);
  }
  return marked;
}

// A model vertex's values from its corner (those it is given places for): its texture
// coordinates 0 where it has none, its normal NaN where it has none.
void PutVertex(const FileLists& lists, const Corner& c, float* position, float* uv, float* normal) {
  if (position) std::memcpy(position, lists.Position(c.v), 3 * sizeof(float));
  if (uv) {
    const float none[2] = {0, 0};
    std::memcpy(uv, c.vt == kNone ? none : &lists.vt[std::size_t{c.vt} * 2], 2 * sizeof(float));
  }
  if (normal) {
    const float none[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    const float* n = c.vn == kNone ? none : &lists.vn[std::size_t{c.vn} * 3];
    std::memcpy(normal, n, 3 * sizeof(float));
  }
}

// Writes polygon `p`'s triangles from `index` on, as `vertexOf(c)` numbers its corners (called
// for each corner number once, in their order): a fan from its first corner, or its `cut`.
// Returns past the last one written.
template <typename VertexOf>
std::uint32_t* PolygonTriangles(const FileLists& lists, std::size_t p, const std::uint32_t* cut,
                                VertexOf&& vertexOf, std::vector<std::uint32_t>& cornerVertices,
                                std::uint32_t* index) {
  const std::uint32_t first = lists.FirstCorner(p), last = lists.End(p);
  const std::size_t triangles = last - first - 2;
  if (cut) {
    cornerVertices.clear();
    for (std::uint32_t c = first; c != last; ++c) cornerVertices.push_back(vertexOf(c));
    for (std::size_t k = 0; k < triangles * 3; ++k) index[k] = cornerVertices[cut[k]];
    return index + triangles * 3;
  }
  const std::uint32_t a = vertexOf(first);
  std::uint32_t b = vertexOf(first + 1);
  for (std::uint32_t c = first + 2; c != last; ++c) {
    const std::uint32_t next = vertexOf(c);
    *index++ = a, *index++ = b, *index++ = next;
    b = next;
  }
  return index;
}

// Walks the kept polygons of a range in order, each with its cut (or none), as `visit(p, cut)`.
template <typename Visit>
void KeptPolygons(const FileLists& lists, std::size_t from, std::size_t to, const Marked& marked,
                  Visit&& visit) {
  std::size_t nextCut = 0;
  const std::uint32_t* cut = marked.cuts.data();
  for (std::size_t p = from; p < to; ++p) {
    const std::size_t corners = lists.End(p) - lists.FirstCorner(p);
    const bool isCut = nextCut < marked.cutPolygons.size() && marked.cutPolygons[nextCut] == p;
    if (lists.corners[lists.FirstCorner(p)] != kBad) visit(p, isCut ? cut : nullptr);
    if (isCut) ++nextCut, cut += (corners - 2) * 3;
  }
}

// The model's lists of `vertices` and `triangles`, left unwritten for the threads that fill them
// (and so first touch their pages side by side), but for those that are the file's already and
// indices that hold the corners.
void SizeModel(ModelData& model, std::size_t vertices, std::size_t triangles, const Scan& total) {
  if (model.positions.empty()) ResizeUnwritten(model.positions, vertices * 3);
  if (total.vt > 0 && model.uvs.empty()) ResizeUnwritten(model.uvs, vertices * 2);
  if (total.vn > 0 && model.normals.empty()) ResizeUnwritten(model.normals, vertices * 3);
  if (model.indices.empty()) ResizeUnwritten(model.indices, triangles * 3);
}

// Which of the model's vertex lists the join writes; the others are the file's.
struct Written {
  bool positions, uvs, normals;
};

// Joining the polygons into the model: a model vertex for each distinct v/vt/vn triple, in the
// order of the file's vertices (those no kept polygon uses left out; one used with several pairs
// gives a vertex for each, in the order its corners first use them), and the polygons' triangles
// in the file's order. A triangle soup (every kept corner a vertex of its own) has its vertices
// in its corners' order instead: each face's three are then its own and in its place, which is
// how the mesh arrays tell a soup. Nearly every file uses each vertex with one pair: then the
// vertices are numbered side by side over ranges of the file's (NumberVertices), and the
// triangles written side by side over the parts' ranges of polygons (WriteTriangles). Where
// every vertex is used, a model vertex is its file vertex: the positions are the file's list,
// and the corners read into the model's indices stay as they are.
struct Join {
  FileLists& lists;
  const Scan& total;
  const std::vector<std::size_t>& ranges;  // each part's first polygon, and the end
  const std::vector<Marked>& marked;       // each part's
  bool usedByKept;                         // when marking dropped none of the polygons
  ModelData& model;

  std::size_t From(std::size_t part) const { return ranges[part]; }
  std::size_t To(std::size_t part) const { return ranges[part + 1]; }

  // Marks the vertices of the part's kept polygons used, where marking dropped polygons that
  // the reading kept.
  void MarkUsed(std::size_t part) const {
    KeptPolygons(lists, From(part), To(part), marked[part],
                 [&](std::size_t p, const std::uint32_t*) {
                   for (std::uint32_t c = lists.FirstCorner(p); c != lists.End(p); ++c)
                     lists.Use(lists.corners[c]);
                 });
  }

  // In a soup, each kept corner's vertex numbered by the corner, from the part's first
  // triangle `triangle` on.
  void NumberCorners(std::size_t part, std::size_t triangle, std::uint32_t* vertexOf) const {
    auto next = static_cast<std::uint32_t>(triangle * 3);
    KeptPolygons(lists, From(part), To(part), marked[part],
                 [&](std::size_t p, const std::uint32_t*) {
                   for (std::uint32_t c = lists.FirstCorner(p); c != lists.End(p); ++c)
                     vertexOf[lists.corners[c]] = next++;
                 });
  }

  // The model vertices of the used file vertices in [from, to), numbered from `id` on (or, in
  // a soup, as `vertexOf` holds them), with the lists `written`; `vertexOf`, where there is one,
  // gets their numbers.
  void NumberVertices(std::size_t from, std::size_t to, std::uint32_t id, Written written,
                      std::uint32_t* vertexOf, bool soup) const {
    float* uvs = written.uvs && !model.uvs.empty() ? model.uvs.data() : nullptr;
    float* normals = written.normals && !model.normals.empty() ? model.normals.data() : nullptr;
    for (auto v = static_cast<std::uint32_t>(from); v < to; ++v) {
      if (!lists.used[v]) continue;
      if (soup) id = vertexOf[v];
      PutVertex(lists, lists.OfVertex(v),
                written.positions ? &model.positions[std::size_t{id} * 3] : nullptr,
                uvs ? uvs + std::size_t{id} * 2 : nullptr,
                normals ? normals + std::size_t{id} * 3 : nullptr);
      if (vertexOf) vertexOf[v] = id;
      ++id;
    }
  }

  // The part's triangles and their groups (where `smoothing` is given) from `index` and
  // `smoothing` on, which are left past them; `vertexOf(c)` numbers the corners.
  template <typename VertexOf>
  void PartTriangles(std::size_t part, VertexOf&& vertexOf, std::uint32_t*& index,
                     std::uint32_t*& smoothing) const {
    std::vector<std::uint32_t> cornerVertices;
    KeptPolygons(lists, From(part), To(part), marked[part],
                 [&](std::size_t p, const std::uint32_t* cut) {
                   std::uint32_t* start = index;
                   index = PolygonTriangles(lists, p, cut, vertexOf, cornerVertices, index);
                   if (smoothing)
                     smoothing = std::fill_n(smoothing, (index - start) / 3, lists.Group(p));
                 });
  }

  // The part's triangles, from its first triangle `triangle` on, each corner's vertex numbered
  // by `vertexOf`, or its own number where there is none.
  void WriteTriangles(std::size_t part, std::size_t triangle, const std::uint32_t* vertexOf) const {
    std::uint32_t* index = model.indices.data() + triangle * 3;
    std::uint32_t* smoothing =
        model.smoothing.empty() ? nullptr : model.smoothing.data() + triangle;
    if (vertexOf)
      PartTriangles(
          part, [&](std::uint32_t c) { return vertexOf[lists.corners[c]]; }, index, smoothing);
    else
      PartTriangles(
          part, [&](std::uint32_t c) { return lists.corners[c]; }, index, smoothing);
  }

  // The general join, one corner after another: per file vertex the latest triple made from it,
  // and per triple its other two and the one made before it from the same file vertex. Only a
  // few of those are looked at, which keeps a hostile file linear (a triple missed there only
  // gets a vertex of its own). The triples are numbered as they are made, then in the file's
  // order.
  void InOrder(std::size_t triangles) const;
};

void Join::InOrder(std::size_t triangles) const {
  constexpr int kLookBack = 8;
  struct Key {
    std::uint32_t vt, vn, previous;
  };
  std::vector<std::uint32_t> latest;
  ResizeInLargePages(latest, total.v, kNone);
  std::vector<Key> keys;
  keys.reserve(total.corners);
  const auto vertexOf = [&](std::uint32_t corner) {
    const Corner c = lists.At(corner);
    std::uint32_t id = latest[c.v];
    for (int step = 0; id != kNone && step < kLookBack; ++step, id = keys[id].previous)
      if (keys[id].vt == c.vt && keys[id].vn == c.vn) return id;
    id = static_cast<std::uint32_t>(keys.size());
    keys.push_back({c.vt, c.vn, latest[c.v]});
    latest[c.v] = id;
    return id;
  };
  // Indices that hold the corners are written over from the start: a triangle never lands past
  // its corners, which are read first.
  if (model.indices.empty()) ResizeInLargePages(model.indices, triangles * 3);
  if (total.grouped) ResizeInLargePages(model.smoothing, triangles);
  std::uint32_t* index = model.indices.data();
  std::uint32_t* smoothing = model.smoothing.empty() ? nullptr : model.smoothing.data();
  for (std::size_t part = 0; part < marked.size(); ++part)
    PartTriangles(part, vertexOf, index, smoothing);
  model.indices.resize(triangles * 3);
  // Each file vertex's triples, latest first, take the numbers after those of the vertices
  // before it, the earliest the lowest; each key's `previous` becomes its number.
  SizeModel(model, keys.size(), triangles, total);
  float* uvs = model.uvs.empty() ? nullptr : model.uvs.data();
  float* normals = model.normals.empty() ? nullptr : model.normals.data();
  std::uint32_t next = 0;
  for (std::uint32_t v = 0; v < total.v; ++v) {
    for (std::uint32_t id = latest[v]; id != kNone; id = keys[id].previous) ++next;
    std::uint32_t number = next;
    for (std::uint32_t id = latest[v]; id != kNone;) {
      const Key key = keys[id];
      keys[id].previous = --number;
      PutVertex(lists, {v, key.vt, key.vn}, &model.positions[std::size_t{number} * 3],
                uvs ? uvs + std::size_t{number} * 2 : nullptr,
                normals ? normals + std::size_t{number} * 3 : nullptr);
      id = key.previous;
    }
  }
  for (std::uint32_t& i : model.indices) i = keys[i].previous;
}

// Joins the marked polygons into `model`, side by side where each file vertex is used with one
// pair, else in order.
void JoinPolygons(const Join& join) {
  const std::size_t parts = join.marked.size(), vertices = join.total.v;
  FileLists& lists = join.lists;
  ModelData& model = join.model;
  std::vector<std::size_t> triangles(parts + 1);
  for (std::size_t part = 0; part < parts; ++part)
    triangles[part + 1] = triangles[part] + join.marked[part].triangles;
  if (!lists.onePair) {
    join.InOrder(triangles[parts]);
    return;
  }
  if (!join.usedByKept) {
    InParallel(vertices, parts, [&](std::size_t from, std::size_t to, std::size_t) {
      std::fill(lists.used.data() + from, lists.used.data() + to, std::uint8_t{0});
    });
    InParallel(parts, parts,
               [&](std::size_t, std::size_t, std::size_t part) { join.MarkUsed(part); });
  }
  // The model vertices before each range of file vertices: the used ones before it.
  std::vector<std::uint32_t> ids(parts + 1);
  InParallel(vertices, parts, [&](std::size_t from, std::size_t to, std::size_t part) {
    ids[part + 1] = static_cast<std::uint32_t>(
        std::count(lists.used.data() + from, lists.used.data() + to, std::uint8_t{1}));
  });
  for (std::size_t part = 0; part < parts; ++part) ids[part + 1] += ids[part];
  const bool soup = lists.triangles && ids[parts] == triangles[parts] * 3;
  const bool allUsed = ids[parts] == vertices && !soup;
  // Where every vertex is used, the file's positions are the model's; so are its texture
  // coordinates or normals, one a vertex, where each vertex's corners name those of its number.
  Written written{!allUsed, true, true};
  const auto ownNumbers = [&](int shift, std::size_t count) {
    if (!allUsed || count != vertices || lists.pairs.size() == 0) return false;
    std::atomic<bool> own{true};
    InParallel(vertices, parts, [&](std::size_t from, std::size_t to, std::size_t) {
      for (std::size_t v = from; v < to && own.load(std::memory_order_relaxed); ++v)
        if (static_cast<std::uint32_t>(lists.pairs[v] >> shift) != v) own = false;
    });
    return own.load();
  };
  written.uvs = !ownNumbers(32, join.total.vt);
  written.normals = !ownNumbers(0, join.total.vn);
  if (allUsed) model.positions = std::move(lists.v);
  if (!written.uvs) model.uvs = std::move(lists.vt);
  if (!written.normals) model.normals = std::move(lists.vn);
  ScratchList<std::uint32_t> vertexOf(allUsed ? 0 : vertices);
  if (soup)
    InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
      join.NumberCorners(part, triangles[part], vertexOf.data());
    });
  SizeModel(model, ids[parts], triangles[parts], join.total);
  if (!allUsed || (written.uvs && join.total.vt > 0) || (written.normals && join.total.vn > 0))
    InParallel(vertices, parts, [&](std::size_t from, std::size_t to, std::size_t part) {
      join.NumberVertices(from, to, ids[part], written, allUsed ? nullptr : vertexOf.data(), soup);
    });
  const bool inPlace = lists.corners == model.indices.data();
  const bool dropped = std::any_of(join.marked.begin(), join.marked.end(),
                                   [](const Marked& m) { return m.dropped != SIZE_MAX; });
  if (inPlace && !dropped && allUsed) {
    // The triangles as read, each polygon one.
    if (join.total.grouped) model.smoothing = std::move(lists.groups);
    return;
  }
  if (join.total.grouped) ResizeUnwritten(model.smoothing, triangles[parts]);
  // Over indices that hold the corners, a part whose triangles move back (past dropped ones)
  // writes where the part before it reads: then the parts go one after another.
  InParallel(parts, inPlace && dropped ? 1 : parts,
             [&](std::size_t from, std::size_t to, std::size_t) {
               for (std::size_t part = from; part < to; ++part)
                 join.WriteTriangles(part, triangles[part], allUsed ? nullptr : vertexOf.data());
             });
  model.indices.resize(triangles[parts] * 3);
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
  model.problem = RefusalOf(total, memoryBudget);
  if (!model.problem.empty()) return model;

  if (total.corners == total.polygons * 3) ResizeUnwritten(model.indices, total.corners);
  FileLists lists(total, model.indices.empty() ? nullptr : model.indices.data());
  InParallel(total.v, parts, [&](std::size_t from, std::size_t to, std::size_t) {
    std::fill(lists.used.data() + from, lists.used.data() + to, std::uint8_t{0});
    if (total.tuples) std::fill(lists.pairs.data() + from, lists.pairs.data() + to, kNoPair);
  });
  const std::vector<Scan> starts = StartsOf(counts);
  std::vector<PartRead> read(parts);
  InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
    read[part] = Read(counts.cuts[part], counts.cuts[part + 1], starts[part], total, lists);
  });
  const bool allDrawable =
      std::all_of(read.begin(), read.end(), [](const PartRead& r) { return r.drawable; });
  lists.onePair = std::all_of(read.begin(), read.end(),
                              [](const PartRead& r) { return r.ownPairsFrom == SIZE_MAX; });
  if (!lists.onePair)
    InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
      const std::size_t end = part + 1 < parts ? starts[part + 1].corners : total.corners;
      OwnPairsBefore(lists, total, starts[part].corners, std::min(read[part].ownPairsFrom, end));
    });
  std::vector<std::size_t> ranges(parts + 1);
  for (std::size_t part = 0; part <= parts; ++part) ranges[part] = total.polygons * part / parts;
  std::vector<Marked> marked(parts);
  InParallel(parts, parts, [&](std::size_t, std::size_t, std::size_t part) {
    marked[part] = MarkPolygons(lists, total, allDrawable, ranges[part], ranges[part + 1]);
  });
  // The file's positions, which the join may make the model's, name the first face left out.
  const auto firstDropped =
      std::min_element(marked.begin(), marked.end(),
                       [](const Marked& a, const Marked& b) { return a.dropped < b.dropped; });
  if (const std::size_t dropped = firstDropped->dropped; dropped != SIZE_MAX) {
    std::size_t part = parts - 1;
    while (starts[part].polygons > dropped) --part;
    model.problem = DroppedProblem(bytes, counts.cuts[part], counts.cuts[part + 1], starts[part],
                                   dropped, total, lists.v.data());
  }
  JoinPolygons({lists, total, ranges, marked, allDrawable, model});
  return model;
}

}  // namespace kordava
