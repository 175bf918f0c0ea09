// libFuzzer target: the OBJ reader and the mesh geometry after it, on any bytes; the text read in
// parts side by side gives the same model, bit for bit.
#include <cstring>

#include "FuzzModel.h"

namespace {

template <typename T>
bool Same(const kordava::FillList<T>& a, const kordava::FillList<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kordava::ModelData whole = kordava::ReadObj({data, size}, kordava::fuzz::kBudget);
  const kordava::ModelData inParts =
      kordava::ReadObjInParts({data, size}, 3, kordava::fuzz::kBudget);
  if (!Same(whole.positions, inParts.positions) || !Same(whole.uvs, inParts.uvs) ||
      !Same(whole.normals, inParts.normals) || !Same(whole.indices, inParts.indices) ||
      !Same(whole.smoothing, inParts.smoothing) || whole.problem != inParts.problem)
    std::abort();
  kordava::fuzz::CheckModel(std::move(whole), size);
  return 0;
}
