// Model files: the format by content, the reader for it, and the memory budget.
#include "engine/models/ModelFile.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "base/MappedFile.h"
#include "base/SystemMemory.h"
#include "engine/MeshGeometry.h"
#include "engine/Parallel.h"
#include "engine/models/Model3ds.h"
#include "engine/models/ModelGltf.h"
#include "engine/models/ModelObj.h"
#include "engine/models/ModelStl.h"

namespace kordava {
namespace {

// Y up to Z up, keeping the coordinates right-handed: (x, y, z) becomes (x, -z, y).
void YUpToZUp(FillList<float>& xyz) {
  const std::size_t n = xyz.size() / 3;
  InParallel(n, ThreadsFor(n, Work::kVertices),
             [&](std::size_t begin, std::size_t end, std::size_t) {
               for (std::size_t i = begin * 3; i < end * 3; i += 3) {
                 const float y = xyz[i + 1], z = xyz[i + 2];
                 xyz[i + 1] = -z;
                 xyz[i + 2] = y;
               }
             });
}

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::unique_ptr<MappedFile> OpenModel(std::string_view path, ModelError& error) {
  bool tooLarge = false;
  auto file = MappedFile::Open(path, kMaxModelFileBytes, &tooLarge);
  error = file ? ModelError::None : tooLarge ? ModelError::FileTooLarge : ModelError::NoFile;
  return file;
}

// Lets go of a read file. Unmapping a large one tears down the tables of all its pages, some
// milliseconds that the load need not wait for: that is done on a thread of its own.
void LetGo(std::unique_ptr<MappedFile> file) {
  constexpr std::size_t kAside = 16 << 20;
  if (file->Bytes().size() < kAside) return;
  try {
    std::thread([file = std::move(file)] {}).detach();
  } catch (const std::system_error&) {
    // No thread: it is unmapped here.
  }
}

}  // namespace

ModelFormat DetectModelFormat(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0x4D && bytes[1] == 0x4D) return ModelFormat::ThreeDs;
  if (IsGlb(bytes)) return ModelFormat::Gltf;
  // A binary STL's 80-byte header may begin with "solid", so its size decides first.
  if (IsBinaryStl(bytes) || IsAsciiStl(bytes)) return ModelFormat::Stl;
  if (IsGltfJson(bytes)) return ModelFormat::Gltf;
  if (LooksLikeObj(bytes)) return ModelFormat::Obj;
  return ModelFormat::Unknown;
}

std::uint64_t ModelMemoryBudget() {
  const std::uint64_t physical = PhysicalMemoryBytes();
  // A system that does not say gets the budget of a small machine.
  return (physical ? physical : std::uint64_t{2} << 30) / 4;
}

std::uint64_t EstimatedModelBytes(const ModelCounts& counts) {
  return EstimatedMeshBytes(counts.vertices, counts.faces) + counts.readerBytes;
}

namespace {

ModelCounts CountModel(std::span<const std::uint8_t> bytes, std::string_view folder) {
  switch (DetectModelFormat(bytes)) {
    case ModelFormat::ThreeDs:
      return Count3ds(bytes);
    case ModelFormat::Obj:
      return CountObj(bytes);
    case ModelFormat::Stl:
      return CountStl(bytes);
    case ModelFormat::Gltf:
      return CountGltf(bytes, folder);
    case ModelFormat::Unknown:
      break;
  }
  return {};
}

}  // namespace

ModelData ReadModel(std::span<const std::uint8_t> bytes, std::string_view folder,
                    std::uint64_t memoryBudget) {
  ModelData model;
  switch (DetectModelFormat(bytes)) {
    case ModelFormat::ThreeDs:
      return Read3ds(bytes, memoryBudget);
    case ModelFormat::Stl:
      return ReadStl(bytes, memoryBudget);
    case ModelFormat::Obj:
      model = ReadObj(bytes, memoryBudget);
      break;
    case ModelFormat::Gltf:
      model = ReadGltf(bytes, folder, memoryBudget);
      break;
    case ModelFormat::Unknown:
      model.problem = bytes.empty() ? "the file is empty" : "not a model file of any known format";
      return model;
  }
  YUpToZUp(model.positions);
  YUpToZUp(model.normals);
  return model;
}

ModelData ReadModelFile(std::string_view path) {
  ModelError error;
  if (auto file = OpenModel(path, error)) {
    ModelData model = ReadModel(file->Bytes(), FolderOf(path), ModelMemoryBudget());
    LetGo(std::move(file));
    return model;
  }
  ModelData model;
  if (error == ModelError::FileTooLarge) {
    model.problem = "over ";
    model.problem += SizeText(kMaxModelFileBytes);
  } else {
    model.problem = "no such file, or it cannot be read";
  }
  return model;
}

ModelError CheckModelFile(std::string_view path) {
  ModelError error;
  const auto file = OpenModel(path, error);
  if (!file) return error;
  return EstimatedModelBytes(CountModel(file->Bytes(), FolderOf(path))) > ModelMemoryBudget()
             ? ModelError::TooMuchMemory
             : ModelError::None;
}

std::string ModelTooLargeText(ModelError error) {
  switch (error) {
    case ModelError::FileTooLarge:
      return "soubor smí mít nejvýše " + std::to_string(kMaxModelFileBytes / (1024 * 1024)) + " MB";
    case ModelError::TooMuchMemory:
      return "smí zabrat nejvýše čtvrtinu paměti počítače, " +
             std::to_string(ModelMemoryBudget() / (1024 * 1024)) + " MB";
    default:
      return "";
  }
}

std::string SizeText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
  }
  double size = static_cast<double>(bytes);
  int unit = -1;
  while (size >= 1024 && unit < 3) size /= 1024, ++unit;
  // One decimal below 10 ("3.5 MiB"), none above; a whole number keeps none ("1 GiB").
  const int decimals = size < 9.95 && std::lround(size * 10) % 10 != 0 ? 1 : 0;
  std::snprintf(text, sizeof text, "%.*f %s", decimals, size, kUnits[unit]);
  return text;
}

std::string OverBudgetProblem(std::uint64_t needed, std::uint64_t budget) {
  std::string text = "needs ";
  text += SizeText(needed);
  text += " of memory, more than the ";
  text += SizeText(budget);
  text += " a model may take";
  return text;
}

}  // namespace kordava
