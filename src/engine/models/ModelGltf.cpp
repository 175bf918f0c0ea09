// The glTF reader. The JSON is parsed once into a document; the default scene's nodes are walked
// into a list of primitives with their world transforms, whose counts decide the budget; then
// every primitive's accessors are read straight into the model's lists.
#include "engine/models/ModelGltf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/MappedFile.h"
#include "base/SystemMemory.h"
#include "engine/LittleEndian.h"
#include "engine/Parallel.h"
#include "engine/models/BufferPath.h"
#include "engine/models/ModelFile.h"

namespace kordava {
namespace {

using Json = nlohmann::json;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A, kBinChunk = 0x004E4942;

// Notes `text` as why the file cannot be read, for a caller to return false.
bool Refuse(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

std::string Number(std::uint64_t n) {
  return std::to_string(n);
}

// The JSON text and, in a binary file, its binary chunk.
struct Parts {
  Bytes json, bin;
};

bool Split(Bytes bytes, Parts& parts, std::string& why) {
  parts = {bytes, {}};
  if (!IsGlb(bytes)) return true;
  // Header: magic, version, total length; then chunks of a length, a type and their data.
  // A total shorter than the header or longer than the file is cut to what there is.
  const std::size_t total = std::min<std::size_t>(U32At(bytes.data() + 8), bytes.size());
  if (total < 12) return Refuse(why, "its header gives a length of " + Number(total) + " bytes");
  Bytes rest = bytes.subspan(12, total - 12);
  parts = {};
  std::size_t chunk = 0;
  for (; rest.size() >= 8; ++chunk) {
    const std::size_t length = U32At(rest.data()), type = U32At(rest.data() + 4);
    if (length > rest.size() - 8) return Refuse(why, "chunk " + Number(chunk) + " is cut short");
    const Bytes data = rest.subspan(8, length);
    if (chunk == 0 && type != kJsonChunk) return Refuse(why, "its first chunk is not JSON");
    if (chunk == 0) parts.json = data;
    if (chunk > 0 && type == kBinChunk && parts.bin.empty()) parts.bin = data;
    rest = rest.subspan(8 + length);
  }
  if (chunk == 0) return Refuse(why, "it holds no JSON chunk");
  return true;
}

// Whether the JSON nests no deeper than kMaxGltfJsonDepth (brackets in strings do not count).
bool DepthWithin(Bytes json) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const std::uint8_t c = json[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxGltfJsonDepth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// --- Reading the JSON without exceptions: a member that is missing or of the wrong kind is
// nothing.

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::uint64_t> Unsigned(const Json* value) {
  if (!value || !value->is_number_unsigned()) return std::nullopt;
  return value->get<std::uint64_t>();
}

// A member that must be an index below `limit` when it is present.
enum class Found { Missing, Valid, Invalid };
Found IndexMember(const Json& object, const char* key, std::size_t limit, std::size_t& index) {
  const Json* value = Member(object, key);
  if (!value) return Found::Missing;
  const auto n = Unsigned(value);
  if (!n || *n >= limit) return Found::Invalid;
  index = static_cast<std::size_t>(*n);
  return Found::Valid;
}

std::size_t Size(const Json* array) {
  return array && array->is_array() ? array->size() : 0;
}

bool HasMember(const Json& object, const char* key) {
  return Member(object, key) != nullptr;
}

// --- Buffers.

std::optional<std::vector<std::uint8_t>> Base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=')
      break;
    else
      return std::nullopt;
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

class Document {
 public:
  Json root;
  std::vector<Bytes> buffers;

  // Every buffer, from the binary chunk, a "data:" URI or a file; false, with `why`, when one
  // cannot be had or holds fewer bytes than it says.
  bool LoadBuffers(Bytes bin, std::string_view folder, std::string& why) {
    const Json* list = Member(root, "buffers");
    for (std::size_t i = 0; i < Size(list); ++i) {
      const Json& buffer = (*list)[i];
      const auto name = [&] { return "buffer " + Number(i); };
      const auto length = Unsigned(Member(buffer, "byteLength"));
      if (!length) return Refuse(why, name() + " has no byteLength");
      Bytes bytes;
      const Json* uri = Member(buffer, "uri");
      if (!uri) {
        // Only the first buffer may be the binary chunk.
        if (i != 0) return Refuse(why, name() + " has no uri");
        bytes = bin;
      } else if (!uri->is_string()) {
        return Refuse(why, name() + "'s uri is not text");
      } else {
        const std::string& text = uri->get_ref<const std::string&>();
        if (text.starts_with("data:")) {
          const std::size_t comma = text.find(',');
          if (comma == std::string::npos || text.rfind(";base64", comma) == std::string::npos)
            return Refuse(why, name() + "'s data is not base64");
          auto decoded = Base64(std::string_view(text).substr(comma + 1));
          if (!decoded) return Refuse(why, name() + "'s base64 data is malformed");
          decoded_.push_back(std::move(*decoded));
          bytes = decoded_.back();
        } else {
          std::string refused;
          const auto path = BufferPathOf(text, &refused);
          if (!path) return Refuse(why, name() + " (\"" + text + "\") " + refused);
          auto file = MappedFile::OpenInside(folder, *path, kMaxModelFileBytes);
          if (!file) return Refuse(why, name() + "'s file \"" + *path + "\" cannot be read");
          bytes = file->Bytes();
          files_.push_back(std::move(file));
        }
      }
      if (bytes.size() < *length)
        return Refuse(why, name() + " holds " + Number(bytes.size()) + " bytes, not the " +
                               Number(*length) + " it says");
      buffers.push_back(bytes.first(static_cast<std::size_t>(*length)));
    }
    return true;
  }

 private:
  std::vector<std::vector<std::uint8_t>> decoded_;
  std::vector<std::unique_ptr<MappedFile>> files_;
};

// --- Accessors.

enum ComponentType : int {
  kByte = 5120,
  kUnsignedByte = 5121,
  kShort = 5122,
  kUnsignedShort = 5123,
  kUnsignedInt = 5125,
  kFloat = 5126,
};

std::size_t ComponentSize(int type) {
  switch (type) {
    case kByte:
    case kUnsignedByte:
      return 1;
    case kShort:
    case kUnsignedShort:
      return 2;
    case kUnsignedInt:
    case kFloat:
      return 4;
    default:
      return 0;
  }
}

int ComponentsOf(const Json* type) {
  if (!type || !type->is_string()) return 0;
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "SCALAR") return 1;
  if (name == "VEC2") return 2;
  if (name == "VEC3") return 3;
  if (name == "VEC4") return 4;
  return 0;  // matrices are of no use here
}

// A component as a number; integers scaled to 0..1 (or -1..1) when normalised.
double ComponentAt(const std::uint8_t* p, int type, bool normalized) {
  switch (type) {
    case kByte: {
      const double v = static_cast<std::int8_t>(p[0]);
      return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case kUnsignedByte:
      return normalized ? p[0] / 255.0 : p[0];
    case kShort: {
      const double v = static_cast<std::int16_t>(U16At(p));
      return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case kUnsignedShort: {
      const double v = U16At(p);
      return normalized ? v / 65535.0 : v;
    }
    case kUnsignedInt:
      return U32At(p);
    default:
      return FloatAt(p);
  }
}

struct Accessor {
  Bytes bytes;  // from the first element; empty when the accessor has no view (all zeros)
  std::size_t stride = 0, count = 0;
  int components = 0, type = 0;
  bool normalized = false;
  // Sparse: `sparseCount` element indices (of `sparseIndexType`) and their values, packed.
  std::size_t sparseCount = 0;
  int sparseIndexType = 0;
  Bytes sparseIndices, sparseValues;
};

class Reader {
 public:
  explicit Reader(const Document& document) : doc_(document) {}

  // Why the last check that failed refused the file.
  std::string why;
  bool Fail(std::string text) { return Refuse(why, std::move(text)); }

  // The compression the file needs for its meshes or buffer views, which this reader cannot
  // undo; nothing when it needs none.
  const char* Compression() const {
    static constexpr std::pair<const char*, const char*> kCompression[] = {
        {"KHR_draco_mesh_compression", "Draco"},
        {"EXT_meshopt_compression", "meshopt"},
        {"KHR_meshopt_compression", "meshopt"}};
    for (const char* key : {"extensionsRequired", "extensionsUsed"}) {
      const Json* list = Member(doc_.root, key);
      for (std::size_t i = 0; i < Size(list); ++i)
        for (const auto& [extension, name] : kCompression)
          if ((*list)[i].is_string() && (*list)[i].get_ref<const std::string&>() == extension)
            return name;
    }
    return nullptr;
  }

  // The bytes of buffer view `index` and its stride (0 when it gives none).
  bool View(std::size_t index, Bytes& bytes, std::size_t& stride) {
    const Json* views = Member(doc_.root, "bufferViews");
    const auto name = [&] { return "buffer view " + Number(index); };
    if (index >= Size(views)) return Fail(name() + " does not exist");
    const Json& view = (*views)[index];
    std::size_t buffer = 0;
    if (IndexMember(view, "buffer", doc_.buffers.size(), buffer) != Found::Valid)
      return Fail(name() + " names no buffer of the " + Number(doc_.buffers.size()));
    const auto offset = Unsigned(Member(view, "byteOffset")).value_or(0);
    const auto length = Unsigned(Member(view, "byteLength"));
    const Bytes data = doc_.buffers[buffer];
    if (!length) return Fail(name() + " has no byteLength");
    if (offset > data.size() || *length > data.size() - offset)
      return Fail(name() + " runs past the end of buffer " + Number(buffer));
    const Json* strideValue = Member(view, "byteStride");
    const auto given = Unsigned(strideValue);
    if (strideValue && (!given || *given < 4 || *given > 252))
      return Fail(name() + "'s byteStride is not from 4 to 252");
    stride = static_cast<std::size_t>(given.value_or(0));
    bytes = data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(*length));
    return true;
  }

  // Packed elements of `size` bytes at `offset` in view `index`: `count` must fit. They are
  // `what` of accessor `accessor`.
  bool Packed(const Json& part, std::size_t count, std::size_t size, Bytes& bytes,
              std::size_t accessor, const char* what) {
    const auto name = [&] { return "accessor " + Number(accessor) + "'s " + what; };
    std::size_t view = 0, stride = 0;
    if (IndexMember(part, "bufferView", SIZE_MAX, view) != Found::Valid)
      return Fail(name() + " have no bufferView");
    if (!View(view, bytes, stride)) return false;
    const auto offset = Unsigned(Member(part, "byteOffset")).value_or(0);
    if (offset > bytes.size() || count > (bytes.size() - offset) / size)
      return Fail(name() + " run past the end of buffer view " + Number(view));
    bytes = bytes.subspan(static_cast<std::size_t>(offset), count * size);
    return true;
  }

  // Accessor `index`, every offset and length checked against its view and buffer.
  std::optional<Accessor> Access(std::size_t index) {
    Accessor a;
    if (!Access(index, a)) return std::nullopt;
    return a;
  }
  bool Access(std::size_t index, Accessor& a) {
    const Json* list = Member(doc_.root, "accessors");
    const auto name = [&] { return "accessor " + Number(index); };
    if (index >= Size(list)) return Fail(name() + " does not exist");
    const Json& json = (*list)[index];
    const auto type = Unsigned(Member(json, "componentType"));
    const auto count = Unsigned(Member(json, "count"));
    a.components = ComponentsOf(Member(json, "type"));
    if (!type || ComponentSize(static_cast<int>(*type)) == 0)
      return Fail(name() + " has no componentType of glTF's");
    if (!count) return Fail(name() + " has no count");
    if (a.components == 0) return Fail(name() + "'s type is not SCALAR, VEC2, VEC3 or VEC4");
    a.type = static_cast<int>(*type);
    a.count = static_cast<std::size_t>(*count);
    const Json* normalized = Member(json, "normalized");
    a.normalized = normalized && normalized->is_boolean() && normalized->get<bool>();
    const std::size_t element = ComponentSize(a.type) * static_cast<std::size_t>(a.components);
    std::size_t view = 0;
    switch (IndexMember(json, "bufferView", SIZE_MAX, view)) {
      case Found::Invalid:
        return Fail(name() + "'s bufferView is not a number");
      case Found::Missing:
        // Zeros, but no more of them than the file has bytes.
        if (a.count > maxZeros_)
          return Fail(name() + " has " + Number(a.count) + " elements, more than the file's bytes");
        break;
      case Found::Valid: {
        Bytes bytes;
        std::size_t stride = 0;
        if (!View(view, bytes, stride)) return false;
        a.stride = stride ? stride : element;
        const auto offset = Unsigned(Member(json, "byteOffset")).value_or(0);
        if (a.stride < element)
          return Fail("buffer view " + Number(view) + "'s byteStride is less than " + name() +
                      "'s elements of " + Number(element) + " bytes");
        const std::size_t room =
            offset > bytes.size() ? 0 : bytes.size() - static_cast<std::size_t>(offset);
        if (offset > bytes.size() ||
            (a.count > 0 && (room < element || (a.count - 1) > (room - element) / a.stride)))
          return Fail(name() + " runs past the end of buffer view " + Number(view));
        a.bytes = bytes.subspan(static_cast<std::size_t>(offset));
        if (a.count == 0) a.bytes = {};
        break;
      }
    }
    if (const Json* sparse = Member(json, "sparse")) {
      const auto n = Unsigned(Member(*sparse, "count"));
      const Json* indices = Member(*sparse, "indices");
      const Json* values = Member(*sparse, "values");
      if (!n || *n == 0 || *n > a.count || !indices || !values)
        return Fail(name() + "'s sparse values are malformed");
      a.sparseCount = static_cast<std::size_t>(*n);
      const auto indexType = Unsigned(Member(*indices, "componentType"));
      if (!indexType || (*indexType != kUnsignedByte && *indexType != kUnsignedShort &&
                         *indexType != kUnsignedInt))
        return Fail(name() + "'s sparse indices are not unsigned integers");
      a.sparseIndexType = static_cast<int>(*indexType);
      if (!Packed(*indices, a.sparseCount, ComponentSize(a.sparseIndexType), a.sparseIndices, index,
                  "sparse indices") ||
          !Packed(*values, a.sparseCount, element, a.sparseValues, index, "sparse values"))
        return false;
      for (std::size_t j = 0; j < a.sparseCount; ++j)
        if (const double at = ComponentAt(&a.sparseIndices[j * ComponentSize(a.sparseIndexType)],
                                          a.sparseIndexType, false);
            at >= static_cast<double>(a.count))
          return Fail(name() + "'s sparse index " + Number(static_cast<std::uint64_t>(at)) +
                      " is past its " + Number(a.count) + " elements");
    }
    return true;
  }

  void SetMaxZeros(std::size_t n) { maxZeros_ = n; }

 private:
  const Document& doc_;
  std::size_t maxZeros_ = 0;
};

// Every element of `a` (which has `components` components) into `out` as floats.
void ReadFloats(const Accessor& a, float* out) {
  const std::size_t c = static_cast<std::size_t>(a.components);
  const std::size_t size = ComponentSize(a.type);
  if (a.bytes.empty()) {
    std::fill(out, out + a.count * c, 0.0f);
  } else if (a.type == kFloat) {
    for (std::size_t i = 0; i < a.count; ++i)
      for (std::size_t k = 0; k < c; ++k) out[i * c + k] = FloatAt(&a.bytes[i * a.stride + k * 4]);
  } else {
    for (std::size_t i = 0; i < a.count; ++i)
      for (std::size_t k = 0; k < c; ++k)
        out[i * c + k] = static_cast<float>(
            ComponentAt(&a.bytes[i * a.stride + k * size], a.type, a.normalized));
  }
  for (std::size_t j = 0; j < a.sparseCount; ++j) {
    const auto i = static_cast<std::size_t>(ComponentAt(
        &a.sparseIndices[j * ComponentSize(a.sparseIndexType)], a.sparseIndexType, false));
    for (std::size_t k = 0; k < c; ++k)
      out[i * c + k] = static_cast<float>(
          ComponentAt(&a.sparseValues[(j * c + k) * size], a.type, a.normalized));
  }
}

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
  const Json* primitive;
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

// The primitives of every mesh of the default scene's nodes; false, with `why`, when the file is
// unreadable: a malformed node, mesh or accessor, a node reached twice, compression.
bool Draws(const Document& doc, std::size_t fileBytes, std::vector<Draw>& draws, std::string& why) {
  Reader reader(doc);
  reader.SetMaxZeros(fileBytes);
  const auto fail = [&](std::string text) { return Refuse(why, std::move(text)); };
  const Json* asset = Member(doc.root, "asset");
  const Json* version = asset ? Member(*asset, "version") : nullptr;
  if (!version || !version->is_string()) return fail("its asset has no version");
  if (!version->get_ref<const std::string&>().starts_with("2"))
    return fail("glTF " + version->get_ref<const std::string&>() + " is not supported, only 2");
  if (const char* compression = reader.Compression())
    return fail(std::string(compression) + " compression is not supported");
  const Json* nodes = Member(doc.root, "nodes");
  const Json* meshes = Member(doc.root, "meshes");
  const std::size_t nodeCount = Size(nodes), meshCount = Size(meshes);
  // An index member that names nothing: "node 0's mesh 3 does not exist".
  const auto missing = [&](const std::string& whose, const char* what, const Json* given) {
    const auto n = Unsigned(given);
    return fail(whose + "'s " + what +
                (n ? " " + Number(*n) + " does not exist" : " is not a number"));
  };

  // The roots: the default scene's nodes (the first scene when none is named), or, in a file
  // without scenes, every node that is no other's child.
  std::vector<std::size_t> roots;
  const Json* scenes = Member(doc.root, "scenes");
  if (Size(scenes) > 0) {
    std::size_t scene = 0;
    if (IndexMember(doc.root, "scene", Size(scenes), scene) == Found::Invalid)
      return missing("the file", "scene", Member(doc.root, "scene"));
    const Json* list = Member((*scenes)[scene], "nodes");
    for (std::size_t i = 0; i < Size(list); ++i) {
      const auto n = Unsigned(&(*list)[i]);
      if (!n || *n >= nodeCount) return missing("scene " + Number(scene), "node", &(*list)[i]);
      roots.push_back(static_cast<std::size_t>(*n));
    }
  } else {
    std::vector<bool> child(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
      const Json* children = Member((*nodes)[i], "children");
      for (std::size_t k = 0; k < Size(children); ++k)
        if (const auto n = Unsigned(&(*children)[k]); n && *n < nodeCount) child[*n] = true;
    }
    for (std::size_t i = 0; i < nodeCount; ++i)
      if (!child[i]) roots.push_back(i);
  }

  std::vector<bool> reached(nodeCount);
  struct Visit {
    std::size_t node;
    Matrix4 parent;
  };
  std::vector<Visit> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, kIdentity4});
  while (!stack.empty()) {
    const Visit visit = stack.back();
    stack.pop_back();
    const auto name = [&] { return "node " + Number(visit.node); };
    if (reached[visit.node]) return fail(name() + " is reached twice in the scene");
    reached[visit.node] = true;
    const Json& node = (*nodes)[visit.node];
    Matrix4 local;
    if (const char* malformed = ""; !LocalTransform(node, local, malformed))
      return fail(name() + "'s " + malformed + " is malformed");
    const Matrix4 world = Multiply(visit.parent, local);
    const Json* children = Member(node, "children");
    for (std::size_t k = Size(children); k-- > 0;) {
      const auto n = Unsigned(&(*children)[k]);
      if (!n || *n >= nodeCount) return missing(name(), "child", &(*children)[k]);
      stack.push_back({static_cast<std::size_t>(*n), world});
    }
    std::size_t mesh = 0;
    const Found found = IndexMember(node, "mesh", meshCount, mesh);
    if (found == Found::Invalid) return missing(name(), "mesh", Member(node, "mesh"));
    if (found == Found::Missing) continue;
    const Json* primitives = Member((*meshes)[mesh], "primitives");
    for (std::size_t p = 0; p < Size(primitives); ++p) {
      const Json& primitive = (*primitives)[p];
      const auto where = [&] { return "mesh " + Number(mesh) + ", primitive " + Number(p); };
      const Json* extensions = Member(primitive, "extensions");
      if (extensions && HasMember(*extensions, "KHR_draco_mesh_compression"))
        return fail(where() + ": Draco compression is not supported");
      const auto mode = Unsigned(Member(primitive, "mode")).value_or(4);
      if (mode < 4 || mode > 6) continue;  // points and lines have no faces
      const Json* attributes = Member(primitive, "attributes");
      if (!attributes) return fail(where() + " has no attributes");
      std::size_t index = 0;
      if (IndexMember(*attributes, "POSITION", SIZE_MAX, index) != Found::Valid) continue;
      Draw draw{&primitive, world, static_cast<int>(mode), {}, {}, {}, {}, 0, mesh, p};
      if (!reader.Access(index, draw.positions)) return fail(reader.why);
      if (draw.positions.components != 3)
        return fail(where() + ": POSITION accessor " + Number(index) + " is not VEC3");
      // An attribute of another kind or length than the positions is unreadable.
      const auto attribute = [&](const char* key, int components, std::optional<Accessor>& to) {
        std::size_t at = 0;
        const Found given = IndexMember(*attributes, key, SIZE_MAX, at);
        if (given == Found::Missing) return true;
        const auto what = [&] { return where() + ": " + key; };
        if (given == Found::Invalid) return fail(what() + " is not an accessor number");
        if (!(to = reader.Access(at))) return fail(reader.why);
        if (to->components != components)
          return fail(what() + " accessor " + Number(at) + " is not VEC" + Number(components));
        if (to->count != draw.positions.count)
          return fail(what() + " accessor " + Number(at) + " has " + Number(to->count) +
                      " elements, POSITION " + Number(draw.positions.count));
        return true;
      };
      if (!attribute("NORMAL", 3, draw.normals) || !attribute("TEXCOORD_0", 2, draw.uvs))
        return false;
      std::size_t n = draw.positions.count;
      switch (IndexMember(primitive, "indices", SIZE_MAX, index)) {
        case Found::Invalid:
          return fail(where() + ": indices is not an accessor number");
        case Found::Missing:
          break;
        case Found::Valid:
          if (!(draw.indices = reader.Access(index))) return fail(reader.why);
          if (draw.indices->components != 1 ||
              (draw.indices->type != kUnsignedByte && draw.indices->type != kUnsignedShort &&
               draw.indices->type != kUnsignedInt))
            return fail(where() + ": indices accessor " + Number(index) +
                        " is not of unsigned integers");
          n = draw.indices->count;
          break;
      }
      draw.triangles = TrianglesOf(draw.mode, n);
      if (draw.triangles) draws.push_back(std::move(draw));
    }
  }
  return true;
}

struct Loaded {
  Document doc;
  std::vector<Draw> draws;
  ModelCounts counts;
};

// Where the JSON text stops being JSON, for the user.
std::string JsonProblem(Bytes json) {
  try {
    const Json parsed = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& error) {
    return "its JSON is malformed at byte " + Number(error.byte);
  } catch (const Json::exception&) {
    // A number beyond a double's range stops the parser with another of its errors.
    return "its JSON is malformed";
  }
  return "its JSON is not an object";
}

// Parses the JSON within its bounds. With `buffers`, loads them and walks the scene into its
// draws; without, only counts what the meshes' accessors say. Nothing, with `why`, when the file
// cannot be read.
std::unique_ptr<Loaded> Load(Bytes bytes, std::string_view folder, bool buffers, std::string& why) {
  Parts parts;
  if (!Split(bytes, parts, why)) return nullptr;
  if (parts.json.size() > kMaxGltfJsonBytes) {
    why = "its JSON is over " + SizeText(kMaxGltfJsonBytes);
    return nullptr;
  }
  if (!DepthWithin(parts.json)) {
    why = "its JSON nests deeper than " + Number(kMaxGltfJsonDepth) + " levels";
    return nullptr;
  }
  auto loaded = std::make_unique<Loaded>();
  loaded->doc.root = Json::parse(parts.json.begin(), parts.json.end(), nullptr, false);
  if (!loaded->doc.root.is_object()) {
    why = JsonProblem(parts.json);
    return nullptr;
  }
  if (buffers && !loaded->doc.LoadBuffers(parts.bin, folder, why)) return nullptr;
  if (!buffers) {
    // Counting reads no buffer: the accessors' counts are taken from the JSON alone.
    std::size_t vertices = 0, faces = 0;
    bool uvs = false, normals = false;
    const Json* accessors = Member(loaded->doc.root, "accessors");
    const Json* meshes = Member(loaded->doc.root, "meshes");
    const auto countOf = [&](const Json* index) -> std::size_t {
      const auto n = Unsigned(index);
      if (!n || *n >= Size(accessors)) return 0;
      return static_cast<std::size_t>(Unsigned(Member((*accessors)[*n], "count")).value_or(0));
    };
    const Json* nodes = Member(loaded->doc.root, "nodes");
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
    loaded->counts = {vertices, faces, uvs, 0};
    loaded->counts.readerBytes =
        parts.json.size() * kGltfJsonBytesPerByte + (normals ? std::uint64_t{vertices} * 12 : 0);
    return loaded;
  }
  if (!Draws(loaded->doc, bytes.size(), loaded->draws, why)) return nullptr;
  ModelCounts& counts = loaded->counts;
  bool normals = false;
  for (const Draw& draw : loaded->draws) {
    counts.vertices += draw.positions.count;
    counts.faces += draw.triangles;
    counts.uvs = counts.uvs || draw.uvs.has_value();
    normals = normals || draw.normals.has_value();
  }
  counts.readerBytes = parts.json.size() * kGltfJsonBytesPerByte +
                       (normals ? std::uint64_t{counts.vertices} * 12 : 0);
  return loaded;
}

// --- Placing the primitives into the model's lists.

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

// Places one primitive by its transform into `to`, whose lists have room for it.
void Append(const Draw& draw, Target& to) {
  ModelData& model = to.model;
  const std::size_t base = to.vertices, count = draw.positions.count;
  const Matrix4& m = draw.world;
  const bool identity = IsIdentity(m);

  // Normals turn with the cofactors of the transform (its inverse transposed, up to a factor).
  const double a[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};  // columns
  const auto at = [&](int r, int c) { return a[c * 3 + r]; };
  double cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cof[r][c] = at((r + 1) % 3, (c + 1) % 3) * at((r + 2) % 3, (c + 2) % 3) -
                  at((r + 1) % 3, (c + 2) % 3) * at((r + 2) % 3, (c + 1) % 3);
  const double determinant = at(0, 0) * cof[0][0] + at(0, 1) * cof[0][1] + at(0, 2) * cof[0][2];

  float* positions = model.positions.data() + base * 3;
  const FloatSource p = SourceOf(draw.positions, positions);
  float* uvs = to.withUvs && draw.uvs ? model.uvs.data() + base * 2 : nullptr;
  const FloatSource uv = uvs ? SourceOf(*draw.uvs, uvs) : FloatSource{};
  float* normals = to.withNormals && draw.normals ? model.normals.data() + base * 3 : nullptr;
  const FloatSource n = normals ? SourceOf(*draw.normals, normals) : FloatSource{};

  // One pass over the vertices, noting whether any is off at infinity.
  const std::size_t parts = ThreadsFor(count, Work::kGltfItems);
  std::vector<char> allFinite(parts, 1);
  InParallel(count, parts, [&](std::size_t begin, std::size_t end, std::size_t part) {
    bool finite = true;
    for (std::size_t i = begin; i < end; ++i) {
      float v[3];
      std::memcpy(v, p.bytes + i * p.stride, sizeof v);
      PlacePosition(m, identity, v, positions + i * 3);
      finite = finite && Finite3(positions + i * 3);
    }
    allFinite[part] = finite;
    if (uvs) {
      // glTF's v runs down the picture, 3DS's up.
      for (std::size_t i = begin; i < end; ++i) {
        float t[2];
        std::memcpy(t, uv.bytes + i * uv.stride, sizeof t);
        uvs[i * 2] = std::isfinite(t[0]) ? t[0] : 0.0f;
        uvs[i * 2 + 1] = std::isfinite(t[1]) ? 1.0f - t[1] : 0.0f;
      }
    }
    if (normals) {
      for (std::size_t i = begin; i < end; ++i) {
        float v[3];
        std::memcpy(v, n.bytes + i * n.stride, sizeof v);
        PlaceNormal(cof, identity, v, normals + i * 3);
      }
    }
  });
  to.vertices += count;

  const Emit e{count, positions,
               std::find(allFinite.begin(), allFinite.end(), 0) != allFinite.end(), determinant < 0,
               static_cast<std::uint32_t>(base)};
  std::uint32_t* out = model.indices.data() + to.faces * 3;
  std::size_t kept = 0;
  if (!draw.indices) {
    kept = EmitAll(draw, OrderCorners{}, e, out, model.problem);
  } else if (const Accessor& ia = *draw.indices; ia.sparseCount == 0 && !ia.bytes.empty()) {
    if (ia.type == kUnsignedByte)
      kept = EmitAll(draw, FileCorners<std::uint8_t>{ia.bytes.data(), ia.stride}, e, out,
                     model.problem);
    else if (ia.type == kUnsignedShort)
      kept = EmitAll(draw, FileCorners<std::uint16_t>{ia.bytes.data(), ia.stride}, e, out,
                     model.problem);
    else
      kept = EmitAll(draw, FileCorners<std::uint32_t>{ia.bytes.data(), ia.stride}, e, out,
                     model.problem);
  } else {
    // Zeros or sparse indices: gathered into a list of their own first.
    std::vector<std::uint32_t> list(ia.count, 0u);
    const std::size_t size = ComponentSize(ia.type);
    for (std::size_t i = 0; !ia.bytes.empty() && i < ia.count; ++i)
      list[i] = static_cast<std::uint32_t>(ComponentAt(&ia.bytes[i * ia.stride], ia.type, false));
    for (std::size_t j = 0; j < ia.sparseCount; ++j)
      list[static_cast<std::size_t>(ComponentAt(
          &ia.sparseIndices[j * ComponentSize(ia.sparseIndexType)], ia.sparseIndexType, false))] =
          static_cast<std::uint32_t>(ComponentAt(&ia.sparseValues[j * size], ia.type, false));
    kept = EmitAll(draw, ListCorners{list.data()}, e, out, model.problem);
  }
  to.faces += kept;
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
  const auto loaded = Load(bytes, folder, false, why);
  return loaded ? loaded->counts : ModelCounts{};
}

ModelData ReadGltf(Bytes bytes, std::string_view folder, std::uint64_t memoryBudget) {
  ModelData model;
  Parts parts;
  if (Split(bytes, parts, model.problem) &&
      parts.json.size() * kGltfJsonBytesPerByte > memoryBudget) {
    model.problem = OverBudgetProblem(parts.json.size() * kGltfJsonBytesPerByte, memoryBudget);
    return model;
  }
  const auto loaded = Load(bytes, folder, true, model.problem);
  if (!loaded) return model;
  if (loaded->counts.faces == 0) {
    model.problem = "its default scene holds no triangles";
    return model;
  }
  if (const std::uint64_t needed = EstimatedModelBytes(loaded->counts); needed > memoryBudget) {
    model.problem = OverBudgetProblem(needed, memoryBudget);
    return model;
  }
  if (loaded->counts.vertices >= 0xFFFFFFFFu) {
    model.problem = "has more than " + Number(0xFFFFFFFEu) + " vertices";
    return model;
  }
  bool normals = false;
  for (const Draw& draw : loaded->draws) normals = normals || draw.normals.has_value();
  const ModelCounts& counts = loaded->counts;
  ResizeInLargePages(model.positions, counts.vertices * 3);
  if (counts.uvs) ResizeInLargePages(model.uvs, counts.vertices * 2);
  if (normals)
    ResizeInLargePages(model.normals, counts.vertices * 3, std::numeric_limits<float>::quiet_NaN());
  ResizeInLargePages(model.indices, counts.faces * 3);
  Target target{model, counts.uvs, normals};
  for (const Draw& draw : loaded->draws) Append(draw, target);
  if (target.faces == 0 && model.problem.empty()) model.problem = "its triangles have no area";
  model.indices.resize(target.faces * 3);
  ResizeInLargePages(model.smoothing, target.faces);
  return model;
}

}  // namespace kordava
