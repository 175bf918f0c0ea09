// The STL reader: binary faces are read in place; ASCII is read word by word, "vertex" and its
// three numbers gathered into loops that "endloop" (or the next facet, or the end) closes.
#include "engine/models/ModelStl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/SystemMemory.h"
#include "engine/LittleEndian.h"
#include "engine/Parallel.h"
#include "engine/models/ModelFile.h"
#include "engine/models/Polygon.h"
#include "engine/models/TextScan.h"

namespace kordava {
namespace {

constexpr std::size_t kBinaryHeader = 84, kBinaryFace = 50;

text::Cursor TextOf(std::span<const std::uint8_t> bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  return {begin, begin + bytes.size()};
}

// The number of "vertex" words: a bound on the vertices and on the triangles.
std::size_t VertexWords(std::span<const std::uint8_t> bytes) {
  text::Cursor c = TextOf(bytes);
  std::size_t n = 0;
  for (c.SkipBlank(); !c.AtEnd(); c.SkipBlank())
    if (text::Is(c.Word(), "vertex")) ++n;
  return n;
}

ModelCounts CountsOf(std::size_t vertices, std::size_t faces) {
  ModelCounts counts;
  counts.vertices = vertices;
  counts.faces = faces;
  return counts;
}

std::string NotFinite(std::string_view what, std::size_t number) {
  return std::string(what) + " " + std::to_string(number) +
         " has a corner that is not a finite point";
}

// False when a corner is not a finite point (the face is then left out).
bool AddFace(ModelData& model, const float* corners) {
  for (int k = 0; k < 9; ++k)
    if (!std::isfinite(corners[k])) return false;
  const auto first = static_cast<std::uint32_t>(model.VertexCount());
  model.positions.insert(model.positions.end(), corners, corners + 9);
  model.indices.insert(model.indices.end(), {first, first + 1, first + 2});
  return true;
}

// The faces are read in place, over threads for a large file; a face with a coordinate that is
// not a finite number is left out afterwards.
ModelData ReadBinary(std::span<const std::uint8_t> bytes) {
  const std::size_t faces = U32At(bytes.data() + 80);
  ModelData model;
  // Unwritten: the threads write every item of their ranges (and so touch its pages first).
  ResizeUnwritten(model.positions, faces * 9);
  ResizeUnwritten(model.indices, faces * 3);
  std::atomic<bool> anyBad{false};
  InParallel(faces, ThreadsFor(faces, Work::kStlFacets),
             [&](std::size_t begin, std::size_t end, std::size_t) {
               bool bad = false;
               for (std::size_t f = begin; f < end; ++f) {
                 // Each face: its normal (three floats, not used), three corners, a 16-bit
                 // attribute.
                 const std::uint8_t* p = bytes.data() + kBinaryHeader + f * kBinaryFace + 12;
                 float* corners = &model.positions[f * 9];
                 for (int k = 0; k < 9; ++k) {
                   corners[k] = FloatAt(p + k * 4);
                   bad = bad || !std::isfinite(corners[k]);
                 }
                 for (std::uint32_t k = 0; k < 3; ++k)
                   model.indices[f * 3 + k] = static_cast<std::uint32_t>(f * 3 + k);
               }
               if (bad) anyBad.store(true, std::memory_order_relaxed);
             });
  if (anyBad.load()) {
    std::size_t kept = 0;
    for (std::size_t f = 0; f < faces; ++f) {
      const float* corners = &model.positions[f * 9];
      if (!std::all_of(corners, corners + 9, [](float v) { return std::isfinite(v); })) {
        if (model.problem.empty()) model.problem = NotFinite("triangle", f);
        continue;
      }
      std::copy_n(corners, 9, &model.positions[kept * 9]);
      ++kept;
    }
    model.positions.resize(kept * 9);
    model.indices.resize(kept * 3);
  }
  return model;
}

ModelData ReadAscii(std::span<const std::uint8_t> bytes, std::size_t vertexWords) {
  ModelData model;
  model.positions.reserve(vertexWords * 3);
  model.indices.reserve(vertexWords * 3);
  std::vector<float> loop;  // the open loop's corners
  bool loopValid = true;
  std::size_t loops = 0;  // those closed before, with corners or without
  // A loop of more than three corners (which few programs write) is cut as an OBJ polygon, into
  // `triangles` (its corner numbers), where a fan would not fill it.
  PolygonCutter cutter;
  std::vector<std::uint32_t> triangles;
  const auto cut = [&](std::size_t count) {
    if (count > PolygonCutter::kMostCorners ||
        !std::all_of(loop.begin(), loop.end(), [](float v) { return std::isfinite(v); }))
      return false;
    triangles.resize((count - 2) * 3);
    return cutter.Cut(
        count, [&](std::size_t k) { return &loop[k * 3]; }, triangles.data());
  };
  // Words between loops ("facet normal", "outer loop") close empty ones, which are no facets.
  const auto close = [&] {
    if (loop.empty()) return;
    float corners[9];
    bool added = true;
    if (!loopValid) {
      added = false;
    } else if (loop.size() > 9 && cut(loop.size() / 3)) {
      for (std::size_t t = 0; t < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) std::copy_n(&loop[triangles[t + k] * 3], 3, corners + k * 3);
        added = AddFace(model, corners) && added;
      }
    } else {
      for (std::size_t k = 2; k * 3 + 3 <= loop.size(); ++k) {
        std::copy_n(&loop[0], 3, corners);
        std::copy_n(&loop[(k - 1) * 3], 3, corners + 3);
        std::copy_n(&loop[k * 3], 3, corners + 6);
        added = AddFace(model, corners) && added;
      }
    }
    if (model.problem.empty()) {
      if (!loopValid)
        model.problem =
            "facet " + std::to_string(loops) + " has a vertex that is not three numbers";
      else if (loop.size() < 9)
        model.problem = "facet " + std::to_string(loops) + " has fewer than three vertices";
      else if (!added)
        model.problem = NotFinite("facet", loops);
    }
    ++loops;
    loop.clear();
    loopValid = true;
  };
  text::Cursor c = TextOf(bytes);
  for (c.SkipBlank(); !c.AtEnd(); c.SkipBlank()) {
    const std::string_view word = c.Word();
    if (text::Is(word, "vertex")) {
      float xyz[3];
      for (float& value : xyz)
        if (!c.Float(value)) loopValid = false;
      loop.insert(loop.end(), xyz, xyz + 3);
    } else if (text::Is(word, "endloop") || text::Is(word, "facet") || text::Is(word, "endfacet") ||
               text::Is(word, "solid") || text::Is(word, "endsolid")) {
      close();
    }
  }
  close();
  return model;
}

}  // namespace

