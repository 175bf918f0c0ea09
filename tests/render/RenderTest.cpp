// The 3D layer drawing offscreen (EGL on Mesa), its pixels read back.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "FakeHost.h"
#include "WriterModels.h"
#include "engine/Engine3D.h"
#include "engine/Gl.h"
#include "engine/MeshGeometry.h"
#include "saver/Form1Scene.h"

namespace kordava {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// The picture read back: rows bottom to top, as OpenGL gives them.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  int width = kWidth, height = kHeight;
  bool Lit(int x, int y) const {  // y from the top
    const std::uint8_t* p = At(x, y);
    return p[0] > 8 || p[1] > 8 || p[2] > 8;
  }
  int LitCount(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Lit(x, y);
    return n;
  }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
  }
  // The smallest rectangle holding every lit pixel of [x0, x1) x [y0, y1); empty when none.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left; }
  };
  Box LitBox(int x0, int y0, int x1, int y1) const {
    Box box{x1, y1, x0, y0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Lit(x, y)) {
          box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
          box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
  static Pixels Read(int width, int height) {
    Pixels pixels;
    pixels.width = width, pixels.height = height;
    pixels.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    return pixels;
  }
};

// The model whole (a black margin all round) and centred in the area [x0, x1) x [y0, y1).
void ExpectWholeAndCentred(const Pixels& p, int x0, int y0, int x1, int y1) {
  const Pixels::Box box = p.LitBox(x0, y0, x1, y1);
  ASSERT_FALSE(box.Empty()) << "nothing drawn";
  EXPECT_GT(box.left, x0);
  EXPECT_GT(box.top, y0);
  EXPECT_LT(box.right, x1);
  EXPECT_LT(box.bottom, y1);
  EXPECT_NEAR((box.left + box.right) / 2.0, (x0 + x1) / 2.0, (x1 - x0) / 10.0);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, (y0 + y1) / 2.0, (y1 - y0) / 10.0);
}

// The files the tests wrote, removed when the program ends.
struct TempFiles {
  std::vector<std::filesystem::path> paths;
  ~TempFiles() {
    std::error_code ignored;
    for (const std::filesystem::path& path : paths) std::filesystem::remove(path, ignored);
  }
};
TempFiles tempFiles;

// A file of the running test's own, so tests that run side by side (ctest -j) never share one;
// it goes when the program ends.
std::string WriteTemp(const std::string& name, const tools::Bytes& bytes) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto path = std::filesystem::temp_directory_path() /
                    ("kordava_render_" + std::string(test->test_suite_name()) + "." + test->name() +
                     "." + std::to_string(::getpid()) + "_" + name);
  tempFiles.paths.push_back(path);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// A square in the model's x-y plane; `towardsCamera` chooses the winding that faces the camera
// when the mesh is not turned.
std::string SquareFile(bool towardsCamera) {
  using namespace tools;
  const std::vector<std::uint16_t> faces = towardsCamera
                                               ? std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}
                                               : std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3};
  return WriteTemp(
      towardsCamera ? "front.3ds" : "back.3ds",
      File(Object(
          "Q", TriangleMesh(Concat({VertexList({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}),
                                    TexCoordList({0, 0, 1, 0, 1, 1, 0, 1}), FaceList(faces)})))));
}

// An offscreen context that offers nothing beyond OpenGL 1.1's functions, as some drivers do.
class PlainGl11 : public GlContext {
 public:
  const GlContext& Inner() const { return *inner_; }
  PlainGl11() : inner_(CreateOffscreenContext(kWidth, kHeight)) {}
  bool Usable() const override { return inner_->Usable(); }
  void DrawableSize(int& width, int& height) override { inner_->DrawableSize(width, height); }
  bool MakeCurrent() override { return inner_->MakeCurrent(); }
  void Present() override { inner_->Present(); }
  void SetSwapInterval(int interval) override { inner_->SetSwapInterval(interval); }

 private:
  std::unique_ptr<GlContext> inner_;
};

// The saver's scene with its knobs, drawn offscreen (once, unless `frames` says more).
struct SceneOptions {
  std::string model = KORDAVA_DEFAULT_MODEL;
  std::string texture = KORDAVA_DEFAULT_TEXTURE;
  bool upright = true;  // SetOrientation(-90, 0, 0)
  std::optional<int> fillMode;
  int culling = 3;
  float opacity = 1;
  float scale = 1;
  bool reflection = false;
  bool fps = false;
  float filter = 0;
  std::optional<std::vector<Viewport>> viewports;
  bool bufferObjects = true;  // false: a driver without them
  std::string firstModel;     // when set, drawn in two frames before `model` replaces it
  int frames = 1;             // the model's frames drawn, the last one read
  GlContextFactory factory;   // when set, frames go there
  // When set, called once the mesh is set up, before its frames.
  std::function<void(Scene3D&, Mesh3D&)> then;
};

