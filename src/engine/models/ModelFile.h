// A model file of any format the saver reads, recognised by its content (never by its name):
//   3DS      by its main chunk;
//   STL      binary by its face count matching the file's size, ASCII by "solid" ... "facet";
//   glTF 2.0 binary (.glb) by its "glTF" magic, JSON (.gltf) by its "asset" object;
//   OBJ      by its lines.
// Whatever the format, the model comes out right-handed and Z up, the way 3DS files and the
// engine's SetOrientation(-90, 0, 0) have it: 3DS and STL (3D printers build along Z) as the
// file has them, glTF (Y up by definition) and OBJ (Y up from nearly every program that writes
// it) turned so that their up becomes Z and their front (+Z) faces -Y, as a 3DS model's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/models/ModelData.h"

namespace kordava {

enum class ModelFormat { Unknown, ThreeDs, Obj, Stl, Gltf };

ModelFormat DetectModelFormat(std::span<const std::uint8_t> bytes);

// Model files are mapped whole; larger ones are refused.
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{1} << 30;

// Why a model file gave nothing.
enum class ModelError { None, NoFile, FileTooLarge, TooMuchMemory };

// The memory a model may take: a quarter of the machine's.
std::uint64_t ModelMemoryBudget();

// What reading a model of these counts takes at most, with the mesh's arrays built.
std::uint64_t EstimatedModelBytes(const ModelCounts& counts);

// Reads a model of any format from its bytes, Z up. `folder` (UTF-8, may be empty) is where a
// glTF file's buffers beside it are looked for. A model beyond `memoryBudget` is refused before
// anything is allocated; bytes of no known format give an empty model. Its `problem` says why.
ModelData ReadModel(std::span<const std::uint8_t> bytes, std::string_view folder = {},
                    std::uint64_t memoryBudget = UINT64_MAX);

// Reads the file at the UTF-8 `path` within ModelMemoryBudget. A path that names no file, a file
// that cannot be read and a model too large give an empty model, with its `problem`.
ModelData ReadModelFile(std::string_view path);

// What ReadModelFile would say of the file, from its size and its lists' counts, without reading
// the model.
ModelError CheckModelFile(std::string_view path);

// The limit that `error` went over, in Czech for the user's messages; empty for the others.
std::string ModelTooLargeText(ModelError error);

// A size for the user: "512 bytes", "12 KiB", "3.5 MiB", "1 GiB".
std::string SizeText(std::uint64_t bytes);
// The problem of a model that would need `needed` bytes of memory, more than `budget`.
std::string OverBudgetProblem(std::uint64_t needed, std::uint64_t budget);

}  // namespace kordava
