// The STL reader: binary faces are read in place; ASCII is read word by word, "vertex" and its
// three numbers gathered into loops that "endloop" (or the next facet, or the end) closes.
#include "engine/ModelStl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/LittleEndian.h"
#include "engine/ModelFile.h"
#include "engine/TextScan.h"

namespace kordava {
namespace {

// Turns STL bytes into a triangle mesh, or only its counts, choosing between the two encodings
// from the bytes themselves. The binary test comes first and rests on the exact file size; text is
// tried only when that fails. Reading counts first, so a model over the memory budget is refused
// before its lists are reserved. Both readers then pass their triangles through one function that
// drops faces with bad numbers, so they build the same kind of model: unshared vertices and
// faceted faces.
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

// Drops the whole face if one coordinate is infinite or NaN. Each face gets three vertices of its
// own, so the second face kept uses indices 3, 4 and 5.
void AddFace(ModelData& model, const float* corners) {
  for (int k = 0; k < 9; ++k)
    if (!std::isfinite(corners[k])) return;
  const auto first = static_cast<std::uint32_t>(model.VertexCount());
  model.positions.insert(model.positions.end(), corners, corners + 9);
  model.indices.insert(model.indices.end(), {first, first + 1, first + 2});
  model.smoothing.push_back(0);
}

// Needs bytes that passed IsBinaryStl: the face count is used unchecked for the reservations and
// the reads.
ModelData ReadBinary(std::span<const std::uint8_t> bytes) {
  const std::size_t faces = U32At(bytes.data() + 80);
  ModelData model;
  model.positions.reserve(faces * 9);
  model.indices.reserve(faces * 3);
  model.smoothing.reserve(faces);
  float corners[9];
  for (std::size_t f = 0; f < faces; ++f) {
    // Each face: its normal (three floats, not used), three corners, a 16-bit attribute.
    const std::uint8_t* p = bytes.data() + kBinaryHeader + f * kBinaryFace + 12;
    for (int k = 0; k < 9; ++k) corners[k] = FloatAt(p + k * 4);
    AddFace(model, corners);
  }
  return model;
}

ModelData ReadAscii(std::span<const std::uint8_t> bytes, std::size_t vertexWords) {
  ModelData model;
  model.positions.reserve(vertexWords * 3);
  model.indices.reserve(vertexWords * 3);
  model.smoothing.reserve(vertexWords);
  std::vector<float> loop;  // the open loop's corners
  bool loopValid = true;
  // Cuts the loop into a fan around its first corner: four corners give triangles 0, 1, 2 and 0,
  // 2, 3. Fewer than three give none, and closing an empty loop adds nothing, so consecutive
  // closing words do no harm.
  const auto close = [&] {
    for (std::size_t k = 2; loopValid && k * 3 + 3 <= loop.size(); ++k) {
      float corners[9];
      std::copy_n(&loop[0], 3, corners);
      std::copy_n(&loop[(k - 1) * 3], 3, corners + 3);
      std::copy_n(&loop[k * 3], 3, corners + 6);
      AddFace(model, corners);
    }
    loop.clear();
    loopValid = true;
  };
  text::Cursor c = TextOf(bytes);
  for (c.SkipBlank(); !c.AtEnd(); c.SkipBlank()) {
    const std::string_view word = c.Word();
    if (text::Is(word, "vertex")) {
      float xyz[3];
      // One unreadable number spoils the whole loop, not just this corner.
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

// The size must match the count exactly: two faces take 84 + 2 * 50 = 184 bytes.
bool IsBinaryStl(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kBinaryHeader) return false;
  const std::size_t rest = bytes.size() - kBinaryHeader;
  return rest % kBinaryFace == 0 && rest / kBinaryFace == U32At(bytes.data() + 80);
}

bool IsAsciiStl(std::span<const std::uint8_t> bytes) {
  // Only the first 64 KiB are searched, which bounds the cost for other files.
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

ModelData ReadStl(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget,
                  bool* overBudget) {
  if (overBudget) *overBudget = false;
  const bool binary = IsBinaryStl(bytes);
  // Bytes of neither kind give an empty model with overBudget left false, unlike a refusal for
  // size.
  if (!binary && !IsAsciiStl(bytes)) return {};
  const ModelCounts counts = CountStl(bytes);
  if (EstimatedModelBytes(counts) > memoryBudget) {
    if (overBudget) *overBudget = true;
    return {};
  }
  return binary ? ReadBinary(bytes) : ReadAscii(bytes, counts.vertices);
}

}  // namespace kordava
