// The glTF reader's scene: the default scene's nodes are walked into a list of primitives with
// their world transforms, whose counts decide the budget; then every primitive's accessors are
// read straight into the model's lists. The document and its accessors are GltfDocument's.
#include "engine/models/ModelGltf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/SystemMemory.h"
#include "engine/LittleEndian.h"
#include "engine/Parallel.h"
#include "engine/models/GltfDocument.h"
#include "engine/models/ModelFile.h"

namespace kordava {
namespace {

using namespace gltf;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"

// A column-major 4 x 4 transform.
using Matrix4 = std::array<double, 16>;
constexpr Matrix4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}

// `count` finite numbers of the member `key`, when it has exactly that many.
bool Numbers(const Json& node, const char* key, double* out, std::size_t count) {
  const Json* list = Member(node, key);
  if (!list || !list->is_array() || list->size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(*list)[i].is_number()) return false;
    out[i] = (*list)[i].get<double>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// The node's own transform: its matrix, or translation * rotation * scale. False when a given
// transform is malformed, with `malformed` naming it.
bool LocalTransform(const Json& node, Matrix4& m, const char*& malformed) {
  m = kIdentity4;
  if (HasMember(node, "matrix")) {
    malformed = "matrix";
    return Numbers(node, "matrix", m.data(), 16);
  }
  double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
  const std::pair<const char*, std::span<double>> parts[] = {
      {"translation", t}, {"rotation", q}, {"scale", s}};
  for (const auto& [key, numbers] : parts)
    if (HasMember(node, key) && !Numbers(node, key, numbers.data(), numbers.size())) {
      malformed = key;
      return false;
    }
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (length > 0)
    for (double& v : q) v /= length;
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                       2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                       2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) m[c * 4 + row] = r[c * 3 + row] * s[c];
  for (int row = 0; row < 3; ++row) m[12 + row] = t[row];
  return true;
}

// One primitive to draw, with its world transform and what it adds to the model.
struct Draw {
  Matrix4 world;
  int mode;
  Accessor positions;
  std::optional<Accessor> indices, normals, uvs;
  std::size_t triangles;
  std::size_t mesh, number;  // where it is: its mesh, and its number among the mesh's primitives
};

std::size_t TrianglesOf(int mode, std::size_t n) {
  if (mode == 4) return n / 3;
  return n >= 3 ? n - 2 : 0;
}

// The compression the file needs for its meshes or buffer views, which this reader cannot undo;
// nothing when it needs none.
const char* CompressionOf(const Json& root) {
  static constexpr std::pair<const char*, const char*> kCompression[] = {
      {"KHR_draco_mesh_compression", "Draco"},
      {"EXT_meshopt_compression", "meshopt"},
      {"KHR_meshopt_compression", "meshopt"}};
  for (const char* key : {"extensionsRequired", "extensionsUsed"}) {
    const Json* list = Member(root, key);
    for (std::size_t i = 0; i < Size(list); ++i)
      for (const auto& [extension, name] : kCompression)
        if ((*list)[i].is_string() && (*list)[i].get_ref<const std::string&>() == extension)
          return name;
  }
  return nullptr;
}

// The walk of the default scene's nodes into the primitives of their meshes. Each step returns
// false, with `why`, when the file is unreadable: a malformed node, mesh or accessor, a node
// reached twice, compression.
class SceneWalk {
 public:
  SceneWalk(const Document& doc, std::size_t fileBytes, std::vector<Draw>& draws, std::string& why)
      : doc_(doc),
        nodes_(Member(doc.root, "nodes")),
        meshes_(Member(doc.root, "meshes")),
        nodeCount_(Size(nodes_)),
        meshCount_(Size(meshes_)),
        maxZeros_(fileBytes),
        draws_(draws),
        why_(why) {}

  bool Run() {
    std::vector<std::size_t> roots;
    return Supported() && Roots(roots) && Nodes(roots);
  }

