// libFuzzer target: the glTF reader and the mesh geometry after it, on any bytes.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kordava::fuzz::CheckModel(kordava::ReadGltf({data, size}, {}, kordava::fuzz::kBudget), size,
                            true);
  return 0;
}
