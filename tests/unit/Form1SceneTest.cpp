/*
 * Checks the values the saver's scene is built from: settings turned into scene numbers, the
 * back-face text into a culling number, colour parts into one packed number, and texture names
 * into ids. The first two are plain functions called on made-up input. The other two need an
 * Engine3D, which must exist before the objects built on it; Scene3D and Globals3D share it, so a
 * texture loaded through one is found by name through the other.
 */
#include <gtest/gtest.h>

#include "saver/Form1Scene.h"

namespace kordava {
namespace {

TEST(DeriveSceneSettings, FromTheSettings) {
  // The settings that differ from an empty store's, and what the scene then takes.
  struct Case {
    const char* name;
    std::string RMod = "3";
    float Filtrovani = 0, Pruhlednost = 100, Velikost = 1;
    std::int16_t Odraz = kFalse, SFPS = kFalse;
    std::optional<int> fillMode = 3;
    float filterLevel = 0, opacity = 1, scale = 1;
    std::int16_t reflection = kFalse, showFps = kFalse;
  };
  // Every entry starts as the default case, and the lines below change only what differs. Raise
  // the count when adding a case, as indexing past the end is not checked.
  std::vector<Case> cases(8);
  cases[0].name = "defaults";
  cases[1].name = "points", cases[1].RMod = std::string("1"), cases[1].fillMode = 1;
  cases[2].name = "wire frame", cases[2].RMod = std::string("2"), cases[2].fillMode = 2;
  cases[3].name = "render mode 3.0 is no mode", cases[3].RMod = std::string("3.0"),
  cases[3].fillMode.reset();
  cases[4].name = "render mode empty", cases[4].RMod = std::string(""), cases[4].fillMode.reset();
  // The scales differ: filtering 100 becomes level 10, while opacity runs from 0 to 100 in the
  // settings and from 0 to 1 in the scene.
  cases[5].name = "filter and opacity", cases[5].Filtrovani = 100, cases[5].Pruhlednost = 0,
  cases[5].filterLevel = 10, cases[5].opacity = 0;
  cases[6].name = "zoom 0", cases[6].Velikost = 0, cases[6].scale = 0;
  cases[7].name = "reflection and FPS", cases[7].Odraz = kTrue, cases[7].SFPS = kTrue,
  cases[7].reflection = kTrue, cases[7].showFps = kTrue;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NastaveniRecord n;
    n.RotaceY = 10;
    n.RotaceZ = 40;
    n.RMod = c.RMod;
    n.Filtrovani = c.Filtrovani;
    n.Pruhlednost = c.Pruhlednost;
    n.Velikost = c.Velikost;
    n.Odraz = c.Odraz;
    n.SFPS = c.SFPS;
    const SceneSettings got = DeriveSceneSettings(n);
    EXPECT_EQ(got.filterLevel, c.filterLevel);
    EXPECT_EQ(got.showFps, c.showFps);
    // An unset fillMode equals only another unset one, so "3.0" and the empty text must give no
    // mode at all, not a fallback.
    EXPECT_EQ(got.fillMode, c.fillMode);
    EXPECT_EQ(got.opacity, c.opacity);
    EXPECT_EQ(got.scale, c.scale);
    EXPECT_EQ(got.reflection, c.reflection);
  }
}

// The text is compared, not its number: " 1" and "1.0" still give 3.
TEST(CullingFor, BackFacesShowOnlyForExactlyOne) {
  for (const char* text : {"0", " 1", "1.0", "-1", "", "1 "})
    EXPECT_EQ(CullingFor(text), 3) << text;
  EXPECT_EQ(CullingFor("1"), 1);
}

TEST(Globals3D, MakeColorPacksOpacityAndClamps) {
  Engine3D engine;
  Globals3D globals(engine);
  EXPECT_EQ(globals.MakeColor(1, 1, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(globals.MakeColor(1, 1, 1, 0), 0x00FFFFFFu);
  // Opacity takes the top byte, then red, green and blue. Half of 255 is 127.5, which rounds up to
  // 0x80.
  EXPECT_EQ(globals.MakeColor(1, 0, 0.5f, 0.5f), 0x80FF0080u);
  EXPECT_EQ(globals.MakeColor(2, -1, 1, 7), 0xFFFF00FFu);
}

// Id 0 means that the name is unknown, so a failed load must still give a nonzero id. The name
// alone decides: loading another path under the same name returns the first id.
TEST(Globals3D, TexturesAreFoundByNameEvenWhenTheFileIsMissing) {
  Engine3D engine;
  Scene3D scene(engine);
  Globals3D globals(engine);
  EXPECT_EQ(globals.TextureByName("TexturaSrdce"), 0);
  const std::int32_t id =
      scene.LoadTextureFile("/nonexistent/textura1.jpg", -1, -1, "TexturaSrdce");
  EXPECT_NE(id, 0);
  EXPECT_EQ(globals.TextureByName("TexturaSrdce"), id);
  EXPECT_EQ(scene.LoadTextureFile("/nonexistent/b.jpg", -1, -1, "TexturaSrdce"), id);
  EXPECT_NE(scene.LoadTextureFile("/nonexistent/c.jpg", -1, -1, "Jina"), id);
}

}  // namespace
}  // namespace kordava
