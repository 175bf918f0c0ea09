// libFuzzer target: the glTF reader with files beside the model, so the buffer URIs are followed
// too: files inside the folder and below it, links that stay inside and links that leave it, a
// FIFO, a folder and a device. The folder is made once, in a scratch folder of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzModel.h"

namespace {

namespace fs = std::filesystem;

fs::path root;
std::string folder;  // where the model is, ending in '/'

// A unit square's buffer: four float positions, then six 16-bit indices (60 bytes), as the seeds
// describe it.
std::string SquareBuffer() {
  const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  return std::string(reinterpret_cast<const char*>(xyz), sizeof xyz) +
         std::string(reinterpret_cast<const char*>(indices), sizeof indices);
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void MakeFolder() {
  char name[] = "/tmp/kordava-fuzz-gltf-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  root = name;
  const fs::path models = root / "models";
  Write(root / "outside.bin", SquareBuffer());
  Write(models / "mesh.bin", SquareBuffer());
  Write(models / "parts" / "deep.bin", SquareBuffer());
  Write(models / "short.bin", SquareBuffer().substr(0, 20));
  fs::create_directories(models / "folder.bin");
  if (mkfifo((models / "fifo.bin").c_str(), 0600) != 0) std::abort();
  fs::create_symlink("mesh.bin", models / "link-in.bin");
  fs::create_symlink("../outside.bin", models / "link-out.bin");
  fs::create_symlink(root, models / "away");
  fs::create_symlink("/dev/zero", models / "zero.bin");
  folder = models.string() + "/";
  std::atexit([] {
    std::error_code error;
    fs::remove_all(root, error);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kordava::fuzz::CheckModel(kordava::ReadGltf({data, size}, folder, kordava::fuzz::kBudget), size,
                            true);
  return 0;
}
