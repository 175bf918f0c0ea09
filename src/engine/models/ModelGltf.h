// The glTF 2.0 reader, binary (.glb) and JSON (.gltf, its buffers embedded as base64 "data:"
// URIs or in files beside it): the meshes of every node of the default scene, each placed by its
// node's transform; triangles, strips and fans; POSITION, NORMAL and TEXCOORD_0 of any component
// type, indices of every index type, sparse accessors. The JSON is bounded in size and depth
// before it is parsed, the node graph is walked with a stack of our own and a node reached twice
// (a cycle among them) refuses the file, and every offset, length, stride, count and index is
// checked against what it points into. Compressed meshes (Draco, meshopt) and anything that
// cannot be read give an empty model; a triangle whose index names no vertex is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/models/ModelData.h"

namespace kordava {

// How deep the JSON may nest (a glTF file needs about eight levels) and how long it may be.
inline constexpr int kMaxGltfJsonDepth = 64;
inline constexpr std::size_t kMaxGltfJsonBytes = std::size_t{256} << 20;
// What the parsed JSON may take for each of its bytes, in the memory estimate.
inline constexpr std::uint64_t kGltfJsonBytesPerByte = 16;

// The "glTF" magic of a binary file, version 2.
bool IsGlb(std::span<const std::uint8_t> bytes);
// A JSON object with an "asset" member (the version is checked when it is read).
bool IsGltfJson(std::span<const std::uint8_t> bytes);

// `folder` (UTF-8, ending in a separator, or empty) is where the buffers' files are looked for.
ModelCounts CountGltf(std::span<const std::uint8_t> bytes, std::string_view folder);

// The model in the file's coordinates (Y up, right-handed, its front towards +Z), with texture
// coordinates turned to 3DS's (v up). A model beyond `memoryBudget` (EstimatedModelBytes) is
// refused before its lists are allocated: an empty model. Its `problem` says why the file gives
// nothing, or names the first triangle left out.
ModelData ReadGltf(std::span<const std::uint8_t> bytes, std::string_view folder,
                   std::uint64_t memoryBudget = UINT64_MAX);

}  // namespace kordava
