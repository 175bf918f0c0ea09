// The settings dialog's polygon count over the real 3D layer.
#include <gtest/gtest.h>
#include <unistd.h>  // getpid: one folder per test process

#include <filesystem>
#include <fstream>

#include "Writer3ds.h"
#include "dialogs/settings/Form2.h"

namespace kordava {
namespace {

namespace w = tools;

class EngineCount : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A 3DS file with one object per entry of `faces`, each with that many triangles.
  std::string WriteModel(const std::string& name, std::initializer_list<int> faces) {
    w::Bytes objects;
    for (int count : faces) {
      std::vector<std::uint16_t> indices;
      for (int i = 0; i < count; ++i) indices.insert(indices.end(), {0, 1, 2});
      w::Append(
          objects,
          w::Object("part", w::TriangleMesh(w::Concat({w::VertexList({0, 0, 0, 1, 0, 0, 0, 1, 0}),
                                                       w::FaceList(indices)}))));
    }
    std::filesystem::create_directories(folder_);
    const std::filesystem::path path = folder_ / name;
    const w::Bytes bytes = w::File(objects);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("kordava-count-" + std::to_string(::getpid()));
};

TEST_F(EngineCount, CountsEveryObjectsFacesAndStartsAfreshEachTime) {
  const auto counter = MakeEnginePolygonCounter();
  EXPECT_EQ(counter->Count(42, WriteModel("two.3ds", {1, 2})), 3);
  EXPECT_EQ(counter->Count(42, WriteModel("five.3ds", {5})), 5);
  // A path that names no file or a file that is no model is an empty mesh, not a failure.
  EXPECT_EQ(counter->Count(42, (folder_ / "missing.3ds").string()), 0);
  std::ofstream(folder_ / "text.3ds") << "not a model";
  EXPECT_EQ(counter->Count(42, (folder_ / "text.3ds").string()), 0);
}

}  // namespace
}  // namespace kordava
