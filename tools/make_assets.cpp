// Makes the saver's default assets and the fuzzers' seed files:
//   Kordava/model1.3ds    a smooth heart, Z up with its point down, with texture coordinates and
//                         one smoothing group;
//   Kordava/textura1.jpg  512 x 512, red and pink diamonds with gold lines, so turning shows;
//   seeds for the model and picture fuzzers.
// Usage: make_assets OUTPUT_FOLDER [SEED_FOLDER]. The build runs it; its outputs for the saver are
// also kept in tools/Kordava/ for the Windows build.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "WriterModels.h"

using namespace kordava::tools;
namespace fs = std::filesystem;

namespace {

// The heart surface (x^2 + 9/4 y^2 + z^2 - 1)^3 - x^2 z^3 - 9/80 y^2 z^3 = 0: negative inside.
double Heart(double x, double y, double z) {
  const double a = x * x + 2.25 * y * y + z * z - 1;
  return a * a * a - x * x * z * z * z - 0.1125 * y * y * z * z * z;
}

// The outermost point of the surface along the direction (dx, dy, dz) from the origin.
double Radius(double dx, double dy, double dz) {
  constexpr int kSteps = 400;
  constexpr double kFar = 2.0;
  double outside = kFar;
  for (int i = kSteps; i > 0; --i) {
    const double r = kFar * i / kSteps;
    if (Heart(r * dx, r * dy, r * dz) < 0) {
      double lo = r, hi = outside;
      for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        (Heart(mid * dx, mid * dy, mid * dz) < 0 ? lo : hi) = mid;
      }
      return (lo + hi) / 2;
    }
    outside = r;
  }
  return 0;
}

// A latitude-longitude net over the heart: `rings` rings from top to bottom, `segments` around,
// the seam's vertices doubled for the texture coordinates. Faces run counter-clockwise seen from
// outside, as 3DS files have them.
struct HeartNet {
  std::vector<float> xyz, uv;
  std::vector<std::uint16_t> faces;
};