Pixels Draw(const SceneOptions& o) {
  Engine3D engine;
  engine.UseContextFactory([&o](WindowHandle window) -> std::unique_ptr<GlContext> {
    if (o.factory) return o.factory(window);
    if (!o.bufferObjects) return std::make_unique<PlainGl11>();
    return CreateOffscreenContext(kWidth, kHeight);
  });
  engine.AttachWindow(1, -1);
  Scene3D scene(engine);
  scene.SetFilterLevel(o.filter);
  engine.ShowFps(o.fps ? -1 : 0);
  if (o.fillMode) scene.SetFillMode(*o.fillMode);
  auto mesh = scene.NewMesh("");
  scene.LoadTextureFile(o.texture, -1, -1, "T");
  if (!o.firstModel.empty()) {
    mesh->LoadModelFile(o.firstModel, 0, -1, 0, -1, -1);
    for (int frame = 0; frame < 2; ++frame) {  // the second from buffer objects
      engine.ClearFrame(0);
      scene.DrawScene(-1);
      engine.PresentFrame();
    }
  }
  mesh->LoadModelFile(o.model, 0, -1, 0, -1, -1);
  Globals3D globals(engine);
  mesh->ApplyTexture(globals.TextureByName("T"), -1);
  mesh->SetLocation(0, 0, 500);
  if (o.upright) mesh->SetOrientation(-90, 0, 0);
  mesh->SetTint(globals.MakeColor(1, 1, 1, o.opacity), 0);
  mesh->SetScaling(o.scale, o.scale, o.scale);
  mesh->SetFaceCulling(o.culling);
  mesh->SetReflection(o.reflection ? -1 : 0, 0, -1);
  if (o.viewports) engine.SetViewports(*o.viewports);
  if (o.then) o.then(scene, *mesh);
  for (int frame = 0; frame < o.frames; ++frame) {
    engine.ClearFrame(0);
    scene.DrawScene(-1);
    engine.PresentFrame();
  }
  const Pixels pixels = Pixels::Read(kWidth, kHeight);
  engine.ReleaseEverything();
  return pixels;
}

TEST(Render, SolidCoversMoreThanWireFrameAndWireFrameMoreThanPoints) {
  SceneOptions o;
  o.fillMode = 1;
  const int points = Draw(o).LitCount();
  o.fillMode = 2;
  const int wire = Draw(o).LitCount();
  o.fillMode = 3;
  const int solid = Draw(o).LitCount();
  o.fillMode.reset();  // the engine's own default is solid
  EXPECT_EQ(Draw(o).LitCount(), solid);
  EXPECT_GT(points, 0);
  EXPECT_GT(wire, points);
  EXPECT_GT(solid, wire);
}

TEST(Render, NothingShowsAtTheCentreOfAModelThatHasNone) {
  // Two large grids, side by side with a wide gap between them, facing the camera: while they
  // are prepared for the first frame, the driver's programs are readied by a stand-in triangle at
  // the model's centre, which must leave no point or line there.
  using namespace tools;
  Bytes objects;
  for (const float left : {-1000.0f, 500.0f}) {
    std::vector<float> xyz;
    std::vector<std::uint16_t> faces;
    constexpr int kSide = 181;
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j)
        xyz.insert(xyz.end(), {left + j * 500.0f / (kSide - 1), i * 500.0f / (kSide - 1) - 250, 0});
    for (int i = 0; i + 1 < kSide; ++i)
      for (int j = 0; j + 1 < kSide; ++j) {
        const auto a = static_cast<std::uint16_t>(i * kSide + j);
        faces.insert(
            faces.end(),
            {a, static_cast<std::uint16_t>(a + kSide + 1), static_cast<std::uint16_t>(a + 1), a,
             static_cast<std::uint16_t>(a + kSide), static_cast<std::uint16_t>(a + kSide + 1)});
      }
    Append(objects, Object("G", TriangleMesh(Concat({VertexList(xyz), FaceList(faces)}))));
  }
  SceneOptions o;
  o.upright = false;
  o.culling = 1;
  o.texture = "";  // no picture to wait for: the first frame comes while the grids are prepared
  o.model = WriteTemp("grids.3ds", File(objects));
  // Whether the stand-in is drawn depends on how soon the preparation ends: points, where it
  // would show most, are drawn more than once.
  for (int mode : {1, 1, 1, 2, 3}) {
    SCOPED_TRACE(mode == 1 ? "points" : mode == 2 ? "lines" : "solid");
    o.fillMode = mode;
    const Pixels p = Draw(o);
    EXPECT_GT(p.LitCount(), 1000);
    EXPECT_EQ(p.LitCount(kWidth / 2 - 10, kHeight / 2 - 10, kWidth / 2 + 10, kHeight / 2 + 10), 0);
  }
}

TEST(Render, CullingHidesBackFacesOnlyWhenAsked) {
  SceneOptions o;
  o.upright = false;
  o.model = SquareFile(false);
  o.culling = 3;
  EXPECT_EQ(Draw(o).LitCount(), 0) << "a face turned away is hidden";
  o.culling = 1;
  const int back = Draw(o).LitCount();
  EXPECT_GT(back, 1000) << "and shown when back faces show";
  o.model = SquareFile(true);
  o.culling = 3;
  EXPECT_GT(Draw(o).LitCount(), 1000);
}

TEST(Render, ACodeTheEngineDoesNotKnowKeepsTheFillModeAndCullingBefore) {
  // A wire frame of a square turned away, shown because back faces show.
  SceneOptions o;
  o.upright = false;
  o.model = SquareFile(false);
  o.fillMode = 2;
  o.culling = 1;
  const Pixels before = Draw(o);
  ASSERT_GT(before.LitCount(), 100);
  // 65537 and 65539 are 1 and 3 in 16 bits.
  for (const int code : {0, 4, -1, 65537, 65539}) {
    SCOPED_TRACE(code);
    o.then = [code](Scene3D& scene, Mesh3D&) { scene.SetFillMode(code); };
    EXPECT_EQ(Draw(o).rgba, before.rgba) << "fill mode";
  }
  for (const int code : {0, 2, 4, -1, 65537, 65539}) {
    SCOPED_TRACE(code);
    o.then = [code](Scene3D&, Mesh3D& mesh) { mesh.SetFaceCulling(code); };
    EXPECT_EQ(Draw(o).rgba, before.rgba) << "culling";
  }
}

