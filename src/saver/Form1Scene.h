// The saver's scene: the engine set up from the settings, the frame loop and the shut-down.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Engine3D.h"
#include "saver/Form1.h"

namespace kordava {

// The name the saver registers its texture under.
inline constexpr std::string_view kTextureName = "TexturaSrdce";

// What the scene takes from the settings record.
struct SceneSettings {
  float filterLevel = 0;          // Filtrovani / 10
  std::int16_t showFps = kFalse;  // -1 when SFPS is true
  std::optional<int> fillMode;    // 1, 2, 3 for the texts "1", "2", "3"; none for any other
  float opacity = 1;              // Pruhlednost / 100
  float scale = 1;                // Velikost
  std::int16_t reflection = kFalse;
};

SceneSettings DeriveSceneSettings(const NastaveniRecord& nastaveni);
// The face culling for the text of the key "Hrany": 1 (back faces shown) exactly for "1", else 3.
int CullingFor(std::string_view hrany);

// Form1 with its scene: after the window is shown it sets the engine up from the settings, turns
// the model frame after frame until the stop rule fires, releases the engine and ends the
// process.
class Form1Scene : public Form1 {
 public:
  using Form1::Form1;
  // Frames go to this context instead of the platform's own (offscreen tests, GLX on X11).
  void UseContextFactory(GlContextFactory factory) { factory_ = std::move(factory); }
  // The saver's mesh once the scene is set up.
  const std::shared_ptr<Mesh3D>& Mesh() const { return Mesh3D_; }

 protected:
  [[noreturn]] void RunSaver() override;

 private:
  void SetUpScene();
  void RunFrames();
  [[noreturn]] void ShutDown();

  GlContextFactory factory_;
  std::unique_ptr<Engine3D> Engine3D_;
  std::unique_ptr<Scene3D> Scene3D_;
  std::shared_ptr<Mesh3D> Mesh3D_;
  std::unique_ptr<Globals3D> Globals3D_;
};

}  // namespace kordava