HeartNet Heart(int rings, int segments, float size) {
  HeartNet net;
  for (int i = 0; i <= rings; ++i) {
    const double theta = std::numbers::pi * i / rings;
    for (int j = 0; j <= segments; ++j) {
      const double phi = 2 * std::numbers::pi * j / segments;
      const double dx = std::sin(theta) * std::cos(phi), dy = std::sin(theta) * std::sin(phi),
                   dz = std::cos(theta);
      const double r = Radius(dx, dy, dz);
      net.xyz.insert(net.xyz.end(),
                     {static_cast<float>(size * r * dx), static_cast<float>(size * r * dy),
                      static_cast<float>(size * r * dz)});
      net.uv.insert(net.uv.end(), {static_cast<float>(2.0 * j / segments),
                                   static_cast<float>(1.0 - 1.0 * i / rings)});
    }
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint16_t>(i * (segments + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const auto a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
      if (i != 0) net.faces.insert(net.faces.end(), {a, d, b});
      if (i != rings - 1) net.faces.insert(net.faces.end(), {b, d, c});
    }
  return net;
}

Bytes HeartObject(int rings, int segments, float size) {
  const HeartNet net = Heart(rings, segments, size);
  const std::vector<std::uint32_t> groups(net.faces.size() / 3, 1);
  return Object("Srdce", TriangleMesh(Concat({VertexList(net.xyz), TexCoordList(net.uv),
                                              FaceList(net.faces, SmoothingList(groups))})));
}

// The small heart in the other formats (Y up for OBJ and glTF: (x, y, z) becomes (x, z, -y)).
void WriteHeartSeeds(const fs::path& seeds, bool& ok);

// Diamonds in two reds on a diagonal grid, parted by gold lines, with a light spot in each.
void TexturePixel(int x, int y, int size, std::uint8_t* rgb) {
  const double cell = size / 8.0;
  const double u = (x + y) / cell, v = (x - y + size) / cell;
  const double fu = u - std::floor(u), fv = v - std::floor(v);
  const double edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
  if (edge < 0.06) {
    rgb[0] = 235, rgb[1] = 190, rgb[2] = 60;
    return;
  }
  const bool dark = (static_cast<long>(std::floor(u)) + static_cast<long>(std::floor(v))) % 2 == 0;
  const double spot = std::hypot(fu - 0.5, fv - 0.5);
  const double light = spot < 0.18 ? 1.0 : 0.0;
  const double r = dark ? 150 : 240, g = dark ? 10 : 120, b = dark ? 30 : 150;
  rgb[0] = static_cast<std::uint8_t>(r + (255 - r) * light);
  rgb[1] = static_cast<std::uint8_t>(g + (255 - g) * light);
  rgb[2] = static_cast<std::uint8_t>(b + (255 - b) * light);
}

bool WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteTexture(const fs::path& path, int size, int quality) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      TexturePixel(x, y, size, &rgb[(static_cast<std::size_t>(y) * size + x) * 3]);
  const std::string name = path.string();
  if (path.extension() == ".bmp")
    return stbi_write_bmp(name.c_str(), size, size, 3, rgb.data()) != 0;
  if (path.extension() == ".png")
    return stbi_write_png(name.c_str(), size, size, 3, rgb.data(), size * 3) != 0;
  if (path.extension() == ".tga")
    return stbi_write_tga(name.c_str(), size, size, 3, rgb.data()) != 0;
  return stbi_write_jpg(name.c_str(), size, size, 3, rgb.data(), quality) != 0;
}

void WriteHeartSeeds(const fs::path& seeds, bool& ok) {
  HeartNet net = Heart(4, 6, 1.0f);
  for (std::size_t i = 0; i + 2 < net.xyz.size(); i += 3) {
    const float y = net.xyz[i + 1];
    net.xyz[i + 1] = net.xyz[i + 2];
    net.xyz[i + 2] = -y;
  }
  std::vector<std::vector<std::uint32_t>> polygons;
  Triangles triangles;
  for (std::size_t f = 0; f + 2 < net.faces.size(); f += 3) {
    polygons.push_back({net.faces[f], net.faces[f + 1], net.faces[f + 2]});
    for (int k = 0; k < 3; ++k)
      triangles.insert(triangles.end(), &net.xyz[net.faces[f + k] * 3u],
                       &net.xyz[net.faces[f + k] * 3u] + 3);
  }
  const GltfParts gltf =
      GltfMesh(net.xyz, std::vector<std::uint32_t>(net.faces.begin(), net.faces.end()), net.uv);
  for (const char* folder : {"obj", "stl", "gltf"}) fs::create_directories(seeds / folder);
  ok = ok &&
       WriteFile(seeds / "obj" / "heart_small.obj", BytesOf(ObjText(net.xyz, polygons, net.uv))) &&
       WriteFile(seeds / "stl" / "heart_small.stl", BinaryStl(triangles)) &&
       WriteFile(seeds / "stl" / "heart_small_ascii.stl", BytesOf(AsciiStl(triangles))) &&
       WriteFile(seeds / "gltf" / "heart_small.glb", Glb(gltf)) &&
       WriteFile(seeds / "gltf" / "heart_small.gltf", BytesOf(GltfJson(gltf)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_assets OUTPUT_FOLDER [SEED_FOLDER]\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  bool ok = WriteFile(out / "model1.3ds", File(HeartObject(40, 56, 100.0f))) &&
            WriteTexture(out / "textura1.jpg", 512, 90);
  if (argc >= 3) {
    const fs::path seeds = argv[2];
    fs::create_directories(seeds / "3ds");
    fs::create_directories(seeds / "picture");
    ok = ok && WriteFile(seeds / "3ds" / "heart_small.3ds", File(HeartObject(6, 8, 1.0f))) &&
         WriteTexture(seeds / "picture" / "small.jpg", 16, 75) &&
         WriteTexture(seeds / "picture" / "small.bmp", 8, 0) &&
         WriteTexture(seeds / "picture" / "small.png", 8, 0) &&
         WriteTexture(seeds / "picture" / "small.tga", 8, 0);
    WriteHeartSeeds(seeds, ok);
  }
  if (!ok) std::fprintf(stderr, "make_assets: could not write the files\n");
  return ok ? 0 : 1;
}