TEST(Render, NothingShowsAtOpacityOrZoomZero) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    SceneOptions o;
    o.fillMode = mode;
    o.opacity = 0;
    EXPECT_EQ(Draw(o).LitCount(), 0);
    o.opacity = 1;
    o.scale = 0;
    EXPECT_EQ(Draw(o).LitCount(), 0);
  }
}

TEST(Render, HalfOpacityBlendsWithTheBackground) {
  SceneOptions o;
  o.model = SquareFile(true);
  o.upright = false;
  const Pixels opaque = Draw(o);
  o.opacity = 0.5f;
  const Pixels half = Draw(o);
  const std::uint8_t* a = opaque.At(kWidth / 2 + 3, kHeight / 2 + 3);
  const std::uint8_t* b = half.At(kWidth / 2 + 3, kHeight / 2 + 3);
  EXPECT_NEAR(b[0], a[0] / 2.0, 3);
  EXPECT_NEAR(b[1], a[1] / 2.0, 3);
}

// The bytes of a picture written by one of stb's writers.
tools::Bytes Written(const std::function<void(stbi_write_func*, void*)>& write) {
  tools::Bytes bytes;
  write(
      [](void* context, void* data, int size) {
        auto* out = static_cast<tools::Bytes*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data),
                    static_cast<std::uint8_t*>(data) + size);
      },
      &bytes);
  return bytes;
}

constexpr std::uint8_t kTexel[3] = {200, 120, 40};

// 8 x 8 texels of kTexel; with `cutOut` the left half has no alpha.
tools::Bytes TexturePng(bool cutOut) {
  constexpr int kSide = 8;
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < kSide * kSide; ++i) {
    const bool clear = cutOut && i % kSide < kSide / 2;
    rgba.insert(rgba.end(),
                {kTexel[0], kTexel[1], kTexel[2], clear ? std::uint8_t{0} : std::uint8_t{255}});
  }
  return Written([&](stbi_write_func* f, void* c) {
    stbi_write_png_to_func(f, c, kSide, kSide, 4, rgba.data(), kSide * 4);
  });
}

void ExpectColour(const Pixels& p, int x, int y, double scale) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.At(x, y)[c], kTexel[c] * scale, 3) << "channel " << c;
}

TEST(Render, APngsTransparencyShowsAtEveryOpacity) {
  SceneOptions o;
  o.model = SquareFile(true);
  o.upright = false;
  const std::vector<std::uint8_t> rgb = [] {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 8 * 8; ++i) texels.insert(texels.end(), kTexel, kTexel + 3);
    return texels;
  }();
  o.texture = WriteTemp("opaque.bmp", Written([&](stbi_write_func* f, void* c) {
                          stbi_write_bmp_to_func(f, c, 8, 8, 3, rgb.data());
                        }));
  const Pixels bmp = Draw(o);
  o.texture = WriteTemp("opaque.png", TexturePng(false));
  const Pixels opaque = Draw(o);
  o.texture = WriteTemp("cut.png", TexturePng(true));
  const Pixels cut = Draw(o);
  o.opacity = 0.5f;
  const Pixels half = Draw(o);
  // The texture's left half lies on the square's left half.
  const int left = kWidth / 2 - 10, right = kWidth / 2 + 10, y = kHeight / 2;
  EXPECT_EQ(opaque.rgba, bmp.rgba) << "an opaque PNG draws as the same BMP";
  ExpectColour(opaque, left, y, 1);
  ExpectColour(opaque, right, y, 1);
  EXPECT_FALSE(cut.Lit(left, y)) << "no alpha, nothing drawn";
  ExpectColour(cut, right, y, 1);
  EXPECT_FALSE(half.Lit(left, y));
  ExpectColour(half, right, y, 0.5);
}

TEST(Render, WhatLiesBehindShowsThroughACutOutWhateverTheOrderOfTheFaces) {
  // A square with the cut-out texture drawn first, a larger one behind it drawn second, all of
  // whose texture coordinates lie in the opaque half.
  using namespace tools;
  const std::vector<float> xyz = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0,
                                  -2, -2, 1, 2, -2, 1, 2, 2, 1, -2, 2, 1};
  const std::vector<float> uv = {0,    0,    1,    0,    1,    1,    0,    1,
                                 0.9f, 0.5f, 0.9f, 0.5f, 0.9f, 0.5f, 0.9f, 0.5f};
  SceneOptions o;
  o.model = WriteTemp(
      "two.3ds",
      File(Object("Q", TriangleMesh(Concat({VertexList(xyz), TexCoordList(uv),
                                            FaceList({0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6})})))));
  o.upright = false;
  o.texture = WriteTemp("cut.png", TexturePng(true));
  // In the near square's see-through half.
  const int x = kWidth / 2 - 4, y = kHeight / 2;
  for (const float opacity : {1.0f, 0.5f}) {
    SCOPED_TRACE(opacity);
    o.opacity = opacity;
    ExpectColour(Draw(o), x, y, opacity);
  }
}