 private:
  const Document& doc_;
  const Json *nodes_, *meshes_;
  const std::size_t nodeCount_, meshCount_, maxZeros_;
  std::vector<Draw>& draws_;
  std::string& why_;

  bool Fail(std::string text) { return Refuse(why_, std::move(text)); }

  // An index member that names nothing: "node 0's mesh 3 does not exist".
  bool Missing(const std::string& whose, const char* what, const Json* given) {
    const auto n = Unsigned(given);
    return Fail(whose + "'s " + what +
                (n ? " " + Number(*n) + " does not exist" : " is not a number"));
  }

  // glTF 2, without compression.
  bool Supported() {
    const Json* asset = Member(doc_.root, "asset");
    const Json* version = asset ? Member(*asset, "version") : nullptr;
    if (!version || !version->is_string()) return Fail("its asset has no version");
    if (!version->get_ref<const std::string&>().starts_with("2"))
      return Fail("glTF " + version->get_ref<const std::string&>() + " is not supported, only 2");
    if (const char* compression = CompressionOf(doc_.root))
      return Fail(std::string(compression) + " compression is not supported");
    return true;
  }

  // The default scene's nodes (the first scene when none is named), or, in a file without
  // scenes, every node that is no other's child.
  bool Roots(std::vector<std::size_t>& roots) {
    const Json* scenes = Member(doc_.root, "scenes");
    if (Size(scenes) == 0) {
      std::vector<bool> child(nodeCount_);
      for (std::size_t i = 0; i < nodeCount_; ++i) {
        const Json* children = Member((*nodes_)[i], "children");
        for (std::size_t k = 0; k < Size(children); ++k)
          if (const auto n = Unsigned(&(*children)[k]); n && *n < nodeCount_) child[*n] = true;
      }
      for (std::size_t i = 0; i < nodeCount_; ++i)
        if (!child[i]) roots.push_back(i);
      return true;
    }
    std::size_t scene = 0;
    if (IndexMember(doc_.root, "scene", Size(scenes), scene) == Found::Invalid)
      return Missing("the file", "scene", Member(doc_.root, "scene"));
    const Json* list = Member((*scenes)[scene], "nodes");
    for (std::size_t i = 0; i < Size(list); ++i) {
      const auto n = Unsigned(&(*list)[i]);
      if (!n || *n >= nodeCount_) return Missing("scene " + Number(scene), "node", &(*list)[i]);
      roots.push_back(static_cast<std::size_t>(*n));
    }
    return true;
  }

  struct Visit {
    std::size_t node;
    Matrix4 parent;
  };

