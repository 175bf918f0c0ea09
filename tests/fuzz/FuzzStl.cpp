// libFuzzer target: the STL reader and the mesh geometry after it, on any bytes.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kordava::fuzz::CheckModel(kordava::ReadStl({data, size}, kordava::fuzz::kBudget), size);
  return 0;
}