TEST(Render, TheDefaultHeartStandsUprightInTheMiddle) {
  const Pixels p = Draw({});
  // Rows with any lit pixel, and the widest row.
  int top = -1, bottom = -1, widestRow = -1, widest = 0;
  for (int y = 0; y < kHeight; ++y) {
    const int width = p.LitCount(0, y, kWidth, y + 1);
    if (!width) continue;
    if (top < 0) top = y;
    bottom = y;
    if (width > widest) widest = width, widestRow = y;
  }
  ASSERT_GE(top, 0);
  EXPECT_GT(top, 0) << "the border is black";
  EXPECT_LT(bottom, kHeight - 1);
  EXPECT_LT(widestRow, kHeight / 2) << "the lobes are at the top";
  EXPECT_GT(bottom, kHeight / 2) << "the point is in the lower half";
  const int nearPoint =
      p.LitCount(0, bottom - (bottom - top) / 10, kWidth, bottom - (bottom - top) / 10 + 1);
  EXPECT_LT(nearPoint, widest / 3);
  EXPECT_NEAR((top + bottom) / 2.0, kHeight / 2.0, kHeight / 10.0);
  // Lit where it faces the camera, with the texture's colours: the middle is red-pink, not grey.
  long red = 0, blue = 0;
  for (int y = (top + bottom) / 2 - 10; y < (top + bottom) / 2 + 10; ++y)
    for (int x = kWidth / 2 - 10; x < kWidth / 2 + 10; ++x)
      red += p.At(x, y)[0], blue += p.At(x, y)[2];
  EXPECT_GT(red, blue + blue / 4);
}

TEST(Render, AModelOfEveryFormatStandsUprightInTheMiddle) {
  using namespace tools;
  // A triangle pointing up with its front to the viewer: Z up and facing -Y for 3DS and STL,
  // Y up and facing +Z for OBJ and glTF. Back faces are hidden, so a model turned away would not
  // show.
  const Triangles zUp = {-1, 0, -1, 1, 0, -1, 0, 0, 1};
  const std::vector<float> yUp = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"up.3ds", File(Object("T", TriangleMesh(Concat({VertexList(zUp), FaceList({0, 1, 2})}))))},
      {"up.stl", BinaryStl(zUp)},
      {"up_ascii.stl", BytesOf(AsciiStl(zUp))},
      {"up.obj", BytesOf(ObjText(yUp, {{0, 1, 2}}))},
      {"up.glb", Glb(GltfMesh(yUp, {0, 1, 2}))},
      {"up.gltf", BytesOf(GltfJson(GltfMesh(yUp, {0, 1, 2})))},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    SceneOptions o;
    o.model = WriteTemp(name, bytes);
    const Pixels p = Draw(o);
    int top = -1, bottom = -1, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (p.Lit(x, y)) {
          if (top < 0) top = y;
          bottom = y;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(top, 0) << "nothing drawn: the front faces away";
    const int height = bottom - top;
    EXPECT_GT(height, kHeight / 3) << "fitted to the standard size";
    EXPECT_NEAR((top + bottom) / 2.0, kHeight / 2.0, kHeight / 10.0);
    EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, kWidth / 10.0);
    // The point is at the top: narrow near the top, wide near the bottom.
    const int nearTop = p.LitCount(0, top + height / 10, kWidth, top + height / 10 + 1);
    const int nearBottom = p.LitCount(0, bottom - height / 10, kWidth, bottom - height / 10 + 1);
    EXPECT_LT(nearTop * 3, nearBottom);
  }
}

TEST(Render, AConcaveFaceDrawnSolidLeavesItsNotchBlack) {
  // A U as one OBJ face, 3 wide and 3 high with a notch 1 wide and 2 deep from the top, Y up and
  // facing the viewer; its first corner is the bottom left one, from which a fan would fill the
  // notch.
  const std::vector<float> u = {0, 0, 0, 3, 0, 0, 3, 3, 0, 2, 3, 0,
                                2, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0};
  SceneOptions o;
  o.fillMode = 3;
  o.model = WriteTemp("u.obj", tools::BytesOf(tools::ObjText(u, {{0, 1, 2, 3, 4, 5, 6, 7}})));
  const Pixels p = Draw(o);
  const Pixels::Box box = p.LitBox(0, 0, kWidth, kHeight);
  ASSERT_FALSE(box.Empty()) << "nothing drawn";
  const int width = box.right - box.left, height = box.bottom - box.top;
  EXPECT_NEAR(width, height, 2);
  // The notch, a little in from its edges, is black; the arms and the base beside it are lit.
  const auto at = [&](double x, double y) {  // in thirds of the U, from its top left
    return std::pair{box.left + static_cast<int>(x * width / 3),
                     box.top + static_cast<int>(y * height / 3)};
  };
  const auto [notchLeft, notchTop] = at(1.1, 0);
  const auto [notchRight, notchBottom] = at(1.9, 1.9);
  EXPECT_EQ(p.LitCount(notchLeft, notchTop, notchRight, notchBottom), 0) << "the notch is filled";
  for (const auto& [x, y] : {at(0.5, 0.5), at(2.5, 0.5), at(1.5, 2.5)}) {
    EXPECT_TRUE(p.Lit(x, y)) << x << ", " << y;
  }
}

TEST(Render, TheFpsFigureShowsOnlyWhenOn) {
  SceneOptions o;
  EXPECT_EQ(Draw(o).LitCount(0, 0, 80, 24), 0);
  o.fps = true;
  EXPECT_GT(Draw(o).LitCount(0, 0, 80, 24), 40);
}