  // The nodes from `roots` down, depth first in the file's order, on a stack of our own.
  bool Nodes(const std::vector<std::size_t>& roots) {
    std::vector<bool> reached(nodeCount_);
    std::vector<Visit> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, kIdentity4});
    while (!stack.empty()) {
      const Visit visit = stack.back();
      stack.pop_back();
      if (reached[visit.node])
        return Fail("node " + Number(visit.node) + " is reached twice in the scene");
      reached[visit.node] = true;
      if (!Node(visit, stack)) return false;
    }
    return true;
  }

  // One node: its world transform, its children onto `stack`, its mesh's primitives.
  bool Node(const Visit& visit, std::vector<Visit>& stack) {
    const std::string name = "node " + Number(visit.node);
    const Json& node = (*nodes_)[visit.node];
    Matrix4 local;
    if (const char* malformed = ""; !LocalTransform(node, local, malformed))
      return Fail(name + "'s " + malformed + " is malformed");
    const Matrix4 world = Multiply(visit.parent, local);
    const Json* children = Member(node, "children");
    for (std::size_t k = Size(children); k-- > 0;) {
      const auto n = Unsigned(&(*children)[k]);
      if (!n || *n >= nodeCount_) return Missing(name, "child", &(*children)[k]);
      stack.push_back({static_cast<std::size_t>(*n), world});
    }
    std::size_t mesh = 0;
    const Found found = IndexMember(node, "mesh", meshCount_, mesh);
    if (found == Found::Invalid) return Missing(name, "mesh", Member(node, "mesh"));
    if (found == Found::Missing) return true;
    const Json* primitives = Member((*meshes_)[mesh], "primitives");
    for (std::size_t p = 0; p < Size(primitives); ++p)
      if (!Primitive((*primitives)[p], world, mesh, p)) return false;
    return true;
  }

  // Primitive `p` of mesh `mesh`: a draw when it has triangles and a POSITION, its accessors
  // checked against each other. Points and lines are passed over.
  bool Primitive(const Json& primitive, const Matrix4& world, std::size_t mesh, std::size_t p) {
    const std::string where = "mesh " + Number(mesh) + ", primitive " + Number(p);
    const Json* extensions = Member(primitive, "extensions");
    if (extensions && HasMember(*extensions, "KHR_draco_mesh_compression"))
      return Fail(where + ": Draco compression is not supported");
    const auto mode = Unsigned(Member(primitive, "mode")).value_or(4);
    if (mode < 4 || mode > 6) return true;
    const Json* attributes = Member(primitive, "attributes");
    if (!attributes) return Fail(where + " has no attributes");
    std::size_t index = 0;
    if (IndexMember(*attributes, "POSITION", SIZE_MAX, index) != Found::Valid) return true;
    Draw draw{world, static_cast<int>(mode), {}, {}, {}, {}, 0, mesh, p};
    const auto positions = Access(doc_, index, maxZeros_, why_);
    if (!positions) return false;
    draw.positions = *positions;
    if (draw.positions.components != 3)
      return Fail(where + ": POSITION accessor " + Number(index) + " is not VEC3");
    if (!Attribute(*attributes, "NORMAL", 3, draw, draw.normals, where) ||
        !Attribute(*attributes, "TEXCOORD_0", 2, draw, draw.uvs, where) ||
        !Indices(primitive, draw, where))
      return false;
    draw.triangles =
        TrianglesOf(draw.mode, draw.indices ? draw.indices->count : draw.positions.count);
    if (draw.triangles) draws_.push_back(std::move(draw));
    return true;
  }

  // The attribute `key` into `to` when it is there: of `components` and as long as the
  // positions, else the file is unreadable.
  bool Attribute(const Json& attributes, const char* key, int components, const Draw& draw,
                 std::optional<Accessor>& to, const std::string& where) {
    std::size_t at = 0;
    const Found given = IndexMember(attributes, key, SIZE_MAX, at);
    if (given == Found::Missing) return true;
    const std::string what = where + ": " + key;
    if (given == Found::Invalid) return Fail(what + " is not an accessor number");
    if (!(to = Access(doc_, at, maxZeros_, why_))) return false;
    if (to->components != components)
      return Fail(what + " accessor " + Number(at) + " is not VEC" + Number(components));
    if (to->count != draw.positions.count)
      return Fail(what + " accessor " + Number(at) + " has " + Number(to->count) +
                  " elements, POSITION " + Number(draw.positions.count));
    return true;
  }

  // The primitive's indices when it has them: unsigned integers, one a corner.
  bool Indices(const Json& primitive, Draw& draw, const std::string& where) {
    std::size_t index = 0;
    switch (IndexMember(primitive, "indices", SIZE_MAX, index)) {
      case Found::Invalid:
        return Fail(where + ": indices is not an accessor number");
      case Found::Missing:
        return true;
      case Found::Valid:
        break;
    }
    if (!(draw.indices = Access(doc_, index, maxZeros_, why_))) return false;
    if (draw.indices->components != 1 ||
        (draw.indices->type != kUnsignedByte && draw.indices->type != kUnsignedShort &&
         draw.indices->type != kUnsignedInt))
      return Fail(where + ": indices accessor " + Number(index) + " is not of unsigned integers");
    return true;
  }
};

