// libFuzzer target: the OBJ reader and the mesh geometry after it, on any bytes.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kordava::fuzz::CheckModel(kordava::ReadObj({data, size}, kordava::fuzz::kBudget), size);
  return 0;
}