TEST(Render, EachViewportShowsTheModelWholeAndCentredTheFiguresOnlyThePrimary) {
  // Two monitors side by side, the primary on the right, as the saver lays them out.
  SceneOptions o;
  o.viewports = {{{0, 0, kWidth / 2, kHeight, false}, {kWidth / 2, 0, kWidth / 2, kHeight, true}}};
  const Pixels plain = Draw(o);
  ExpectWholeAndCentred(plain, 0, 0, kWidth / 2, kHeight);
  ExpectWholeAndCentred(plain, kWidth / 2, 0, kWidth, kHeight);
  // The same picture in both: the model is turned once per frame, not once per viewport.
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth / 2; x += 3)
      ASSERT_EQ(plain.Lit(x, y), plain.Lit(x + kWidth / 2, y)) << x << "," << y;
  o.fps = true;
  const Pixels figures = Draw(o);
  EXPECT_EQ(figures.LitCount(0, 0, 80, 24), plain.LitCount(0, 0, 80, 24));
  EXPECT_GT(figures.LitCount(kWidth / 2, 0, kWidth / 2 + 80, 24),
            plain.LitCount(kWidth / 2, 0, kWidth / 2 + 80, 24) + 40);
}

// One context drawing two surfaces of different sizes, as on Wayland a surface per output; it
// keeps the picture each surface presented last.
class TwoSurfaces final : public GlContext {
 public:
  static constexpr int kSizes[2][2] = {{kWidth, kHeight}, {kHeight, kWidth}};

  explicit TwoSurfaces(std::array<Pixels, 2>& shown) : shown_(shown) {
    display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    eglInitialize(display_, nullptr, nullptr);
    eglBindAPI(EGL_OPENGL_API);
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,   EGL_DEPTH_SIZE,  24,
                             EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    eglChooseConfig(display_, wanted, &config, 1, &count);
    for (int i = 0; i < 2; ++i) {
      const EGLint size[] = {EGL_WIDTH, kSizes[i][0], EGL_HEIGHT, kSizes[i][1], EGL_NONE};
      surfaces_[i] = eglCreatePbufferSurface(display_, config, size);
    }
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
  }
  ~TwoSurfaces() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    for (EGLSurface surface : surfaces_) eglDestroySurface(display_, surface);
  }
  bool Usable() const override { return true; }
  std::vector<FrameSurface> BeginFrame() override { return {{0, false}, {1, true}}; }
  bool SelectSurface(int id) override {
    selected_ = id;
    return MakeCurrent();
  }
  void DrawableSize(int& width, int& height) override {
    width = kSizes[selected_][0];
    height = kSizes[selected_][1];
  }
  bool MakeCurrent() override {
    return eglMakeCurrent(display_, surfaces_[selected_], surfaces_[selected_], context_);
  }
  void Present() override {
    shown_[selected_] = Pixels::Read(kSizes[selected_][0], kSizes[selected_][1]);
  }
  void SetSwapInterval(int) override {}

 private:
  std::array<Pixels, 2>& shown_;
  EGLDisplay display_;
  EGLSurface surfaces_[2];
  EGLContext context_;
  int selected_ = 0;
};

TEST(Render, EachSurfaceShowsTheModelWholeAndCentredTheFigureOnlyThePrimary) {
  std::array<Pixels, 2> shown;
  SceneOptions o;
  o.factory = [&shown](WindowHandle) { return std::make_unique<TwoSurfaces>(shown); };
  Draw(o);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const int width = TwoSurfaces::kSizes[i][0], height = TwoSurfaces::kSizes[i][1];
    ASSERT_EQ(shown[i].rgba.size(), static_cast<std::size_t>(width * height * 4));
    ExpectWholeAndCentred(shown[i], 0, 0, width, height);
  }
  const std::array<Pixels, 2> plain = shown;
  o.fps = true;
  Draw(o);
  EXPECT_EQ(shown[0].LitCount(0, 0, 80, 24), plain[0].LitCount(0, 0, 80, 24));
  EXPECT_GT(shown[1].LitCount(0, 0, 80, 24), plain[1].LitCount(0, 0, 80, 24) + 40);
}

TEST(Render, AViewportOverAnotherStartsOnItsOwnBlackAndDepth) {
  // Mirrored monitors of different sizes: the second viewport lies over part of the first.
  const Viewport whole{0, 0, kWidth, kHeight, true}, left{0, 0, kWidth / 2, kHeight, false};
  SceneOptions o;
  o.viewports = {{left}};
  const Pixels alone = Draw(o);
  o.viewports = {{whole, left}};
  const Pixels over = Draw(o);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth / 2; ++x)
      ASSERT_EQ(std::memcmp(over.At(x, y), alone.At(x, y), 4), 0) << x << "," << y;
}

TEST(Render, OneViewportOverTheWholeWindowIsTheSamePictureAsNone) {
  SceneOptions o;
  o.fps = true;
  const Pixels none = Draw(o);
  o.viewports = {{{0, 0, kWidth, kHeight, true}}};
  EXPECT_EQ(Draw(o).rgba, none.rgba);
}

TEST(Render, ReflectionAndFilteringChangeThePicture) {
  SceneOptions o;
  const Pixels plain = Draw(o);
  o.reflection = true;
  EXPECT_NE(Draw(o).rgba, plain.rgba);
  o.reflection = false;
  o.scale = 0.3f;  // small on screen: the texture is minified
  const Pixels nearest = Draw(o);
  o.filter = 4;
  EXPECT_NE(Draw(o).rgba, nearest.rgba);
}