// What the model needs for `draws`, and the reader beside it for a JSON of `jsonBytes`.
ModelCounts CountsOf(const std::vector<Draw>& draws, std::size_t jsonBytes, bool& normals) {
  ModelCounts counts;
  normals = false;
  for (const Draw& draw : draws) {
    counts.vertices += draw.positions.count;
    counts.faces += draw.triangles;
    counts.uvs = counts.uvs || draw.uvs.has_value();
    normals = normals || draw.normals.has_value();
  }
  counts.readerBytes =
      jsonBytes * kGltfJsonBytesPerByte + (normals ? std::uint64_t{counts.vertices} * 12 : 0);
  return counts;
}

// What the meshes of every node say they hold, from the JSON alone: no buffer is read.
ModelCounts CountsOfJson(const Json& root, std::size_t jsonBytes) {
  std::size_t vertices = 0, faces = 0;
  bool uvs = false, normals = false;
  const Json* accessors = Member(root, "accessors");
  const Json* meshes = Member(root, "meshes");
  const auto countOf = [&](const Json* index) -> std::size_t {
    const auto n = Unsigned(index);
    if (!n || *n >= Size(accessors)) return 0;
    return static_cast<std::size_t>(Unsigned(Member((*accessors)[*n], "count")).value_or(0));
  };
  const Json* nodes = Member(root, "nodes");
  for (std::size_t i = 0; i < Size(nodes); ++i) {
    const auto mesh = Unsigned(Member((*nodes)[i], "mesh"));
    if (!mesh || *mesh >= Size(meshes)) continue;
    const Json* primitives = Member((*meshes)[*mesh], "primitives");
    for (std::size_t p = 0; p < Size(primitives); ++p) {
      const Json* attributes = Member((*primitives)[p], "attributes");
      if (!attributes) continue;
      const std::size_t v = countOf(Member(*attributes, "POSITION"));
      const Json* indices = Member((*primitives)[p], "indices");
      const int mode = static_cast<int>(Unsigned(Member((*primitives)[p], "mode")).value_or(4));
      vertices += v;
      faces += TrianglesOf(mode, indices ? countOf(indices) : v);
      uvs = uvs || HasMember(*attributes, "TEXCOORD_0");
      normals = normals || HasMember(*attributes, "NORMAL");
    }
  }
  ModelCounts counts{vertices, faces, uvs, 0};
  counts.readerBytes =
      jsonBytes * kGltfJsonBytesPerByte + (normals ? std::uint64_t{vertices} * 12 : 0);
  return counts;
}

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

bool IsIdentity(const Matrix4& m) {
  // By bits: a -0 in the matrix changes the sign of zeros it produces.
  return std::memcmp(m.data(), kIdentity4.data(), sizeof m) == 0;
}

// An attribute's floats in memory: the file's bytes when they are floats of this host's order
// and need no sparse values, else the list itself once the generic reader has filled it.
struct FloatSource {
  const std::uint8_t* bytes;
  std::size_t stride;
};

FloatSource SourceOf(const Accessor& a, float* out) {
  if (kLittleEndianHost && a.type == kFloat && a.sparseCount == 0 && !a.bytes.empty())
    return {a.bytes.data(), a.stride};
  ReadFloats(a, out);
  return {reinterpret_cast<const std::uint8_t*>(out), static_cast<std::size_t>(a.components) * 4};
}

bool Finite3(const float* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A position placed by `m`, the sums in double. Under the identity a finite coordinate comes out
// as itself, save that -0 becomes 0 (adding the translation's +0 does that).
void PlacePosition(const Matrix4& m, bool identity, const float* in, float* out) {
  if (identity && Finite3(in)) {
    for (int r = 0; r < 3; ++r) out[r] = in[r] + 0.0f;
    return;
  }
  const double x = in[0], y = in[1], z = in[2];
  for (int r = 0; r < 3; ++r)
    out[r] = static_cast<float>(m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]);
}

