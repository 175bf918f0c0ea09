// The polygon count over our 3D layer, as the settings dialog runs it.
#include "dialogs/settings/Form2.h"
#include "engine/Engine3D.h"

namespace kordava {
namespace {

class EnginePolygonCounter final : public PolygonCounter {
 public:
  std::int32_t Count(WindowHandle window, const std::string& modelPath) override {
    if (!engine_) engine_ = std::make_unique<Engine3D>();
    engine_->AttachWindow(window, kTrue);
    if (!scene_) scene_ = std::make_unique<Scene3D>(*engine_);
    mesh_ = scene_->NewMesh("");
    mesh_->LoadModelFile(modelPath, kSaverModelLoading);
    const std::int32_t total = mesh_->PolygonTotal();
    engine_->ReleaseEverything();
    // A failure above leaves both held, and the next count attaches this engine again.
    scene_.reset();
    engine_.reset();
    return total;
  }

 private:
  std::unique_ptr<Engine3D> engine_;
  std::unique_ptr<Scene3D> scene_;
  std::shared_ptr<Mesh3D> mesh_;  // the last counted mesh, kept until the next count
};

}  // namespace

std::unique_ptr<PolygonCounter> MakeEnginePolygonCounter() {
  return std::make_unique<EnginePolygonCounter>();
}

}  // namespace kordava
