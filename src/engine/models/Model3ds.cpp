// The 3DS reader. A 3DS file is a tree of chunks, each a 16-bit id, a 32-bit length that counts
// its own six header bytes, and its data. Only the path main > editor > object > triangle mesh >
// (vertices, faces > smoothing groups, texture coordinates) matters here; everything else is
// skipped by its length. That path fixes the depth of the walk (there is no recursion, whatever
// the nesting in a file), and runs of chunks are stepped over in loops.
#include "engine/models/Model3ds.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/SystemMemory.h"
#include "engine/LittleEndian.h"
#include "engine/MeshGeometry.h"
#include "engine/Parallel.h"
#include "engine/models/ModelFile.h"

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

// A bounded little-endian reader over part of the file.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::size_t Left() const { return data_.size() - pos_; }
  std::uint16_t U16() { return U16At(Take(2)); }
  std::uint32_t U32() { return U32At(Take(4)); }
  // Skips a zero-terminated name of any length (the format's names have ten characters at most,
  // but the chunk bounds what a file may hold); false when it runs to the end without its
  // terminator.
  bool SkipName() {
    const std::span<const std::uint8_t> rest = Rest();
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (end == rest.end()) return false;
    pos_ += static_cast<std::size_t>(end - rest.begin()) + 1;
    return true;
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

// The parts of one triangle mesh, each the first of its kind, with counts cut to the bytes they
// hold.
struct MeshParts {
  std::span<const std::uint8_t> vertices, faces, uvs, smoothing;  // the lists' data
  std::size_t vertexCount = 0, faceCount = 0, uvCount = 0, smoothingCount = 0;
  std::size_t verticesCounted = 0, facesCounted = 0;  // what the two lists say they hold
};

// The 16-bit count that begins a list; 0 when there is none.
std::size_t CountOf(std::span<const std::uint8_t> body) {
  return body.size() < 2 ? 0 : static_cast<std::size_t>(body[0] | body[1] << 8);
}

// `count` records of `size` bytes after a 16-bit count, as many as the bytes hold.
std::span<const std::uint8_t> List(std::span<const std::uint8_t> body, std::size_t size,
                                   std::size_t& count) {
  count = 0;
  if (body.size() < 2) return {};
  count = std::min(CountOf(body), (body.size() - 2) / size);
  return body.subspan(2, count * size);
}

MeshParts FindParts(std::span<const std::uint8_t> mesh) {
  MeshParts parts;
  bool vertices = false, faces = false, uvs = false;
  ChunkWalker walker(mesh);
  Chunk chunk;
  while (walker.Next(chunk)) {
    if (chunk.id == kVertices && !vertices) {
      vertices = true;
      parts.vertices = List(chunk.body, 12, parts.vertexCount);
      parts.verticesCounted = CountOf(chunk.body);
    } else if (chunk.id == kTexCoords && !uvs) {
      uvs = true;
      parts.uvs = List(chunk.body, 8, parts.uvCount);
    } else if (chunk.id == kFaces && !faces) {
      faces = true;
      parts.faces = List(chunk.body, 8, parts.faceCount);
      parts.facesCounted = CountOf(chunk.body);
      // Sub-chunks follow the face list only when the list is complete.
      if (chunk.body.size() < 2 || parts.faceCount < parts.facesCounted) continue;
      ChunkWalker inner(chunk.body.subspan(2 + parts.faceCount * 8));
      Chunk part;
      while (inner.Next(part))
        if (part.id == kSmoothing) {
          parts.smoothing = part.body;
          parts.smoothingCount = std::min(parts.faceCount, part.body.size() / 4);
          break;
        }
    }
  }
  return parts;
}

// Calls `visit` with the data of every triangle mesh in the file's editor chunks, in order, and
// its object's name.
template <typename Visit>
void ForEachMesh(std::span<const std::uint8_t> bytes, Visit visit) {
  ChunkWalker top(bytes);
  Chunk main;
  // Only the first chunk of the file is the model; whatever follows it is not part of it.
  if (!top.Next(main) || main.id != kMain) return;
  ChunkWalker parts(main.body);
  Chunk editor;
  while (parts.Next(editor)) {
    if (editor.id != kEditor) continue;
    ChunkWalker objects(editor.body);
    Chunk object;
    while (objects.Next(object)) {
      if (object.id != kObject) continue;
      Bytes name(object.body);
      if (!name.SkipName()) continue;  // an unterminated name leaves nothing to find after it
      const std::string_view objectName(reinterpret_cast<const char*>(object.body.data()),
                                        object.body.size() - name.Left() - 1);
      ChunkWalker meshes(name.Rest());
      Chunk mesh;
      while (meshes.Next(mesh))
        if (mesh.id == kTriangleMesh) visit(mesh.body, objectName);
    }
  }
}

// `count` little-endian floats from `from` into `to`.
void CopyFloats(const std::uint8_t* from, std::size_t count, float* to) {
  if (count == 0) return;  // `from` and `to` may then be null, which memcpy does not allow
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, from, count * 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = FloatAt(from + i * 4);
  }
}