TEST(Render, AMissingTextureOrModelDrawsWhatThereIs) {
  SceneOptions o;
  o.texture = "/nonexistent/textura1.jpg";
  const Pixels untextured = Draw(o);
  EXPECT_GT(untextured.LitCount(), 1000);
  o.model = "/nonexistent/model1.3ds";
  EXPECT_EQ(Draw(o).LitCount(), 0);
}

// A torus of `rings` x `sides` quads (two triangles each) in the x-y plane, with texture
// coordinates: large enough that its first frame is drawn in slices while it is built.
struct Torus {
  std::vector<float> xyz, uvs;
  std::vector<std::uint32_t> indices;
};
Torus MakeTorus(std::uint32_t rings, std::uint32_t sides) {
  Torus t;
  for (std::uint32_t i = 0; i < rings; ++i)
    for (std::uint32_t j = 0; j < sides; ++j) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(rings);
      const float b = 6.2831853f * static_cast<float>(j) / static_cast<float>(sides);
      const float r = 3 + std::cos(b);
      t.xyz.insert(t.xyz.end(), {r * std::cos(a), r * std::sin(a), std::sin(b)});
      t.uvs.insert(t.uvs.end(), {static_cast<float>(i) / static_cast<float>(rings),
                                 static_cast<float>(j) / static_cast<float>(sides)});
      const std::uint32_t v = i * sides + j, right = ((i + 1) % rings) * sides + j;
      const std::uint32_t up = i * sides + (j + 1) % sides,
                          both = ((i + 1) % rings) * sides + (j + 1) % sides;
      t.indices.insert(t.indices.end(), {v, right, both, v, both, up});
    }
  return t;
}

TEST(Render, FlatFacesSharingTheirVerticesLookAsWithVerticesOfTheirOwn) {
  // The same faces from an OBJ file that shares its vertices (drawn with flat shading, each face
  // lit by its last vertex) and from one that gives each face three of its own (each corner lit by
  // its own normal): the same picture, solid and as points, in the first frame and from buffer
  // objects.
  const Torus torus = MakeTorus(120, 60);
  std::vector<std::vector<std::uint32_t>> shared, own;
  std::vector<float> soup;
  for (std::size_t c = 0; c < torus.indices.size(); c += 3) {
    shared.push_back({torus.indices[c], torus.indices[c + 1], torus.indices[c + 2]});
    const auto first = static_cast<std::uint32_t>(c);
    own.push_back({first, first + 1, first + 2});
    for (std::size_t k = 0; k < 3; ++k)
      soup.insert(soup.end(), &torus.xyz[torus.indices[c + k] * 3],
                  &torus.xyz[torus.indices[c + k] * 3 + 3]);
  }
  SceneOptions sharing, owning;
  sharing.model = WriteTemp("shared.obj", tools::BytesOf(tools::ObjText(torus.xyz, shared)));
  owning.model = WriteTemp("own.obj", tools::BytesOf(tools::ObjText(soup, own)));
  for (const int fill : {1, 3})
    for (const int frames : {1, 2}) {
      SCOPED_TRACE(std::to_string(fill) + " fill, frames " + std::to_string(frames));
      sharing.fillMode = owning.fillMode = fill;
      sharing.frames = owning.frames = frames;
      const Pixels picture = Draw(sharing);
      EXPECT_GT(picture.LitCount(), 1000);
      EXPECT_EQ(picture.rgba, Draw(owning).rgba);
    }
}

TEST(Render, ADriverWithoutBufferObjectsDrawsTheSamePicture) {
  struct Case {
    const char* name;
    SceneOptions options;
  };
  SceneOptions wire, seeThrough, reflecting, facetedTorus, soupTorus, seeThroughTorus;
  wire.fillMode = 2;
  seeThrough.opacity = 0.5f;
  seeThrough.culling = 1;
  reflecting.reflection = true;
  // 160,000 faces each, loaded once the context is there: drawn in slices as their arrays are
  // built (flat faces with texture coordinates from a glb without normals; a triangle soup from
  // an STL).
  using namespace tools;
  const Torus torus = MakeTorus(400, 200);
  facetedTorus.model = WriteTemp("torus.glb", Glb(GltfMesh(torus.xyz, torus.indices, torus.uvs)));
  Triangles soup;
  for (std::uint32_t v : torus.indices)
    soup.insert(soup.end(), &torus.xyz[v * 3], &torus.xyz[v * 3 + 3]);
  soupTorus.model = WriteTemp("torus.stl", BinaryStl(soup));
  facetedTorus.firstModel = soupTorus.firstModel = KORDAVA_DEFAULT_MODEL;
  SceneOptions reflectingTorus = facetedTorus;
  reflectingTorus.reflection = true;  // every corner a vertex of its own
  seeThroughTorus = facetedTorus;
  seeThroughTorus.opacity = 0.5f;
  seeThroughTorus.culling = 1;
  const Case cases[] = {{"solid", {}},
                        {"wire frame", wire},
                        {"see-through", seeThrough},
                        {"reflection", reflecting},
                        {"flat torus", facetedTorus},
                        {"flat torus with a reflection", reflectingTorus},
                        {"triangle soup torus", soupTorus},
                        {"see-through flat torus", seeThroughTorus}};
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // A model's first frame draws its arrays from memory, the next ones from buffer objects.
    const Pixels first = Draw(c.options);
    c.options.frames = 2;
    const Pixels buffered = Draw(c.options);
    c.options.bufferObjects = false;
    EXPECT_GT(buffered.LitCount(), 1000);
    EXPECT_EQ(first.rgba, buffered.rgba);
    EXPECT_EQ(Draw(c.options).rgba, buffered.rgba);
  }
}

