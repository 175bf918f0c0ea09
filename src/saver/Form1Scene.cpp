// The saver's scene set-up, frame loop and shut-down.
#include "saver/Form1Scene.h"

namespace kordava {

SceneSettings DeriveSceneSettings(const NastaveniRecord& nastaveni) {
  SceneSettings scene;
  scene.filterLevel = nastaveni.Filtrovani / 10.0f;
  scene.showFps = nastaveni.SFPS != kFalse ? kTrue : kFalse;
  if (nastaveni.RMod == "1") scene.fillMode = 1;
  if (nastaveni.RMod == "2") scene.fillMode = 2;
  if (nastaveni.RMod == "3") scene.fillMode = 3;
  scene.opacity = nastaveni.Pruhlednost / 100.0f;
  scene.scale = nastaveni.Velikost;
  scene.reflection = nastaveni.Odraz != kFalse ? kTrue : kFalse;
  return scene;
}

int CullingFor(std::string_view hrany) {
  return hrany == "1" ? 1 : 3;
}

void Form1Scene::RunSaver() {
  SetUpScene();
  RunFrames();
  ShutDown();
}

void Form1Scene::SetUpScene() {
  NastaveniRecord& n = nastaveni_;
  const SceneSettings scene = DeriveSceneSettings(n);

  Engine3D_ = std::make_unique<Engine3D>();
  if (factory_) Engine3D_->UseContextFactory(factory_);
  Engine3D_->AttachWindow(window_.Handle(), kTrue);
  Engine3D_->SetEngineOption(1);
  Scene3D_ = std::make_unique<Scene3D>(*Engine3D_);
  Scene3D_->SetFilterLevel(scene.filterLevel);
  Engine3D_->ShowFps(scene.showFps);
  if (scene.fillMode) Scene3D_->SetFillMode(*scene.fillMode);
  Mesh3D_ = Scene3D_->NewMesh("");
  Mesh3D_->LoadModelFile(n.Model, kSaverModelLoading);
  if (const std::string& problem = Mesh3D_->LoadProblem(); !problem.empty())
    host_.ReportModelProblem(n.Model, problem);
  Scene3D_->LoadTextureFile(n.Textura, kTrue, kTrue, kTextureName);
  Globals3D_ = std::make_unique<Globals3D>(*Engine3D_);
  Mesh3D_->ApplyTexture(Globals3D_->TextureByName(kTextureName), -1.0f);
  Mesh3D_->SetLocation(0, 0, 500.0f);
  Mesh3D_->SetOrientation(-90.0f, 0, 0);
  Mesh3D_->SetTint(Globals3D_->MakeColor(1.0f, 1.0f, 1.0f, scene.opacity), 0);
  Mesh3D_->SetScaling(n.Velikost, n.Velikost, n.Velikost);
  // "Hrany" has no field: it is read only now, as the mesh takes it. A value that is no text
  // ends the saver with its report.
  const SettingInfo& hrany = InfoOf(Key::Hrany);
  Mesh3D_->SetFaceCulling(CullingFor(ReadText(host_.Store(), hrany, hrany.saverReads, {})));
  Mesh3D_->SetReflection(scene.reflection, 0, kTrue);
  // From here on the three speeds are the per-frame turn steps.
  n.RotaceX /= 100.0f;
  n.RotaceY /= 100.0f;
  n.RotaceZ /= 100.0f;
}

void Form1Scene::RunFrames() {
  // The saver has no timer and no sleep: its pace comes from the display's refresh (vertical
  // sync). The preview waits between frames, and both wait while the display is off. A stop
  // that arrives in the pump still lets its frame be drawn, shown and turned.
  int laidOut = 0;
  while (!StopRequested()) {
    if (const auto wait = WaitBeforeFrame(); wait > wait.zero()) {
      host_.WaitForEvents(wait);
      host_.PumpEvents();
      continue;
    }
    FrameBegins();
    if (laidOut != LayoutCount()) {
      Engine3D_->SetViewports(Viewports());
      laidOut = LayoutCount();
    }
    Engine3D_->ClearFrame(0);
    host_.PumpEvents();
    Scene3D_->DrawScene(kTrue);
    Engine3D_->PresentFrame();
    Mesh3D_->TurnX(nastaveni_.RotaceX, kTrue);
    Mesh3D_->TurnY(nastaveni_.RotaceY, kTrue);
    Mesh3D_->TurnZ(nastaveni_.RotaceZ, kTrue);
  }
}

void Form1Scene::ShutDown() {
  Engine3D_->ReleaseEverything();
  Scene3D_.reset();
  Engine3D_.reset();
  host_.EndProcess(0);
}

}  // namespace kordava