// A normal turned by the cofactors `cof`. Under the identity a finite component comes out as
// itself, but a zero takes the sum of three signed zeros: -0 only when all three are negative.
void PlaceNormal(const double (&cof)[3][3], bool identity, const float* in, float* out) {
  if (identity && Finite3(in)) {
    const float zero =
        std::signbit(in[0]) && std::signbit(in[1]) && std::signbit(in[2]) ? -0.0f : 0.0f;
    for (int r = 0; r < 3; ++r) out[r] = in[r] != 0 ? in[r] : zero;
    return;
  }
  const double x = in[0], y = in[1], z = in[2];
  for (int r = 0; r < 3; ++r)
    out[r] = static_cast<float>(cof[r][0] * x + cof[r][1] * y + cof[r][2] * z);
}

// The primitive's corners: read from the file's indices, from a list, or its vertices in order.
template <typename T>
struct FileCorners {
  const std::uint8_t* bytes;
  std::size_t stride;
  std::uint32_t operator()(std::size_t i) const {
    const std::uint8_t* p = bytes + i * stride;
    if constexpr (kLittleEndianHost || sizeof(T) == 1) {
      T value;
      std::memcpy(&value, p, sizeof value);
      return value;
    } else if constexpr (sizeof(T) == 2) {
      return U16At(p);
    } else {
      return U32At(p);
    }
  }
};
struct ListCorners {
  const std::uint32_t* list;
  std::uint32_t operator()(std::size_t i) const { return list[i]; }
};
struct OrderCorners {
  std::uint32_t operator()(std::size_t i) const { return static_cast<std::uint32_t>(i); }
};

// What decides whether a triangle is kept, and where its corners go.
struct Emit {
  std::size_t count;       // the primitive's vertices
  const float* positions;  // theirs, placed
  bool checkFinite;        // false when every one of them is finite
  bool mirrored;           // a mirroring transform: the winding is turned back
  std::uint32_t base;      // the primitive's first vertex in the model
};

// The corners of triangle `t` of a primitive of `Mode`.
template <int Mode, typename Corners>
void CornersOf(const Corners& corner, std::size_t t, std::uint32_t (&c)[3]) {
  if constexpr (Mode == 4) {
    c[0] = corner(t * 3), c[1] = corner(t * 3 + 1), c[2] = corner(t * 3 + 2);
  } else if constexpr (Mode == 5) {  // strip: every other triangle turns the other way
    c[0] = corner(t), c[1] = corner(t + 1 + t % 2), c[2] = corner(t + 2 - t % 2);
  } else {  // fan about the first corner
    c[0] = corner(t + 1), c[1] = corner(t + 2), c[2] = corner(0);
  }
}

// Triangles `begin`..`end` of a primitive of `Mode` into `out`, those that name a vertex it does
// not have, join a strip's or fan's parts without area, or touch a vertex off at infinity
// dropped; the count of those kept. The first dropped for damage (not for joining parts, which
// strips do on purpose) goes to `damaged`.
template <int Mode, typename Corners>
std::size_t EmitTriangles(const Corners& corner, const Emit& e, std::size_t begin, std::size_t end,
                          std::uint32_t* out, std::size_t& damaged) {
  std::size_t kept = 0;
  for (std::size_t t = begin; t < end; ++t) {
    std::uint32_t c[3];
    CornersOf<Mode>(corner, t, c);
    if (c[0] >= e.count || c[1] >= e.count || c[2] >= e.count ||
        (e.checkFinite && (!Finite3(e.positions + std::size_t{c[0]} * 3) ||
                           !Finite3(e.positions + std::size_t{c[1]} * 3) ||
                           !Finite3(e.positions + std::size_t{c[2]} * 3)))) {
      damaged = std::min(damaged, t);
      continue;
    }
    if (Mode != 4 && (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])) continue;
    if (e.mirrored) std::swap(c[1], c[2]);
    std::uint32_t* to = out + kept * 3;
    for (int k = 0; k < 3; ++k) to[k] = e.base + c[k];
    ++kept;
  }
  return kept;
}

