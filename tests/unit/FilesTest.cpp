// The file services on disk: only regular files are read, opened without waiting, and a glTF
// buffer only when it lies inside the model's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "WriterModels.h"
#include "base/Files.h"
#include "base/MappedFile.h"
#include "engine/models/ModelFile.h"
#include "engine/pictures/Picture.h"

namespace kordava {
namespace {

namespace fs = std::filesystem;
using namespace tools;

// A folder of the test's own, removed with it.
struct Scratch {
  fs::path folder = fs::temp_directory_path() / ("kordava_files_" + std::to_string(::getpid()));
  Scratch() {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~Scratch() { fs::remove_all(folder); }
  fs::path Write(const std::string& name, const Bytes& bytes) const {
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

// A FIFO without a writer makes a plain open wait for ever, so a call that returns at all has
// not waited. This only keeps a regression from hanging the whole test run.
template <typename Call>
auto Returning(Call call) {
  auto result = std::async(std::launch::async, call);
  if (result.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    std::fprintf(stderr, "a file call still waits after two minutes\n");
    std::_Exit(1);
  }
  return result.get();
}

TEST(RegularFilesOnly, AFifoADeviceOrAFolderIsNoFile) {
  Scratch scratch;
  const fs::path fifo = scratch.folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& path : {fifo, fs::path("/dev/zero"), scratch.folder}) {
    SCOPED_TRACE(path.string());
    const std::string name = path.string();
    EXPECT_EQ(Returning([&] { return ReadModelFile(name).FaceCount(); }), 0u);
    EXPECT_EQ(Returning([&] { return CheckModelFile(name); }), ModelError::NoFile);
    EXPECT_FALSE(Returning([&] { return LoadPictureFile(name).has_value(); }));
    EXPECT_EQ(Returning([&] { return CheckPictureFile(name, kTextureLimits); }),
              PictureError::NoFile);
    EXPECT_FALSE(Returning([&] { return ReadWholeFile(name, 1 << 20).has_value(); }));
  }
}

TEST(RegularFilesOnly, AGltfBufferThatIsAFifoOrAFolderGivesAnEmptyModel) {
  Scratch scratch;
  const GltfParts g = GltfMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
  ASSERT_EQ(mkfifo((scratch.folder / "fifo.bin").c_str(), 0600), 0);
  fs::create_directories(scratch.folder / "folder.bin");
  scratch.Write("mesh.bin", g.bin);
  for (const char* buffer : {"fifo.bin", "folder.bin", "mesh.bin"}) {
    SCOPED_TRACE(buffer);
    const fs::path model = scratch.Write("model.gltf", BytesOf(GltfJson(g, buffer)));
    const std::size_t faces = std::string(buffer) == "mesh.bin" ? 2 : 0;
    EXPECT_EQ(Returning([&] { return ReadModelFile(model.string()).FaceCount(); }), faces);
  }
}

TEST(OpenInside, ALinkMayNotLeadOutOfTheFolder) {
  Scratch scratch;
  const fs::path models = scratch.folder / "models";
  scratch.Write("outside.bin", Bytes(8, 1));
  scratch.Write("elsewhere/x.bin", Bytes(8, 2));
  scratch.Write("models/in.bin", Bytes(8, 3));
  scratch.Write("models/parts/deep.bin", Bytes(8, 4));
  fs::create_symlink("in.bin", models / "link-in.bin");
  fs::create_symlink(models / "parts", models / "absolute-in");
  fs::create_symlink("../outside.bin", models / "link-out.bin");
  fs::create_symlink(scratch.folder / "elsewhere", models / "away");
  fs::create_symlink("/dev/zero", models / "zero.bin");
  const struct {
    const char* relative;
    int firstByte;  // 0: refused
  } cases[] = {
      {"in.bin", 3},       {"parts/deep.bin", 4}, {"link-in.bin", 3}, {"absolute-in/deep.bin", 4},
      {"link-out.bin", 0}, {"away/x.bin", 0},     {"zero.bin", 0},    {"missing.bin", 0},
      {"parts", 0}};
  const std::string folder = models.string() + "/";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto file = MappedFile::OpenInside(folder, c.relative, 1 << 20);
    ASSERT_EQ(file != nullptr, c.firstByte != 0);
    if (file) {
      EXPECT_EQ(file->Bytes()[0], c.firstByte);
    }
  }
  // A folder that is itself reached through a link is the folder the model is in.
  fs::create_symlink(models, scratch.folder / "models-link");
  EXPECT_NE(MappedFile::OpenInside((scratch.folder / "models-link/").string(), "in.bin", 1 << 20),
            nullptr);
}

}  // namespace
}  // namespace kordava