bool IsBinaryStl(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kBinaryHeader) return false;
  const std::size_t rest = bytes.size() - kBinaryHeader;
  return rest % kBinaryFace == 0 && rest / kBinaryFace == U32At(bytes.data() + 80);
}

bool IsAsciiStl(std::span<const std::uint8_t> bytes) {
  text::Cursor c = TextOf(bytes.first(std::min<std::size_t>(bytes.size(), 64 * 1024)));
  c.SkipBlank();
  if (!text::Is(c.Word(), "solid")) return false;
  for (c.SkipBlank(); !c.AtEnd(); c.SkipBlank())
    if (text::Is(c.Word(), "facet")) return true;
  return false;
}

ModelCounts CountStl(std::span<const std::uint8_t> bytes) {
  if (IsBinaryStl(bytes)) {
    const std::size_t faces = U32At(bytes.data() + 80);
    return CountsOf(faces * 3, faces);
  }
  if (!IsAsciiStl(bytes)) return {};
  const std::size_t words = VertexWords(bytes);
  return CountsOf(words, words);
}

ModelData ReadStl(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget) {
  const bool binary = IsBinaryStl(bytes);
  ModelData model;
  if (!binary && !IsAsciiStl(bytes)) {
    model.problem = "not an STL file";
    return model;
  }
  const ModelCounts counts = CountStl(bytes);
  if (const std::uint64_t needed = EstimatedModelBytes(counts); needed > memoryBudget) {
    model.problem = OverBudgetProblem(needed, memoryBudget);
    return model;
  }
  model = binary ? ReadBinary(bytes) : ReadAscii(bytes, counts.vertices);
  if (model.FaceCount() == 0 && model.problem.empty()) model.problem = "holds no triangles";
  return model;
}

}  // namespace kordava