// The buffer objects a driver hands out, and a driver that refuses to fill those of one target.
struct BufferLedger {
  static inline std::set<GLuint> live;
  static inline int made = 0;
  static inline GLenum refused = 0;
  static inline gl::GenBuffers gen = nullptr;
  static inline gl::DeleteBuffers remove = nullptr;
  static inline gl::BufferData data = nullptr;

  static void APIENTRY Gen(GLsizei n, GLuint* names) {
    gen(n, names);
    live.insert(names, names + n);
    made += n;
  }
  static void APIENTRY Delete(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) EXPECT_EQ(live.erase(names[i]), 1u) << "not the driver's";
    remove(n, names);
  }
  // A usage of 0 is refused with GL_INVALID_ENUM, and the buffer stays without data.
  static void APIENTRY Data(GLenum target, gl::SizeIptr size, const void* bytes, GLenum usage) {
    data(target, size, bytes, target == refused ? 0 : usage);
  }
};

class LedgerContext : public PlainGl11 {
 public:
  void* ProcAddress(const char* name) const override {
    void* real = Inner().ProcAddress(name);
    const std::string_view n = name;
    if (n == "glGenBuffers") {
      BufferLedger::gen = reinterpret_cast<gl::GenBuffers>(real);
      return reinterpret_cast<void*>(&BufferLedger::Gen);
    }
    if (n == "glDeleteBuffers") {
      BufferLedger::remove = reinterpret_cast<gl::DeleteBuffers>(real);
      return reinterpret_cast<void*>(&BufferLedger::Delete);
    }
    if (n == "glBufferData") {
      BufferLedger::data = reinterpret_cast<gl::BufferData>(real);
      return reinterpret_cast<void*>(&BufferLedger::Data);
    }
    return real;
  }
};

TEST(Render, EveryBufferObjectGoesBackAndAListTheDriverRefusesIsDrawnFromMemory) {
  SceneOptions o;
  o.firstModel = SquareFile(true);  // in buffer objects when the heart replaces it
  o.frames = 3;
  o.bufferObjects = false;
  const Pixels fromMemory = Draw(o);
  o.factory = [](WindowHandle) { return std::make_unique<LedgerContext>(); };
  for (const GLenum refused :
       {GLenum{0}, GLenum{GL_ARRAY_BUFFER}, GLenum{GL_ELEMENT_ARRAY_BUFFER}}) {
    SCOPED_TRACE(refused);
    BufferLedger::live.clear();
    BufferLedger::made = 0;
    BufferLedger::refused = refused;
    EXPECT_EQ(Draw(o).rgba, fromMemory.rgba);
    EXPECT_EQ(BufferLedger::made, 8) << "four lists each, the flat square's and the heart's";
    EXPECT_TRUE(BufferLedger::live.empty()) << BufferLedger::live.size() << " left in the driver";
  }
}

TEST(Render, AModelLoadedAfterAFrameReplacesTheOneDrawn) {
  for (bool bufferObjects : {true, false}) {
    SCOPED_TRACE(bufferObjects ? "buffer objects" : "client arrays");
    SceneOptions o;
    o.bufferObjects = bufferObjects;
    o.frames = 2;
    o.model = SquareFile(true);
    const Pixels square = Draw(o);
    o.firstModel = KORDAVA_DEFAULT_MODEL;
    EXPECT_EQ(Draw(o).rgba, square.rgba);
  }
}

// The saver's whole run: settings, set-up, frames and the end of the process.
class SaverRun : public ::testing::Test {
 protected:
  struct NullWindow : Form1Window {
    Form1* form = nullptr;
    bool parentAlive = true;
    void SetMaximized() override {}
    void Show() override {}
    void Hide() override {}
    void Unload() override { form->Form_Unload(); }
    bool SetTopmost() override { return true; }
    WindowHandle Handle() override { return 7; }
    bool OpenPreview(WindowHandle parent) override { return parent == 99; }
    bool PreviewParentAlive() override { return parentAlive; }
  };
  SaverRun() : form(host, window, record) {
    window.form = &form;
    host.commandLine = "/s";
    host.store.Write("Textura", KORDAVA_DEFAULT_TEXTURE);
    host.store.Write("Model", KORDAVA_DEFAULT_MODEL);
    host.presentFiles = {KORDAVA_DEFAULT_TEXTURE, KORDAVA_DEFAULT_MODEL};
    form.UseContextFactory([](WindowHandle window) {
      EXPECT_EQ(window, 7u);
      return CreateOffscreenContext(kWidth, kHeight);
    });
  }
  int Run() {
    try {
      form.Form_Load();
    } catch (const testing::ProcessEnded& end) {
      return end.exitCode;
    }
    return -1;
  }
  testing::FakeHost host;
  NullWindow window;
  NastaveniRecord record;
  Form1Scene form;
};

TEST_F(SaverRun, AStopInTheFirstFrameStillFinishesIt) {
  host.onPump = [this] { form.Form_KeyPress(); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host.pumps, 1);
  // The default steps are 0, 0.1 and 0.4 degrees: the frame was turned once.
  const auto expected =
      Multiply(Multiply(Multiply(AxisRotation(0, -90), AxisRotation(0, 0)), AxisRotation(1, 0.1f)),
               AxisRotation(2, 0.4f));
  const auto turned = form.Mesh()->Orientation();
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(turned[k], expected[k], 1e-6);
  EXPECT_FLOAT_EQ(record.RotaceZ, 0.4f);
  EXPECT_TRUE(host.modelProblems.empty());  // the default model is read whole
}