// The first face left out: the vertex it names, and whether that is missing or not a finite
// point.
struct DroppedFace {
  std::size_t face = SIZE_MAX, vertex = 0, vertices = 0;
  bool missing = false;
};

// The first damage in an object's mesh: a list cut short, or a face left out; empty for none.
std::string ProblemOf(const MeshParts& parts, const DroppedFace& dropped, std::string_view object) {
  const std::string name = "object \"" + std::string(object) + "\"";
  for (const auto& [kind, count, counted] :
       {std::tuple{"vertices", parts.vertexCount, parts.verticesCounted},
        std::tuple{"faces", parts.faceCount, parts.facesCounted}})
    if (count < counted)
      return name + " holds " + std::to_string(count) + " of the " + std::to_string(counted) + " " +
             kind + " its list counts";
  if (dropped.face == SIZE_MAX) return {};
  const std::string where = name + ", face " + std::to_string(dropped.face);
  if (dropped.missing)
    return where + " names vertex " + std::to_string(dropped.vertex) + " of " +
           std::to_string(dropped.vertices);
  return where + " uses vertex " + std::to_string(dropped.vertex) + ", which is not a finite point";
}

// One triangle mesh with vertices and faces: its data, and where its lists start in the model,
// which holds room for all of them. What it keeps of them goes first in that room.
struct MeshPlace {
  std::span<const std::uint8_t> mesh;
  std::string_view object;  // its object's name
  std::size_t vertexStart = 0, faceStart = 0;
  std::size_t vertices = 0, faces = 0;  // those kept
};

// The meshes of a file, found by one walk over its chunks.
struct Survey {
  ModelCounts counts;
  bool anyMesh = false;
  std::vector<MeshPlace> places;  // in file order; filled only when asked for
  // The first mesh left out whole that says why (a list cut short), and the place it precedes.
  std::string skipped;
  std::size_t skippedBefore = SIZE_MAX;
};

Survey SurveyMeshes(std::span<const std::uint8_t> bytes, bool withPlaces) {
  Survey survey;
  std::size_t meshes = 0;
  ForEachMesh(bytes, [&](std::span<const std::uint8_t> mesh, std::string_view object) {
    survey.anyMesh = true;
    const MeshParts parts = FindParts(mesh);
    if (parts.vertexCount == 0 || parts.faceCount == 0) {
      if (survey.skippedBefore == SIZE_MAX)
        if (std::string problem = ProblemOf(parts, {}, object); !problem.empty()) {
          survey.skipped = std::move(problem);
          survey.skippedBefore = meshes;
        }
      return;
    }
    if (withPlaces)
      survey.places.push_back({mesh, object, survey.counts.vertices, survey.counts.faces});
    ++meshes;
    survey.counts.vertices += parts.vertexCount;
    survey.counts.faces += parts.faceCount;
    survey.counts.uvs = survey.counts.uvs || parts.uvCount > 0;
  });
  survey.counts.readerBytes = std::uint64_t{meshes} * sizeof(MeshPlace);
  return survey;
}