// Why triangle `t` of `draw` was dropped for damage.
template <typename Corners>
std::string DamageOf(const Draw& draw, const Corners& corner, const Emit& e, std::size_t t) {
  std::uint32_t c[3];
  if (draw.mode == 4)
    CornersOf<4>(corner, t, c);
  else if (draw.mode == 5)
    CornersOf<5>(corner, t, c);
  else
    CornersOf<6>(corner, t, c);
  const std::string where = "mesh " + Number(draw.mesh) + ", primitive " + Number(draw.number) +
                            ": triangle " + Number(t);
  for (const std::uint32_t v : c)
    if (v >= e.count) return where + " names vertex " + Number(v) + " of " + Number(e.count);
  for (const std::uint32_t v : c)
    if (!Finite3(e.positions + std::size_t{v} * 3))
      return where + " uses vertex " + Number(v) + ", which is not a finite point";
  return where + " cannot be drawn";
}

// The primitive's triangles into `out`, over threads for a large one, each writing its slice in
// place; the slices are then closed up where triangles were dropped. The count of those kept;
// the first dropped for damage sets `problem` when that is empty.
template <typename Corners>
std::size_t EmitAll(const Draw& draw, const Corners& corner, const Emit& e, std::uint32_t* out,
                    std::string& problem) {
  const std::size_t triangles = draw.triangles;
  const std::size_t parts = ThreadsFor(triangles, Work::kGltfItems);
  std::vector<std::size_t> kept(parts), damaged(parts, SIZE_MAX);
  InParallel(triangles, parts, [&](std::size_t begin, std::size_t end, std::size_t part) {
    std::uint32_t* to = out + begin * 3;
    if (draw.mode == 4)
      kept[part] = EmitTriangles<4>(corner, e, begin, end, to, damaged[part]);
    else if (draw.mode == 5)
      kept[part] = EmitTriangles<5>(corner, e, begin, end, to, damaged[part]);
    else
      kept[part] = EmitTriangles<6>(corner, e, begin, end, to, damaged[part]);
  });
  if (const std::size_t first = *std::min_element(damaged.begin(), damaged.end());
      first != SIZE_MAX && problem.empty())
    problem = DamageOf(draw, corner, e, first);
  std::size_t total = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::uint32_t* from = out + triangles * part / parts * 3;
    if (from != out + total * 3)
      std::memmove(out + total * 3, from, kept[part] * 3 * sizeof(std::uint32_t));
    total += kept[part];
  }
  return total;
}

// The model's lists, allocated once for every primitive, and how far they are filled.
struct Target {
  ModelData& model;
  bool withUvs, withNormals;
  std::size_t vertices = 0, faces = 0;
};

// How normals turn under a transform: by its cofactors (its inverse transposed, up to a
// factor), and whether it mirrors (a negative determinant).
struct NormalTurn {
  double cof[3][3];
  double determinant;
};

NormalTurn NormalTurnOf(const Matrix4& m) {
  const double a[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};  // columns
  const auto at = [&](int r, int c) { return a[c * 3 + r]; };
  NormalTurn turn;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      turn.cof[r][c] = at((r + 1) % 3, (c + 1) % 3) * at((r + 2) % 3, (c + 2) % 3) -
                       at((r + 1) % 3, (c + 2) % 3) * at((r + 2) % 3, (c + 1) % 3);
  turn.determinant =
      at(0, 0) * turn.cof[0][0] + at(0, 1) * turn.cof[0][1] + at(0, 2) * turn.cof[0][2];
  return turn;
}

// A primitive's vertices, where they are read from and where they go (no uvs or normals where
// the list is null).
struct Vertices {
  const Matrix4& m;
  bool identity;
  const NormalTurn& turn;
  FloatSource p, uv, n;
  float *positions, *uvs, *normals;
};