TEST_F(SaverRun, AModelThatGivesNothingIsReportedWithItsReason) {
  const std::string path = ::testing::TempDir() + "/saver-run-bad.gltf";
  std::ofstream(path) << R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 7}}]}]})";
  host.store.Write("Model", path);
  host.presentFiles.insert(path);
  host.onPump = [this] { form.Form_KeyPress(); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(form.Mesh()->PolygonTotal(), 0);
  using Reported = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(host.modelProblems, (Reported{{path, "accessor 7 does not exist"}}));
  EXPECT_TRUE(host.messages.empty());  // no box beyond those the saver always showed
  std::remove(path.c_str());
}

TEST_F(SaverRun, TheBackFaceKeyIsReadOnlyOnceTheMeshIsPlacedAndScaled) {
  // A value that is no text ends the set-up where "Hrany" is read: after the mesh is placed,
  // turned upright and scaled, before the speeds become per-frame steps.
  host.store.WriteNotText("Hrany");
  EXPECT_THROW(form.Form_Load(), SettingConversionError);
  ASSERT_NE(form.Mesh(), nullptr);
  const auto expected = AxisRotation(0, -90);
  const auto upright = form.Mesh()->Orientation();
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(upright[k], expected[k], 1e-6);
  EXPECT_FLOAT_EQ(record.RotaceZ, 40);
  EXPECT_EQ(host.pumps, 0);
}

TEST_F(SaverRun, TurnsEveryFrameUntilTheStop) {
  host.store.Write("RotaceX", "0");
  host.store.Write("RotaceY", "0");
  host.store.Write("RotaceZ", "900");  // 9 degrees a frame about the model's vertical axis
  host.onPump = [this] {
    if (host.pumps == 10) form.Form_KeyPress();
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host.pumps, 10);
  const auto expected = Multiply(AxisRotation(0, -90), AxisRotation(2, 90));
  const auto turned = form.Mesh()->Orientation();
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(turned[k], expected[k], 1e-5);
}

// An offscreen context that keeps the picture of every frame it presents.
class CapturingContext final : public GlContext {
 public:
  CapturingContext(int width, int height, std::vector<Pixels>& frames)
      : inner_(CreateOffscreenContext(width, height)),
        width_(width),
        height_(height),
        frames_(frames) {}
  bool Usable() const override { return inner_->Usable(); }
  void DrawableSize(int& width, int& height) override { inner_->DrawableSize(width, height); }
  bool MakeCurrent() override { return inner_->MakeCurrent(); }
  void Present() override {
    frames_.push_back(Pixels::Read(width_, height_));
    inner_->Present();
  }
  void SetSwapInterval(int interval) override { inner_->SetSwapInterval(interval); }

 private:
  std::unique_ptr<GlContext> inner_;
  int width_, height_;
  std::vector<Pixels>& frames_;
};

TEST_F(SaverRun, ThePreviewShowsTheModelWholeAndCentredAtMostThirtyTimesASecond) {
  // The little monitor of the Screen Saver Settings; its window goes after two seconds.
  static constexpr int kPreviewWidth = 152, kPreviewHeight = 112;
  std::vector<Pixels> frames;
  form.UseContextFactory([&frames](WindowHandle window) {
    EXPECT_EQ(window, 7u);
    return std::make_unique<CapturingContext>(kPreviewWidth, kPreviewHeight, frames);
  });
  host.commandLine = "/p 99";
  const auto start = host.now;
  host.onPump = [&] {
    if (host.now - start >= std::chrono::seconds(2)) window.parentAlive = false;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.cursorCalls.empty());
  EXPECT_GE(frames.size(), 55u);
  EXPECT_LE(frames.size(), 61u);
  ASSERT_FALSE(frames.empty());
  ExpectWholeAndCentred(frames.back(), 0, 0, kPreviewWidth, kPreviewHeight);
  EXPECT_NE(frames.front().rgba, frames.back().rgba) << "the model did not turn";
}

int ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// An offscreen context whose window goes when the test says.
class VanishingContext final : public PlainGl11 {
 public:
  explicit VanishingContext(const bool& gone) : gone_(gone) {}
  bool Usable() const override { return !gone_ && PlainGl11::Usable(); }

 private:
  const bool& gone_;
};

TEST_F(SaverRun, AModelBeingPreparedWhenTheWindowGoesIsDoneWithBeforeTheProcessEnds) {
  // Big enough that its preparation, which the first frame starts, outlasts the run; the window
  // goes at the first look at the events, before the frame is drawn.
  tools::Triangles triangles;
  for (int i = 0; i < 400000; ++i)
    triangles.insert(triangles.end(), {0, 0, float(i), 1, 0, float(i), 0, 1, float(i)});
  const std::string model = WriteTemp("many.stl", tools::BinaryStl(triangles));
  host.store.Write("Model", model);
  host.store.Write("Textura", "/nonexistent/texture.jpg");  // nothing to decode meanwhile
  host.presentFiles = {model};
  bool gone = false;
  form.UseContextFactory(
      [&gone](WindowHandle) { return std::make_unique<VanishingContext>(gone); });
  host.onPump = [&] {
    gone = true;
    form.Form_Unload();
  };
  CreateOffscreenContext(kWidth, kHeight);  // the driver's threads, which stay
  const int before = ThreadCount();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ThreadCount(), before);
}

}  // namespace
}  // namespace kordava