// The mesh's vertices and texture coordinates (padded with zeros or cut to the vertices) into
// their place; `uvs` is null for a model without any.
void CopyVertices(const MeshParts& parts, float* positions, float* uvs) {
  const std::size_t count = parts.vertexCount;
  CopyFloats(parts.vertices.data(), count * 3, positions);
  if (!uvs) return;
  const std::size_t given = std::min(parts.uvCount, count);
  CopyFloats(parts.uvs.data(), given * 2, uvs);
  std::fill(uvs + given * 2, uvs + count * 2, 0.0f);
}

constexpr std::uint32_t kDropped = 0xFFFFFFFF;

bool IsFinitePoint(const float* p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Drops the vertices that are not finite points: the rest close up, and `remap` gives each
// vertex its new number (kDropped for one that is gone); it stays empty when none is dropped.
// Texture coordinates that are not finite become 0. Returns the vertices kept.
std::size_t DropUnfinite(std::size_t count, float* positions, float* uvs,
                         std::vector<std::uint32_t>& remap) {
  std::size_t kept = count;
  std::size_t v = 0;
  while (v < count && IsFinitePoint(positions + v * 3)) ++v;
  if (v < count) {
    remap.resize(count);
    kept = 0;
    for (std::size_t w = 0; w < count; ++w) {
      const float* p = positions + w * 3;
      if (!IsFinitePoint(p)) {
        remap[w] = kDropped;
        continue;
      }
      remap[w] = static_cast<std::uint32_t>(kept);
      std::memmove(positions + kept * 3, p, 12);
      if (uvs) std::memmove(uvs + kept * 2, uvs + w * 2, 8);
      ++kept;
    }
  }
  if (uvs)
    for (std::size_t i = 0; i < kept * 2; ++i)
      if (!std::isfinite(uvs[i])) uvs[i] = 0;
  return kept;
}

// The faces whose three indices name kept vertices, numbered from `base`, with their smoothing
// groups (0, faceted, beyond the group list). The first face left out goes to `dropped`. Returns
// the faces kept.
std::size_t CopyFaces(const MeshParts& parts, const std::vector<std::uint32_t>& remap,
                      std::uint32_t base, std::uint32_t* indices, std::uint32_t* groups,
                      DroppedFace& dropped) {
  const std::size_t count = parts.vertexCount;
  std::size_t out = 0;
  const std::uint8_t* face = parts.faces.data();
  for (std::size_t f = 0; f < parts.faceCount; ++f, face += 8) {
    std::uint32_t corner[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t given = U16At(face + k * 2);
      std::uint32_t index = given;
      if (index >= count || (!remap.empty() && (index = remap[index]) == kDropped)) {
        if (dropped.face == SIZE_MAX) dropped = {f, given, count, given >= count};
        valid = false;
        break;
      }
      corner[k] = base + index;
    }
    if (!valid) continue;
    indices[out * 3] = corner[0];
    indices[out * 3 + 1] = corner[1];
    indices[out * 3 + 2] = corner[2];
    groups[out] = f < parts.smoothingCount ? U32At(parts.smoothing.data() + f * 4) : 0;
    ++out;
  }
  return out;
}

// Reads one mesh into its place: its valid vertices, then the faces that name only them. Returns
// the mesh's first damage, or an empty text.
std::string Merge(MeshPlace& place, ModelData& model, bool withUvs) {
  const MeshParts parts = FindParts(place.mesh);
  float* positions = model.positions.data() + place.vertexStart * 3;
  float* uvs = withUvs ? model.uvs.data() + place.vertexStart * 2 : nullptr;
  CopyVertices(parts, positions, uvs);
  std::vector<std::uint32_t> remap;
  place.vertices = DropUnfinite(parts.vertexCount, positions, uvs, remap);
  DroppedFace dropped;
  place.faces = CopyFaces(parts, remap, static_cast<std::uint32_t>(place.vertexStart),
                          model.indices.data() + place.faceStart * 3,
                          model.smoothing.data() + place.faceStart, dropped);
  return ProblemOf(parts, dropped, place.object);
}

// Moves each mesh's kept part down behind the one before, where a mesh before it left something
// out, renumbering its faces, and cuts the lists to what is kept.
void CloseUp(const std::vector<MeshPlace>& places, ModelData& model, bool withUvs) {
  std::size_t vertices = 0, faces = 0;
  for (const MeshPlace& place : places) {
    if (place.vertexStart != vertices) {
      std::memmove(&model.positions[vertices * 3], &model.positions[place.vertexStart * 3],
                   place.vertices * 12);
      if (withUvs)
        std::memmove(&model.uvs[vertices * 2], &model.uvs[place.vertexStart * 2],
                     place.vertices * 8);
    }
    if (place.faceStart != faces || place.vertexStart != vertices) {
      const auto shift = static_cast<std::uint32_t>(place.vertexStart - vertices);
      for (std::size_t i = 0; i < place.faces * 3; ++i)
        model.indices[faces * 3 + i] = model.indices[place.faceStart * 3 + i] - shift;
      std::memmove(&model.smoothing[faces], &model.smoothing[place.faceStart], place.faces * 4);
    }
    vertices += place.vertices;
    faces += place.faces;
  }
  model.positions.resize(vertices * 3);
  if (withUvs) model.uvs.resize(vertices * 2);
  model.indices.resize(faces * 3);
  model.smoothing.resize(faces);
}

// Reads every mesh into its place on `threads` threads. Each takes the next mesh left, in file
// order, so that the first damage a thread finds is the first of those it read. Returns the
// first damage in file order and its place's number (SIZE_MAX and no text for none).
std::pair<std::size_t, std::string> MergeAll(std::vector<MeshPlace>& places, ModelData& model,
                                             bool withUvs, std::size_t threads) {
  std::atomic<std::size_t> next{0};
  std::vector<std::pair<std::size_t, std::string>> damage(threads, {SIZE_MAX, {}});
  InParallel(threads, threads, [&](std::size_t, std::size_t, std::size_t part) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < places.size();) {
      std::string problem = Merge(places[i], model, withUvs);
      if (!problem.empty() && damage[part].first == SIZE_MAX)
        damage[part] = {i, std::move(problem)};
    }
  });
  return std::move(*std::min_element(damage.begin(), damage.end()));
}

}  // namespace