// Vertices `begin`..`end` placed into the model's lists; whether all of them are finite.
bool PlaceVertices(const Vertices& v, std::size_t begin, std::size_t end) {
  bool finite = true;
  for (std::size_t i = begin; i < end; ++i) {
    float in[3];
    std::memcpy(in, v.p.bytes + i * v.p.stride, sizeof in);
    PlacePosition(v.m, v.identity, in, v.positions + i * 3);
    finite = finite && Finite3(v.positions + i * 3);
  }
  if (v.uvs) {
    // glTF's v runs down the picture, 3DS's up.
    for (std::size_t i = begin; i < end; ++i) {
      float t[2];
      std::memcpy(t, v.uv.bytes + i * v.uv.stride, sizeof t);
      v.uvs[i * 2] = std::isfinite(t[0]) ? t[0] : 0.0f;
      v.uvs[i * 2 + 1] = std::isfinite(t[1]) ? 1.0f - t[1] : 0.0f;
    }
  }
  if (v.normals) {
    for (std::size_t i = begin; i < end; ++i) {
      float in[3];
      std::memcpy(in, v.n.bytes + i * v.n.stride, sizeof in);
      PlaceNormal(v.turn.cof, v.identity, in, v.normals + i * 3);
    }
  }
  return finite;
}

// Zeros or sparse indices, gathered into a list of their own.
std::vector<std::uint32_t> IndexList(const Accessor& a) {
  std::vector<std::uint32_t> list(a.count, 0u);
  for (std::size_t i = 0; !a.bytes.empty() && i < a.count; ++i)
    list[i] = static_cast<std::uint32_t>(ComponentAt(&a.bytes[i * a.stride], a.type, false));
  const std::size_t size = ComponentSize(a.type);
  for (std::size_t j = 0; j < a.sparseCount; ++j)
    list[a.SparseIndex(j)] =
        static_cast<std::uint32_t>(ComponentAt(&a.sparseValues[j * size], a.type, false));
  return list;
}

// The primitive's triangles into `out` from its corners, whichever way it gives them; the count
// of those kept.
std::size_t EmitPrimitive(const Draw& draw, const Emit& e, std::uint32_t* out,
                          std::string& problem) {
  if (!draw.indices) return EmitAll(draw, OrderCorners{}, e, out, problem);
  const Accessor& a = *draw.indices;
  if (a.sparseCount > 0 || a.bytes.empty()) {
    const std::vector<std::uint32_t> list = IndexList(a);
    return EmitAll(draw, ListCorners{list.data()}, e, out, problem);
  }
  if (a.type == kUnsignedByte)
    return EmitAll(draw, FileCorners<std::uint8_t>{a.bytes.data(), a.stride}, e, out, problem);
  if (a.type == kUnsignedShort)
    return EmitAll(draw, FileCorners<std::uint16_t>{a.bytes.data(), a.stride}, e, out, problem);
  return EmitAll(draw, FileCorners<std::uint32_t>{a.bytes.data(), a.stride}, e, out, problem);
}

// Places one primitive by its transform into `to`, whose lists have room for it.
void Append(const Draw& draw, Target& to) {
  ModelData& model = to.model;
  const std::size_t base = to.vertices, count = draw.positions.count;
  const NormalTurn turn = NormalTurnOf(draw.world);
  float* positions = model.positions.data() + base * 3;
  float* uvs = to.withUvs && draw.uvs ? model.uvs.data() + base * 2 : nullptr;
  float* normals = to.withNormals && draw.normals ? model.normals.data() + base * 3 : nullptr;
  const Vertices v{draw.world,
                   IsIdentity(draw.world),
                   turn,
                   SourceOf(draw.positions, positions),
                   uvs ? SourceOf(*draw.uvs, uvs) : FloatSource{},
                   normals ? SourceOf(*draw.normals, normals) : FloatSource{},
                   positions,
                   uvs,
                   normals};
  const std::size_t parts = ThreadsFor(count, Work::kGltfItems);
  std::vector<char> allFinite(parts, 1);
  InParallel(count, parts, [&](std::size_t begin, std::size_t end, std::size_t part) {
    allFinite[part] = PlaceVertices(v, begin, end);
    // A primitive without texture coordinates or normals in a model with them: (0, 0), and no
    // normal (its faces are flat).
    if (to.withUvs && !uvs)
      std::fill(&model.uvs[(base + begin) * 2], model.uvs.data() + (base + end) * 2, 0.0f);
    if (to.withNormals && !normals)
      std::fill(&model.normals[(base + begin) * 3], model.normals.data() + (base + end) * 3,
                std::numeric_limits<float>::quiet_NaN());
  });
  to.vertices += count;

  const Emit e{count, positions,
               std::find(allFinite.begin(), allFinite.end(), 0) != allFinite.end(),
               turn.determinant < 0, static_cast<std::uint32_t>(base)};
  to.faces += EmitPrimitive(draw, e, model.indices.data() + to.faces * 3, model.problem);
}

