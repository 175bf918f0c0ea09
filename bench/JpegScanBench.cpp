// The scan walk's share of loading a large JPG: the walk alone, the decoder alone (the peer:
// stb_image as the program used it before the walk) and the program's whole DecodePicture, which
// walks, then decodes; the best of a few runs of each, the ratios from this one run.
//   bench_jpegscan FILE.jpg... [RUNS]
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/pictures/JpegScan.h"
#include "engine/pictures/Picture.h"

namespace {

template <typename Work>
double BestSeconds(int runs, Work work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
      std::fprintf(stderr, "the work failed\n");
      std::exit(1);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() > 4 && arg.substr(arg.size() - 4) == ".jpg")
      files.push_back(arg);
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  for (const std::string& path : files) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(static_cast<std::uint8_t>(c));
      std::fclose(file);
    }
    int width = 0, height = 0, channels = 0;
    const double walk = BestSeconds(runs, [&] { return kordava::JpegScansFitTheirData(bytes); });
    const double decode = BestSeconds(runs, [&] {
      stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                              &height, &channels, 4);
      stbi_image_free(pixels);
      return pixels != nullptr;
    });
    const double whole =
        BestSeconds(runs, [&] { return kordava::DecodePicture(bytes).has_value(); });
    std::printf(
        "%s (%d x %d, %zu bytes): scan walk %.3f s, stb_image decode %.3f s, DecodePicture %.3f s; "
        "walk / decode %.2f, DecodePicture / decode %.2f\n",
        path.c_str(), width, height, bytes.size(), walk, decode, whole, walk / decode,
        whole / decode);
  }
}
