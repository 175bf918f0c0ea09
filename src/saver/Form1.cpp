// Start-up decision and the saver window's stop rule.
#include "saver/Form1.h"

#include <cctype>
#include <string>

#include "engine/ModelFile.h"
#include "engine/Picture.h"

namespace kordava {
namespace {

constexpr char kTextureMissing[] =
    "Nastavená textura nenalezena, zobrazení nebude správné. Texturu změňte v menu Nastavení";
constexpr char kModelMissing[] =
    "Nastavený model nenalezen, zobrazení nebude správné. Model změňte v menu Nastavení";
// A texture or model present but refused for its size, with the limit it went over.
std::string TextureTooLarge(const std::string& limit) {
  return "Nastavená textura je příliš velká (" + limit +
         "), zobrazení nebude správné. Texturu změňte v menu Nastavení";
}
std::string ModelTooLarge(const std::string& limit) {
  return "Nastavený model je příliš velký (" + limit +
         "), zobrazení nebude správné. Model změňte v menu Nastavení";
}
// Mouse-move events tolerated before the saver stops.
constexpr int kToleratedMoves = 10;

}  // namespace

StartMode DecideMode(std::string_view commandLine) {
  std::string mode(commandLine.substr(0, 2));
  for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (mode == "/p") return StartMode::Preview;
  if (mode == "/s") return StartMode::Saver;
  return StartMode::Settings;
}

Form1::Form1(Host& host, Form1Window& window, NastaveniRecord& nastaveni)
    : host_(host), window_(window), nastaveni_(nastaveni) {}

void Form1::Form_Load() {
  // The mode is known before the reads so that a stored number that does not convert can be
  // repaired: in settings mode the report is shown and the key's default used, so the dialog
  // opens and its save writes a readable value. Every other mode ends with the report.
  const StartMode mode = DecideMode(host_.CommandLine());
  ReadSaverSettings(host_.Store(), host_.Numbers(), host_.ProgramFolder(), nastaveni_,
                    [&](const SettingConversionError& error) {
                      if (mode != StartMode::Settings) host_.Fatal(error.UserText());
                      host_.ShowMessage(error.UserText(), "", MessageIcon::Critical,
                                        MessageButtons::Ok);
                    });

  if (host_.EarlierInstanceRunning()) host_.EndProcess(0);
  window_.SetMaximized();

  switch (mode) {
    case StartMode::Preview:
      window_.Hide();
      host_.EndProcess(0);
    case StartMode::Settings:
      window_.Hide();
      host_.ShowForm(FormId::SettingsDialog, 0);
      return;
    case StartMode::Saver:
      break;
  }

  if (!host_.IsPresentFile(nastaveni_.Textura)) {
    host_.ShowMessage(kTextureMissing, "", MessageIcon::Critical, MessageButtons::Ok);
  } else if (const PictureError error = CheckPictureFile(nastaveni_.Textura, kTextureLimits);
             IsTooLarge(error)) {
    host_.ShowMessage(TextureTooLarge(TooLargeLimitText(error, kTextureLimits)), "",
                      MessageIcon::Critical, MessageButtons::Ok);
  }
  if (!host_.IsPresentFile(nastaveni_.Model)) {
    host_.ShowMessage(kModelMissing, "", MessageIcon::Critical, MessageButtons::Ok);
  } else if (const ModelError error = CheckModelFile(nastaveni_.Model);
             error == ModelError::FileTooLarge || error == ModelError::TooMuchMemory) {
    host_.ShowMessage(ModelTooLarge(ModelTooLargeText(error)), "", MessageIcon::Critical,
                      MessageButtons::Ok);
  }

  std::int16_t topmost = kTrue;
  VzdyNahore(window_, topmost);
  host_.SetCursorShown(false);
  cursorHidden_ = true;
  window_.Show();
  RunSaver();
}

void Form1::RunSaver() {
  while (!StopRequested()) host_.PumpEvents();
  host_.EndProcess(0);
}

void Form1::Form_KeyPress() {
  Konec_ = kTrue;
  window_.Unload();
}

void Form1::Form_MouseMove() {
  if (PohybMysi_ < 255) ++PohybMysi_;
  if (PohybMysi_ > kToleratedMoves) {
    Konec_ = kTrue;
    window_.Unload();
  }
}

void Form1::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  if (cursorHidden_) host_.SetCursorShown(true);
}

void Form1::VzdyNahore(Form1Window& form, std::int16_t& flag) {
  flag = form.SetTopmost() ? kTrue : kFalse;
}

}  // namespace kordava
