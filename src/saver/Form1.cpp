// Start-up decision and the saver window's stop rule.
#include "saver/Form1.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/models/ModelFile.h"
#include "engine/pictures/Picture.h"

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
// While the display is off the loop only waits for events, waking at least this often.
constexpr auto kPausedWait = std::chrono::seconds(1);

// The window named after a switch: a ':' or blanks, then only decimal digits (and blanks after
// them), a number that fits; 0 for anything else.
WindowHandle WindowAfterSwitch(std::string_view rest) {
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  if (rest.empty()) return 0;
  WindowHandle window = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<WindowHandle>(c - '0');
    if (window > (UINTPTR_MAX - digit) / 10) return 0;
    window = window * 10 + digit;
  }
  return window;
}

}  // namespace

StartRequest ParseStart(std::string_view commandLine) {
  std::string mode(commandLine.substr(0, 2));
  for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = commandLine.substr(mode.size());
  if (mode == "/p") return {StartMode::Preview, WindowAfterSwitch(rest)};
  if (mode == "-p")
    if (const WindowHandle window = WindowAfterSwitch(rest)) return {StartMode::Preview, window};
  if (mode == "/s") return {StartMode::Saver, 0};
  if (mode == "/c" || mode == "-c") return {StartMode::Settings, WindowAfterSwitch(rest)};
  return {StartMode::Settings, 0};
}

Form1::Form1(Host& host, Form1Window& window, NastaveniRecord& nastaveni)
    : host_(host), window_(window), nastaveni_(nastaveni) {}

void Form1::Form_Load() {
  // The mode is known before the reads so that a stored number that does not convert can be
  // repaired: in settings mode the report is shown and the key's default used, so the dialog
  // opens and its save writes a readable value. Every other mode ends with the report.
  // The preview puts no box before the control panel: it ends quietly.
  const StartRequest start = ParseStart(host_.CommandLine());
  const StartMode mode = start.mode;
  ReadSaverSettings(host_.Store(), host_.Numbers(), host_.ProgramFolder(), nastaveni_,
                    [&](const SettingConversionError& error) {
                      if (mode == StartMode::Preview) host_.EndProcess(1);
                      if (mode != StartMode::Settings) host_.Fatal(error.UserText());
                      host_.ShowMessage(error.UserText(), "", MessageIcon::Critical,
                                        MessageButtons::Ok);
                    });

  // The preview takes no part in the single-instance rule: Windows starts the saver and the
  // settings dialog while its preview runs.
  if (mode != StartMode::Preview && host_.EarlierInstanceRunning()) host_.EndProcess(0);
  window_.SetMaximized();

  switch (mode) {
    case StartMode::Preview:
      if (start.window != 0 && window_.OpenPreview(start.window)) {
        preview_ = true;
        pace_ = FramePace(
            std::chrono::duration_cast<FramePace::Clock::duration>(std::chrono::seconds(1)) /
            kPreviewFramesPerSecond);
        RunSaver();
      }
      window_.Hide();
      host_.EndProcess(0);
    case StartMode::Settings:
      window_.Hide();
      host_.ShowForm(FormId::SettingsDialog, start.window);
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
  LayOut();
  saverShown_ = true;
  window_.Show();
  RunSaver();
}

void Form1::RunSaver() {
  while (!StopRequested()) {
    if (const auto wait = WaitBeforeFrame(); wait > wait.zero())
      host_.WaitForEvents(wait);
    else
      FrameBegins();
    host_.PumpEvents();
  }
  host_.EndProcess(0);
}

bool Form1::StopRequested() {
  return Konec_ != kFalse || unloaded_ || (preview_ && !window_.PreviewParentAlive());
}

FramePace::Clock::duration Form1::WaitBeforeFrame() const {
  if (displayOff_) return kPausedWait;
  return pace_.WaitBefore(host_.Now());
}

void Form1::FrameBegins() {
  pace_.FrameBegins(host_.Now());
}

void Form1::LayOut() {
  const MonitorLayout layout = LayOutMonitors(window_.Monitors());
  if (!layout.viewports.empty()) window_.Place(layout.window);
  viewports_ = layout.viewports;
  ++layoutCount_;
}

void Form1::Form_DisplayChange() {
  if (saverShown_ && !unloaded_) LayOut();
}

void Form1::Form_DisplayState(DisplayState state) {
  displayOff_ = PausesDrawing(state);
}

void Form1::Form_KeyPress() {
  if (preview_) return;  // the preview is only looked at
  Konec_ = kTrue;
  window_.Unload();
}

void Form1::Form_MouseMove() {
  if (preview_) return;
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
