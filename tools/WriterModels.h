// Tiny writers of OBJ, STL and glTF files, for test files and the fuzzers' seeds: a triangle
// list in, the file's bytes out. Damage is made by editing the result.
#pragma once

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Writer3ds.h"

namespace kordava::tools {

inline Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// An OBJ text: "v" lines, "vt" lines when `uvs` is given, and one "f" line a polygon, each
// corner as v or v/vt (1-based).
inline std::string ObjText(const std::vector<float>& xyz,
                           const std::vector<std::vector<std::uint32_t>>& polygons,
                           const std::vector<float>& uvs = {}) {
  std::string s = "# written by the test writer\n";
  // Appended piece by piece: GCC 12 warns falsely of overlaps in chains of string "+".
  const auto numbers = [&s](const char* keyword, const float* values, int count) {
    s += keyword;
    for (int k = 0; k < count; ++k) {
      s += ' ';
      s += std::to_string(values[k]);
    }
    s += '\n';
  };
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) numbers("v", &xyz[i], 3);
  for (std::size_t i = 0; i + 1 < uvs.size(); i += 2) numbers("vt", &uvs[i], 2);
  for (const auto& polygon : polygons) {
    s += 'f';
    for (std::uint32_t v : polygon) {
      s += ' ';
      s += std::to_string(v + 1);
      if (!uvs.empty()) {
        s += '/';
        s += std::to_string(v + 1);
      }
    }
    s += '\n';
  }
  return s;
}

// Triangles as nine coordinates each.
using Triangles = std::vector<float>;

inline Bytes BinaryStl(const Triangles& t, const std::string& header = "binary STL") {
  Bytes b(80, ' ');
  std::memcpy(b.data(), header.data(), std::min<std::size_t>(header.size(), 80));
  Put32(b, static_cast<std::uint32_t>(t.size() / 9));
  for (std::size_t f = 0; f + 8 < t.size(); f += 9) {
    for (int k = 0; k < 3; ++k) PutFloat(b, 0);  // the facet normal, which readers recompute
    for (int k = 0; k < 9; ++k) PutFloat(b, t[f + k]);
    Put16(b, 0);
  }
  return b;
}

inline std::string AsciiStl(const Triangles& t, const std::string& name = "test") {
  std::string s = "solid ";
  s += name;
  s += '\n';
  for (std::size_t f = 0; f + 8 < t.size(); f += 9) {
    s += "  facet normal 0 0 0\n    outer loop\n";
    for (int k = 0; k < 9; ++k) {
      s += k % 3 == 0 ? "      vertex " : " ";
      s += std::to_string(t[f + k]);
      if (k % 3 == 2) s += '\n';
    }
    s += "    endloop\n  endfacet\n";
  }
  s += "endsolid ";
  s += name;
  s += '\n';
  return s;
}

// A glTF document with one mesh of one primitive (float positions, optional texture
// coordinates and normals, 16-bit indices, or 32-bit ones where those do not reach) on one node,
// and its binary buffer.
struct GltfParts {
  nlohmann::json json;
  Bytes bin;
};

inline GltfParts GltfMesh(const std::vector<float>& xyz, const std::vector<std::uint32_t>& indices,
                          const std::vector<float>& uvs = {},
                          const std::vector<float>& normals = {}) {
  GltfParts g;
  auto& j = g.json;
  j["asset"] = {{"version", "2.0"}};
  j["scene"] = 0;
  j["scenes"] = nlohmann::json::array({{{"nodes", {0}}}});
  j["nodes"] = nlohmann::json::array({{{"mesh", 0}}});
  nlohmann::json attributes;
  const auto view = [&](const void* data, std::size_t bytes) {
    while (g.bin.size() % 4) g.bin.push_back(0);
    const std::size_t offset = g.bin.size();
    const auto* p = static_cast<const std::uint8_t*>(data);
    g.bin.insert(g.bin.end(), p, p + bytes);
    j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    return j["bufferViews"].size() - 1;
  };
  const auto accessor = [&](const std::vector<float>& values, int components, const char* type) {
    const std::size_t v = view(values.data(), values.size() * 4);
    j["accessors"].push_back({{"bufferView", v},
                              {"componentType", 5126},
                              {"count", values.size() / components},
                              {"type", type}});
    return j["accessors"].size() - 1;
  };
  attributes["POSITION"] = accessor(xyz, 3, "VEC3");
  if (!uvs.empty()) attributes["TEXCOORD_0"] = accessor(uvs, 2, "VEC2");
  if (!normals.empty()) attributes["NORMAL"] = accessor(normals, 3, "VEC3");
  const bool wide = xyz.size() / 3 > 65536;
  std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
  const std::size_t iv =
      wide ? view(indices.data(), indices.size() * 4) : view(narrow.data(), narrow.size() * 2);
  j["accessors"].push_back({{"bufferView", iv},
                            {"componentType", wide ? 5125 : 5123},
                            {"count", indices.size()},
                            {"type", "SCALAR"}});
  j["meshes"] = nlohmann::json::array(
      {{{"primitives", {{{"attributes", attributes}, {"indices", j["accessors"].size() - 1}}}}}});
  while (g.bin.size() % 4) g.bin.push_back(0);
  j["buffers"] = nlohmann::json::array({{{"byteLength", g.bin.size()}}});
  return g;
}

// A binary glTF: header, JSON chunk, binary chunk.
inline Bytes Glb(const GltfParts& g) {
  std::string json = g.json.dump();
  while (json.size() % 4) json += ' ';
  Bytes b;
  Put32(b, 0x46546C67);
  Put32(b, 2);
  Put32(b, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + g.bin.size()));
  Put32(b, static_cast<std::uint32_t>(json.size()));
  Put32(b, 0x4E4F534A);
  b.insert(b.end(), json.begin(), json.end());
  Put32(b, static_cast<std::uint32_t>(g.bin.size()));
  Put32(b, 0x004E4942);
  Append(b, g.bin);
  return b;
}

inline std::string Base64(const Bytes& data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) n |= data[i + 2];
    s += kDigits[n >> 18 & 63];
    s += kDigits[n >> 12 & 63];
    s += i + 1 < data.size() ? kDigits[n >> 6 & 63] : '=';
    s += i + 2 < data.size() ? kDigits[n & 63] : '=';
  }
  return s;
}

// A JSON glTF with its buffer embedded as a "data:" URI, or, given `bufferFile`, naming that file
// (which the caller writes with g.bin).
inline std::string GltfJson(GltfParts g, const std::string& bufferFile = {}) {
  g.json["buffers"][0]["uri"] =
      bufferFile.empty() ? "data:application/octet-stream;base64," + Base64(g.bin) : bufferFile;
  return g.json.dump(1);
}

}  // namespace kordava::tools
