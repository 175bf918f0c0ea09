// A glTF file as a document: its JSON parsed within bounds, its buffers' bytes, and its accessors
// checked against the views and buffers they point into. ModelGltf walks a document's scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordava::gltf {

using Json = nlohmann::json;
using Bytes = std::span<const std::uint8_t>;

// Notes `text` as why the file cannot be read, for a caller to return false.
bool Refuse(std::string& why, std::string text);
std::string Number(std::uint64_t n);

// Reading the JSON without exceptions: a member that is missing or of the wrong kind is nothing.
const Json* Member(const Json& object, const char* key);
std::optional<std::uint64_t> Unsigned(const Json* value);
std::size_t Size(const Json* array);  // 0 for anything but an array
bool HasMember(const Json& object, const char* key);
// A member that must be an index below `limit` when it is present.
enum class Found { Missing, Valid, Invalid };
Found IndexMember(const Json& object, const char* key, std::size_t limit, std::size_t& index);

// The JSON text and, in a binary file, its binary chunk. A file that is not a glb is all JSON.
struct Parts {
  Bytes json, bin;
};
bool Split(Bytes bytes, Parts& parts, std::string& why);

// The parsed JSON and the bytes of every buffer, which stay valid as long as the document.
struct Document {
  Json root;
  std::vector<Bytes> buffers;
  struct Held;  // what holds the bytes of buffers from "data:" URIs and files
  std::unique_ptr<Held> held;
  Document();
  ~Document();
};

// The document of `parts`, its JSON bounded in size and depth; with `buffers` also every buffer,
// from the binary chunk, a "data:" URI or a file in `folder`. Nothing, with `why`, when the JSON
// is malformed or a buffer cannot be had or holds fewer bytes than it says.
std::unique_ptr<Document> Parse(const Parts& parts, std::string_view folder, bool buffers,
                                std::string& why);

enum ComponentType : int {
  kByte = 5120,
  kUnsignedByte = 5121,
  kShort = 5122,
  kUnsignedShort = 5123,
  kUnsignedInt = 5125,
  kFloat = 5126,
};
std::size_t ComponentSize(int type);  // 0 for a type glTF does not have
// A component as a number; integers scaled to 0..1 (or -1..1) when normalised.
double ComponentAt(const std::uint8_t* p, int type, bool normalized);

// An accessor's elements where they lie in their buffer.
struct Accessor {
  Bytes bytes;  // from the first element; empty when the accessor has no view (all zeros)
  std::size_t stride = 0, count = 0;
  int components = 0, type = 0;
  bool normalized = false;
  // Sparse: `sparseCount` element indices (of `sparseIndexType`) and their values, packed.
  std::size_t sparseCount = 0;
  int sparseIndexType = 0;
  Bytes sparseIndices, sparseValues;

  // Element `j`'s index among the sparse ones.
  std::size_t SparseIndex(std::size_t j) const;
};

// Accessor `index` of `doc`, every offset, length and stride checked against its view and buffer,
// and no more zeros (elements without a view) than `maxZeros`. Nothing, with `why`, when it is
// malformed.
std::optional<Accessor> Access(const Document& doc, std::size_t index, std::size_t maxZeros,
                               std::string& why);

// Every element of `a` (which has `a.components` components) into `out` as floats.
void ReadFloats(const Accessor& a, float* out);

}  // namespace kordava::gltf