// The model's lists at their full sizes, left unwritten for the primitives, which write every item
// of theirs (glTF has no smoothing groups, so there is no list of them).
void MakeLists(const ModelCounts& counts, bool normals, ModelData& model) {
  ResizeUnwritten(model.indices, counts.faces * 3);
  ResizeUnwritten(model.positions, counts.vertices * 3);
  if (normals) ResizeUnwritten(model.normals, counts.vertices * 3);
  if (counts.uvs) ResizeUnwritten(model.uvs, counts.vertices * 2);
}

}  // namespace

bool IsGlb(Bytes bytes) {
  return bytes.size() >= 20 && U32At(bytes.data()) == kGlbMagic && U32At(bytes.data() + 4) == 2;
}

bool IsGltfJson(Bytes bytes) {
  std::size_t i = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  while (i < bytes.size() &&
         (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
    ++i;
  if (i >= bytes.size() || bytes[i] != '{') return false;
  static constexpr std::string_view kAsset = "\"asset\"";
  return std::search(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(), kAsset.begin(),
                     kAsset.end()) != bytes.end();
}

ModelCounts CountGltf(Bytes bytes, std::string_view folder) {
  std::string why;
  Parts parts;
  if (!Split(bytes, parts, why)) return {};
  const auto doc = Parse(parts, folder, false, why);
  return doc ? CountsOfJson(doc->root, parts.json.size()) : ModelCounts{};
}

ModelData ReadGltf(Bytes bytes, std::string_view folder, std::uint64_t memoryBudget) {
  ModelData model;
  Parts parts;
  if (!Split(bytes, parts, model.problem)) return model;
  if (parts.json.size() * kGltfJsonBytesPerByte > memoryBudget) {
    model.problem = OverBudgetProblem(parts.json.size() * kGltfJsonBytesPerByte, memoryBudget);
    return model;
  }
  const auto doc = Parse(parts, folder, true, model.problem);
  std::vector<Draw> draws;
  if (!doc || !SceneWalk(*doc, bytes.size(), draws, model.problem).Run()) return model;
  bool normals = false;
  const ModelCounts counts = CountsOf(draws, parts.json.size(), normals);
  if (counts.faces == 0) {
    model.problem = "its default scene holds no triangles";
    return model;
  }
  if (const std::uint64_t needed = EstimatedModelBytes(counts); needed > memoryBudget) {
    model.problem = OverBudgetProblem(needed, memoryBudget);
    return model;
  }
  if (counts.vertices >= 0xFFFFFFFFu) {
    model.problem = "has more than " + Number(0xFFFFFFFEu) + " vertices";
    return model;
  }
  MakeLists(counts, normals, model);
  Target target{model, counts.uvs, normals};
  for (const Draw& draw : draws) Append(draw, target);
  if (target.faces == 0 && model.problem.empty()) model.problem = "its triangles have no area";
  model.indices.resize(target.faces * 3);
  return model;
}

}  // namespace kordava
