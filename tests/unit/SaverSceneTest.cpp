/*
 * Checks how a settings record and one separately passed text become scene settings, and how
 * colours and named textures behave. The settings test is a table: every case alters a fresh
 * default record and states only how its result departs from the default scene. The texture test
 * depends on a scene and a globals object built on the same engine, since what one loads the other
 * must find.
 */
#include <gtest/gtest.h>

#include "saver/SaverScene.h"

namespace kordava {
namespace {

NastaveniRecord Defaults() {
  NastaveniRecord n;
  n.RotaceX = 0;
  n.RotaceY = 10;
  n.RotaceZ = 40;
  n.RMod = "3";
  n.Filtrovani = 0;
  n.Pruhlednost = 100;
  n.Velikost = 1;
  return n;
}

TEST(DeriveSceneSettings, FromTheSettings) {
  struct Case {
    const char* name;
    void (*change)(NastaveniRecord&);
    // Passed beside the record, not in it. It is compared as exact text: "1" sets culling, while "
    // 1" and "1.0" leave it at its default.
    const char* hrany;
    SceneSettings expected;
  };
  // Starts from a default SceneSettings with fillMode 3, matching RMod "3" in Defaults().
  const auto scene = [](auto change) {
    SceneSettings s;
    s.fillMode = 3;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"defaults", [](NastaveniRecord&) {}, "0", scene([](SceneSettings&) {})},
      {"points", [](NastaveniRecord& n) { n.RMod = "1"; }, "0",
       scene([](SceneSettings& s) { s.fillMode = 1; })},
      {"wire frame", [](NastaveniRecord& n) { n.RMod = "2"; }, "0",
       scene([](SceneSettings& s) { s.fillMode = 2; })},
      {"render mode 3.0 is no mode", [](NastaveniRecord& n) { n.RMod = "3.0"; }, "0",
       scene([](SceneSettings& s) { s.fillMode.reset(); })},
      {"render mode empty", [](NastaveniRecord& n) { n.RMod = ""; }, "0",
       scene([](SceneSettings& s) { s.fillMode.reset(); })},
      {"back faces", [](NastaveniRecord&) {}, "1", scene([](SceneSettings& s) { s.culling = 1; })},
      {"back faces with a blank", [](NastaveniRecord&) {}, " 1", scene([](SceneSettings&) {})},
      {"back faces as 1.0", [](NastaveniRecord&) {}, "1.0", scene([](SceneSettings&) {})},
      {"filter and opacity",
       [](NastaveniRecord& n) {
         n.Filtrovani = 100;
         n.Pruhlednost = 0;
       },
       "0", scene([](SceneSettings& s) {
         s.filterLevel = 10;
         s.opacity = 0;
       })},
      {"zoom 0", [](NastaveniRecord& n) { n.Velikost = 0; }, "0",
       scene([](SceneSettings& s) { s.scale = 0; })},
      {"reflection and FPS",
       [](NastaveniRecord& n) {
         n.Odraz = kTrue;
         n.SFPS = kTrue;
       },
       "0", scene([](SceneSettings& s) {
         s.reflection = kTrue;
         s.showFps = kTrue;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NastaveniRecord n = Defaults();
    c.change(n);
    const SceneSettings got = DeriveSceneSettings(n, c.hrany);
    // Compared field by field, so a field added to SceneSettings goes unchecked until it gets a
    // line here.
    EXPECT_EQ(got.filterLevel, c.expected.filterLevel);
    EXPECT_EQ(got.showFps, c.expected.showFps);
    EXPECT_EQ(got.fillMode, c.expected.fillMode);
    EXPECT_EQ(got.opacity, c.expected.opacity);
    EXPECT_EQ(got.scale, c.expected.scale);
    EXPECT_EQ(got.culling, c.expected.culling);
    EXPECT_EQ(got.reflection, c.expected.reflection);
  }
}

TEST(Globals3D, MakeColorPacksOpacityAndClamps) {
  Engine3D engine;
  Globals3D globals(engine);
  EXPECT_EQ(globals.MakeColor(1, 1, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(globals.MakeColor(1, 1, 1, 0), 0x00FFFFFFu);
  // Opacity comes last in the call but lands in the top byte, followed by red, green and blue. 0.5
  // * 255 = 127.5 is rounded up to 0x80.
  EXPECT_EQ(globals.MakeColor(1, 0, 0.5f, 0.5f), 0x80FF0080u);
  EXPECT_EQ(globals.MakeColor(2, -1, 1, 7), 0xFFFF00FFu);
}

TEST(Globals3D, TexturesAreFoundByNameEvenWhenTheFileIsMissing) {
  Engine3D engine;
  Scene3D scene(engine);
  Globals3D globals(engine);
  // 0 means no texture has that name, so a real id must differ from it.
  EXPECT_EQ(globals.TextureByName("TexturaSrdce"), 0);
  const std::int32_t id =
      scene.LoadTextureFile("/nonexistent/textura1.jpg", -1, -1, "TexturaSrdce");
  EXPECT_NE(id, 0);
  EXPECT_EQ(globals.TextureByName("TexturaSrdce"), id);
  // The name decides, not the path: a second load under a known name returns the existing id.
  EXPECT_EQ(scene.LoadTextureFile("/nonexistent/b.jpg", -1, -1, "TexturaSrdce"), id);
  EXPECT_NE(scene.LoadTextureFile("/nonexistent/c.jpg", -1, -1, "Jina"), id);
}

}  // namespace
}  // namespace kordava
