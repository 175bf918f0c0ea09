// The glTF document: the binary container split into its JSON and binary chunks, the JSON bounded
// and parsed, the buffers had from the chunk, base64 or files, and the accessors checked.
#include "engine/models/GltfDocument.h"

#include <algorithm>

#include "base/MappedFile.h"
#include "engine/LittleEndian.h"
#include "engine/models/BufferPath.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelGltf.h"

namespace kordava::gltf {

// Turns the bytes of a glTF model into a parsed document and into accessors whose every read has
// been bounds-checked. Split separates the JSON from the binary chunk, and Parse bounds and parses
// that JSON and, when asked, gathers the buffers. Access then checks one accessor against those
// buffers, and ReadFloats reads the result with no checks of its own, so it must be given what
// Access returned. Buffers and accessors are views into the caller's file bytes or into the
// storage held here, so both must outlive them. A failing check puts its reason in `why`.
struct Document::Held {
  // Growing the outer list moves the inner vectors, which keeps their bytes in place, so views
  // taken of earlier buffers stay valid.
  std::vector<std::vector<std::uint8_t>> decoded;  // the "data:" buffers
  std::vector<std::unique_ptr<MappedFile>> files;  // the buffers beside the file
};

// Defined here, as is the destructor, because a unique_ptr needs the complete Held to create and
// destroy it.
Document::Document() : held(std::make_unique<Held>()) {}
Document::~Document() = default;

namespace {

constexpr std::uint32_t kJsonChunk = 0x4E4F534A, kBinChunk = 0x004E4942;

// Whether the JSON nests no deeper than kMaxGltfJsonDepth (brackets in strings do not count).
bool DepthWithin(Bytes json) {
  // A flat scan of the bytes, so that the depth is known before the parser builds anything. It
  // does not judge the syntax: unbalanced brackets or an open string may pass here and are left to
  // the parser.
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
      // Exactly kMaxGltfJsonDepth open brackets still pass; the next one is refused.
      if (++depth > kMaxGltfJsonDepth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// Where the JSON text stops being JSON, for the user.
std::string JsonProblem(Bytes json) {
  // Parses a second time, now with exceptions, since the quiet parse in Parse tells that it failed
  // but not where. Only a file already refused pays for it.
  try {
    const Json parsed = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& error) {
    return "its JSON is malformed at byte " + Number(error.byte);
  } catch (const Json::exception&) {
    // A number beyond a double's range stops the parser with another of its errors.
    return "its JSON is malformed";
  }
  // The text parsed without an error, so its root is an array or a plain value.
  return "its JSON is not an object";
}

// Decodes up to the first '=' or the end, and gives nothing on any character outside the alphabet,
// blanks and line breaks included. Bits left over that do not fill a byte are dropped: "TQ=="
// gives 19 and 16, so 19 * 64 + 16 = 1232, whose top 8 of 12 bits are 77, one byte 'M'.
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
    // Old bits are never cleared. At most 12 are still wanted at a time, the rest move out of the
    // top of the unsigned value, and the cast below keeps just the low 8.
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

// The bytes a buffer's "uri" names: its base64 "data:" or a file in `folder`, kept by `doc`.
bool UriBytes(Document& doc, const std::string& text, std::string_view folder, Bytes& bytes,
              const std::string& name, std::string& why) {
  if (text.starts_with("data:")) {
    const std::size_t comma = text.find(',');
    // The search runs backwards from the comma, so ";base64" counts only in the header and not
    // within the data.
    if (comma == std::string::npos || text.rfind(";base64", comma) == std::string::npos)
      return Refuse(why, name + "'s data is not base64");
    auto decoded = Base64(std::string_view(text).substr(comma + 1));
    if (!decoded) return Refuse(why, name + "'s base64 data is malformed");
    doc.held->decoded.push_back(std::move(*decoded));
    // The view is taken of the stored vector, which lives as long as the document.
    bytes = doc.held->decoded.back();
    return true;
  }
  std::string refused;
  const auto path = BufferPathOf(text, &refused);
  if (!path) return Refuse(why, name + " (\"" + text + "\") " + refused);
  auto file = MappedFile::OpenInside(folder, *path, kMaxModelFileBytes);
  if (!file) return Refuse(why, name + "'s file \"" + *path + "\" cannot be read");
  // Moving the unique_ptr on the next line leaves the MappedFile where it is, so this view holds.
  bytes = file->Bytes();
  doc.held->files.push_back(std::move(file));
  return true;
}

// Every buffer of `doc`, the first without a uri being the binary chunk `bin`.
bool LoadBuffers(Document& doc, Bytes bin, std::string_view folder, std::string& why) {
  // A document with no "buffers" passes with none. Each round either appends one view or refuses
  // the file, so a place in doc.buffers is the glTF buffer index, as View relies on.
  const Json* list = Member(doc.root, "buffers");
  for (std::size_t i = 0; i < Size(list); ++i) {
    const Json& buffer = (*list)[i];
    const std::string name = "buffer " + Number(i);
    const auto length = Unsigned(Member(buffer, "byteLength"));
    if (!length) return Refuse(why, name + " has no byteLength");
    Bytes bytes;
    const Json* uri = Member(buffer, "uri");
    if (!uri) {
      // Only the first buffer may be the binary chunk.
      if (i != 0) return Refuse(why, name + " has no uri");
      // Empty when the file has no binary chunk; the length check below then refuses any
      // byteLength above 0.
      bytes = bin;
    } else if (!uri->is_string()) {
      return Refuse(why, name + "'s uri is not text");
    } else if (!UriBytes(doc, uri->get_ref<const std::string&>(), folder, bytes, name, why)) {
      return false;
    }
    if (bytes.size() < *length)
      return Refuse(why, name + " holds " + Number(bytes.size()) + " bytes, not the " +
                             Number(*length) + " it says");
    // A source may be longer than its byteLength, as a padded chunk is: with 10 bytes declared and
    // 12 present, the view ends at 10, and accessors cannot reach the padding.
    doc.buffers.push_back(bytes.first(static_cast<std::size_t>(*length)));
  }
  return true;
}

// 0 stands for a type that is absent, not text or not supported; Header refuses the accessor on
// it.
int ComponentsOf(const Json* type) {
  if (!type || !type->is_string()) return 0;
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "SCALAR") return 1;
  if (name == "VEC2") return 2;
  if (name == "VEC3") return 3;
  if (name == "VEC4") return 4;
  return 0;  // matrices are of no use here
}

// Reads accessors of one document, noting why the last check that failed refused the file.
class Reader {
 public:
  Reader(const Document& doc, std::size_t maxZeros, std::string& why)
      : doc_(doc), maxZeros_(maxZeros), why_(why) {}

  bool Access(std::size_t index, Accessor& a) {
    const Json* list = Member(doc_.root, "accessors");
    if (index >= Size(list)) return Fail(Name(index) + " does not exist");
    const Json& json = (*list)[index];
    // The order matters: Header sets the type, components and count that the other two calculate
    // with. The first failure stops the rest, so `why` keeps its reason.
    return Header(json, index, a) && Elements(json, index, a) && Sparse(json, index, a);
  }

 private:
  const Document& doc_;
  const std::size_t maxZeros_;
  std::string& why_;

  bool Fail(std::string text) { return Refuse(why_, std::move(text)); }
  static std::string Name(std::size_t accessor) { return "accessor " + Number(accessor); }

  // The bytes of buffer view `index` and its stride (0 when it gives none).
  bool View(std::size_t index, Bytes& bytes, std::size_t& stride) {
    const Json* views = Member(doc_.root, "bufferViews");
    const auto name = [&] { return "buffer view " + Number(index); };
    if (index >= Size(views)) return Fail(name() + " does not exist");
    const Json& view = (*views)[index];
    std::size_t buffer = 0;
    // A document parsed without its buffers has none to name, so every view is refused here.
    if (IndexMember(view, "buffer", doc_.buffers.size(), buffer) != Found::Valid)
      return Fail(name() + " names no buffer of the " + Number(doc_.buffers.size()));
    const auto offset = Unsigned(Member(view, "byteOffset")).value_or(0);
    const auto length = Unsigned(Member(view, "byteLength"));
    const Bytes data = doc_.buffers[buffer];
    if (!length) return Fail(name() + " has no byteLength");
    // Subtracting instead of adding offset and length keeps huge values from wrapping round. With
    // 100 bytes, offset 90 and length 20, 20 > 10 refuses the view; the first test keeps the
    // subtraction from going below zero.
    if (offset > data.size() || *length > data.size() - offset)
      return Fail(name() + " runs past the end of buffer " + Number(buffer));
    const Json* strideValue = Member(view, "byteStride");
    const auto given = Unsigned(strideValue);
    // Both values are looked at so that a byteStride which is present but not an unsigned number
    // is refused, not taken as absent.
    if (strideValue && (!given || *given < 4 || *given > 252))
      return Fail(name() + "'s byteStride is not from 4 to 252");
    stride = static_cast<std::size_t>(given.value_or(0));
    bytes = data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(*length));
    return true;
  }

  // Packed elements of `size` bytes at `part`'s offset in its view: `count` must fit. They are
  // `what` of accessor `accessor`.
  bool Packed(const Json& part, std::size_t count, std::size_t size, Bytes& bytes,
              std::size_t accessor, const char* what) {
    const auto name = [&] { return Name(accessor) + "'s " + what; };
    std::size_t view = 0, stride = 0;
    // SIZE_MAX leaves the range to View, which reports an index past the list by its number.
    if (IndexMember(part, "bufferView", SIZE_MAX, view) != Found::Valid)
      return Fail(name() + " have no bufferView");
    if (!View(view, bytes, stride)) return false;
    const auto offset = Unsigned(Member(part, "byteOffset")).value_or(0);
    // Dividing avoids an overflow in count * size; the callers have already checked that `size` is
    // not 0. A view of 100 bytes with offset 4 and elements of 12 has room for 96 / 12 = 8, so 9
    // are refused. The view's stride plays no part.
    if (offset > bytes.size() || count > (bytes.size() - offset) / size)
      return Fail(name() + " run past the end of buffer view " + Number(view));
    bytes = bytes.subspan(static_cast<std::size_t>(offset), count * size);
    return true;
  }

  // The component type, count, type and normalisation.
  bool Header(const Json& json, std::size_t index, Accessor& a) {
    const auto type = Unsigned(Member(json, "componentType"));
    const auto count = Unsigned(Member(json, "count"));
    a.components = ComponentsOf(Member(json, "type"));
    if (!type || ComponentSize(static_cast<int>(*type)) == 0)
      return Fail(Name(index) + " has no componentType of glTF's");
    if (!count) return Fail(Name(index) + " has no count");
    if (a.components == 0) return Fail(Name(index) + "'s type is not SCALAR, VEC2, VEC3 or VEC4");
    a.type = static_cast<int>(*type);
    a.count = static_cast<std::size_t>(*count);
    const Json* normalized = Member(json, "normalized");
    // Anything but a JSON true counts as not normalised.
    a.normalized = normalized && normalized->is_boolean() && normalized->get<bool>();
    return true;
  }

  // Where the elements lie in their view, all of them inside it; zeros without a view.
  bool Elements(const Json& json, std::size_t index, Accessor& a) {
    const std::size_t element = ComponentSize(a.type) * static_cast<std::size_t>(a.components);
    std::size_t view = 0;
    switch (IndexMember(json, "bufferView", SIZE_MAX, view)) {
      case Found::Invalid:
        return Fail(Name(index) + "'s bufferView is not a number");
      case Found::Missing:
        // Zeros, but no more of them than the file has bytes.
        if (a.count > maxZeros_)
          return Fail(Name(index) + " has " + Number(a.count) +
                      " elements, more than the file's bytes");
        // The bytes stay empty, which ReadFloats takes to mean zeros; sparse values may still
        // replace some of them.
        return true;
      case Found::Valid:
        break;
    }
    Bytes bytes;
    std::size_t stride = 0;
    if (!View(view, bytes, stride)) return false;
    // Without a stride the elements are packed: a VEC3 of floats then steps 12 bytes.
    a.stride = stride ? stride : element;
    const auto offset = Unsigned(Member(json, "byteOffset")).value_or(0);
    if (a.stride < element)
      return Fail("buffer view " + Number(view) + "'s byteStride is less than " + Name(index) +
                  "'s elements of " + Number(element) + " bytes");
    // The last element needs only its own bytes, not a full stride. With 28 bytes of room,
    // elements of 12 and a stride of 16, (28 - 12) / 16 = 1 step fits after the first, so a count
    // of 2 passes and 3 is refused.
    const std::size_t room =
        offset > bytes.size() ? 0 : bytes.size() - static_cast<std::size_t>(offset);
    if (offset > bytes.size() ||
        (a.count > 0 && (room < element || (a.count - 1) > (room - element) / a.stride)))
      return Fail(Name(index) + " runs past the end of buffer view " + Number(view));
    if (a.count > 0) a.bytes = bytes.subspan(static_cast<std::size_t>(offset));
    return true;
  }

  // The sparse indices and values, when there are any, every index naming an element.
  bool Sparse(const Json& json, std::size_t index, Accessor& a) {
    const Json* sparse = Member(json, "sparse");
    if (!sparse) return true;
    const auto n = Unsigned(Member(*sparse, "count"));
    const Json* indices = Member(*sparse, "indices");
    const Json* values = Member(*sparse, "values");
    if (!n || *n == 0 || *n > a.count || !indices || !values)
      return Fail(Name(index) + "'s sparse values are malformed");
    a.sparseCount = static_cast<std::size_t>(*n);
    const auto indexType = Unsigned(Member(*indices, "componentType"));
    if (!indexType ||
        (*indexType != kUnsignedByte && *indexType != kUnsignedShort && *indexType != kUnsignedInt))
      return Fail(Name(index) + "'s sparse indices are not unsigned integers");
    a.sparseIndexType = static_cast<int>(*indexType);
    const std::size_t element = ComponentSize(a.type) * static_cast<std::size_t>(a.components);
    if (!Packed(*indices, a.sparseCount, ComponentSize(a.sparseIndexType), a.sparseIndices, index,
                "sparse indices") ||
        !Packed(*values, a.sparseCount, element, a.sparseValues, index, "sparse values"))
      return false;
    // Every index is checked here because ReadFloats writes through them unchecked. Neither rising
    // order nor distinct indices are asked for.
    for (std::size_t j = 0; j < a.sparseCount; ++j)
      if (const std::size_t at = a.SparseIndex(j); at >= a.count)
        return Fail(Name(index) + "'s sparse index " + Number(at) + " is past its " +
                    Number(a.count) + " elements");
    return true;
  }
};

}  // namespace

// Returns false so that a check can note its reason and fail in a single return statement.
bool Refuse(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

std::string Number(std::uint64_t n) {
  return std::to_string(n);
}

// The pointer leads into the document's own tree. A value that is not an object gives nullptr as a
// missing key does, so callers can look into JSON of any shape.
const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Negative numbers, text and numbers written with a fraction or exponent, such as 12.0, give
// nothing.
std::optional<std::uint64_t> Unsigned(const Json* value) {
  if (!value || !value->is_number_unsigned()) return std::nullopt;
  return value->get<std::uint64_t>();
}

// 0 for a missing or non-array value, so loops over it do nothing and every index into it is out
// of range.
std::size_t Size(const Json* array) {
  return array && array->is_array() ? array->size() : 0;
}

bool HasMember(const Json& object, const char* key) {
  return Member(object, key) != nullptr;
}

// `limit` is exclusive, and `index` is written only for Found::Valid. Missing is told apart from
// Invalid because an accessor may leave out its bufferView but may not give a bad one.
Found IndexMember(const Json& object, const char* key, std::size_t limit, std::size_t& index) {
  const Json* value = Member(object, key);
  if (!value) return Found::Missing;
  const auto n = Unsigned(value);
  if (!n || *n >= limit) return Found::Invalid;
  index = static_cast<std::size_t>(*n);
  return Found::Valid;
}

bool Split(Bytes bytes, Parts& parts, std::string& why) {
  // A file that is not the binary container is JSON as a whole, with no binary chunk.
  parts = {bytes, {}};
  if (!IsGlb(bytes)) return true;
  // Header: magic, version, total length; then chunks of a length, a type and their data.
  // A total shorter than the header or longer than the file is cut to what there is.
  const std::size_t total = std::min<std::size_t>(U32At(bytes.data() + 8), bytes.size());
  if (total < 12) return Refuse(why, "its header gives a length of " + Number(total) + " bytes");
  Bytes rest = bytes.subspan(12, total - 12);
  parts = {};
  std::size_t chunk = 0;
  // Each round takes a chunk's 8-byte header and its data off the front. A total of 60 leaves 48
  // after the file header; a first chunk of 20 bytes takes 28 and a second of 12 takes the other
  // 20. Fewer than 8 bytes at the end are ignored.
  for (; rest.size() >= 8; ++chunk) {
    const std::size_t length = U32At(rest.data()), type = U32At(rest.data() + 4);
    if (length > rest.size() - 8) return Refuse(why, "chunk " + Number(chunk) + " is cut short");
    const Bytes data = rest.subspan(8, length);
    if (chunk == 0 && type != kJsonChunk) return Refuse(why, "its first chunk is not JSON");
    if (chunk == 0) parts.json = data;
    // The first binary chunk with data is kept; further ones and chunks of other types are passed
    // over.
    if (chunk > 0 && type == kBinChunk && parts.bin.empty()) parts.bin = data;
    rest = rest.subspan(8 + length);
  }
  if (chunk == 0) return Refuse(why, "it holds no JSON chunk");
  return true;
}

std::unique_ptr<Document> Parse(const Parts& parts, std::string_view folder, bool buffers,
                                std::string& why) {
  if (parts.json.size() > kMaxGltfJsonBytes) {
    why = "its JSON is over " + SizeText(kMaxGltfJsonBytes);
    return nullptr;
  }
  // Size and depth are bounded before the parser sees the text.
  if (!DepthWithin(parts.json)) {
    why = "its JSON nests deeper than " + Number(kMaxGltfJsonDepth) + " levels";
    return nullptr;
  }
  auto doc = std::make_unique<Document>();
  // The last argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object, so the one test below catches both that and a root of another kind.
  doc->root = Json::parse(parts.json.begin(), parts.json.end(), nullptr, false);
  if (!doc->root.is_object()) {
    why = JsonProblem(parts.json);
    return nullptr;
  }
  if (buffers && !LoadBuffers(*doc, parts.bin, folder, why)) return nullptr;
  return doc;
}

// 0 marks an unknown type. Header and Sparse refuse it before the size is used as a divisor or a
// step.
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

// Normalised signed values are clamped because their range has one more step below zero: -128 /
// 127 is about -1.008 and becomes -1. Unsigned ints and floats ignore `normalized`. The type must
// be one that ComponentSize knows, as all others are read as floats.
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

// Going through a double loses nothing, since it holds every 32-bit integer exactly.
std::size_t Accessor::SparseIndex(std::size_t j) const {
  return static_cast<std::size_t>(
      ComponentAt(&sparseIndices[j * ComponentSize(sparseIndexType)], sparseIndexType, false));
}

// `maxZeros` limits the count of an accessor without a view, which no bytes would otherwise bound.
// The result's views need `doc` to stay alive.
std::optional<Accessor> Access(const Document& doc, std::size_t index, std::size_t maxZeros,
                               std::string& why) {
  Accessor a;
  if (!Reader(doc, maxZeros, why).Access(index, a)) return std::nullopt;
  return a;
}

// `out` must have room for count * components floats. The base values are written first, then the
// sparse ones over them.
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
  // Must follow the base values, which would otherwise overwrite these. The values are packed: for
  // a VEC3 of shorts, component 2 of sparse value 1 lies at (1 * 3 + 2) * 2 = 10, and if its index
  // is 5 it goes to out[17]. Of two values for one element the later stays.
  for (std::size_t j = 0; j < a.sparseCount; ++j) {
    const std::size_t i = a.SparseIndex(j);
    for (std::size_t k = 0; k < c; ++k)
      out[i * c + k] = static_cast<float>(
          ComponentAt(&a.sparseValues[(j * c + k) * size], a.type, a.normalized));
  }
}

}  // namespace kordava::gltf