ModelCounts Count3ds(std::span<const std::uint8_t> bytes) {
  return SurveyMeshes(bytes, false).counts;
}

ModelData Read3ds(std::span<const std::uint8_t> bytes, std::uint64_t memoryBudget) {
  // First the sizes and places, so that every list is allocated once (never more than the
  // file's counts, which its bytes bound) and a model too large for the machine costs nothing;
  // then the meshes, each straight into its place, over the threads.
  Survey survey = SurveyMeshes(bytes, true);
  const ModelCounts& counts = survey.counts;
  ModelData model;
  if (counts.faces == 0) {
    model.problem = survey.anyMesh ? "no object holds both vertices and faces"
                                   : "holds no object with a triangle mesh";
    return model;
  }
  if (const std::uint64_t needed = EstimatedMeshBytes(counts.vertices, counts.faces);
      needed > memoryBudget) {
    model.problem = OverBudgetProblem(needed, memoryBudget);
    return model;
  }
  const bool anyUvs = counts.uvs;
  std::vector<MeshPlace>& places = survey.places;
  // Unwritten: each mesh's thread writes its place (and so first touches its pages).
  ResizeUnwritten(model.positions, counts.vertices * 3);
  if (anyUvs) ResizeUnwritten(model.uvs, counts.vertices * 2);
  ResizeUnwritten(model.indices, counts.faces * 3);
  ResizeUnwritten(model.smoothing, counts.faces);

  const std::size_t threads =
      std::min(places.size(), ThreadsFor(counts.vertices + counts.faces, Work::kVertices));
  auto [at, problem] = MergeAll(places, model, anyUvs, threads);
  // The first damage in file order: a mesh left out whole, or a part of a mesh read.
  model.problem = survey.skippedBefore <= at ? std::move(survey.skipped) : std::move(problem);
  CloseUp(places, model, anyUvs);
  return model;
}

}  // namespace kordava
