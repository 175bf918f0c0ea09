// The settings dialog's logic: loading, the controls' notifications, saving and closing.
#include "dialogs/settings/Form2.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kordava {
namespace {

// Keeps the dialog's controls as plain state and turns notifications into changes of that state
// and of the shared settings record. Form_Load fills the record from the store, asks for a missing
// texture or model, and moves the bars, whose Change handlers bring fields and labels into line.
// Scroll handlers and the click handlers that edit a setting also raise Zmeneno, which Form_Unload
// consults before offering to save. UlozNastaveni then walks the settings table and takes each
// value from its control or its record field. The ways out of the dialog end in the host's
// EndProcess, so a save has to come before that call.
constexpr char kTextureMissing[] = "Textura nenalezena!";
constexpr char kModelMissing[] = "Model nenalezen!";
constexpr char kSavePrompt[] = "Přejete si před uzavřením okna uložit nastavení?";
constexpr char kTextureFilter[] = "JPG File|*.jpg|BMP File|*.bmp|Vše|*.*";
constexpr char kModelFilter[] = "3DS Model|*.3ds|Vše|*.*";
constexpr char kPolygonCount[] = "Počet poligonů : ";
constexpr char kResetToolTip[] = "Původní hodnota";  // tooltip of the reset labels

// The left edges of Shape1 around Image1, Image2 and Image3.
constexpr int kMarkerPoints = 0;
constexpr int kMarkerWire = 600;
constexpr int kMarkerSolid = 1200;

Label MakeLabel(Place place, std::string text, std::string toolTip = {}) {
  Label label;
  label.place = place;
  label.text = std::move(text);
  label.toolTip = std::move(toolTip);
  return label;
}

// Bold labels are auto-sized as well, so the width in their place is only a starting value.
Label Bold(Label label) {
  label.font = FontKind::Bold;
  label.autoSize = true;
  return label;
}

Label AutoSized(Label label) {
  label.autoSize = true;
  return label;
}

Label Centred(Label label) {
  label.alignment = Alignment::Center;
  return label;
}

// A bar over the range the setting's table entry gives, standing at `value` before loading.
ScrollBar MakeBar(Place place, Key key, std::int16_t value) {
  const SettingInfo& info = InfoOf(key);
  ScrollBar bar(info.barLeft, info.barRight, value);
  bar.place = place;
  return bar;
}

Image MakeImage(Place place, int picture, std::string toolTip, bool visible = true) {
  Image image;
  image.place = place;
  image.picture = picture;
  image.toolTip = std::move(toolTip);
  image.visible = visible;
  return image;
}

CheckBox MakeCheck(Place place, std::string text, std::string toolTip = {}) {
  CheckBox check;
  check.place = place;
  check.text = std::move(text);
  check.toolTip = std::move(toolTip);
  return check;
}

TextBox MakePathBox(Place place) {
  TextBox box;
  box.place = place;
  // Read-only, so the text changes only through Form_Load and the choosers and keeps matching the
  // path in the record.
  box.readOnly = true;
  box.foreColor = kBlack;
  return box;
}

}  // namespace

bool IsViewableTexture(std::string_view path) {
  // Shorter paths stop here, because the subtraction below is unsigned and would wrap round.
  if (path.size() < 3) return false;
  // Only the last three characters count, not the dot: "photo.JPG" passes, while "photo.jpeg"
  // gives "peg" and fails.
  std::string tail(path.substr(path.size() - 3));
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of accented letters can be.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == "jpg" || tail == "bmp";
}

BarPosition PositionFor(const ScrollBar& bar, float stored) {
  // A value far outside is first brought next to the range, so rounding stays in 16 bits.
  const float nearRange = std::clamp(stored, bar.low() - 1.0f, bar.high() + 1.0f);
  const std::int16_t rounded = SingleToInteger(nearRange);
  const std::int16_t value = std::clamp(rounded, bar.low(), bar.high());
  return {value, value != rounded};
}

// Sets up the state the dialog has before loading; neither the store nor any file is touched yet.
// Places of controls inside a frame count from that frame's corner.
Form2::Form2(Host& host, NastaveniRecord& nastaveni, Form2Window& window, PolygonCounter& counter)
    : host_(host), nastaveni_(nastaveni), window_(window), counter_(counter) {
  Label3 = Centred(MakeLabel({0, 0, 4725, 195}, ". . .   o   p r o g r a m u   . . ."));
  Label3.opaque = true;
  Label3.backColor = kButtonShadowColor;
  Label3.foreColor = kWhite;
  Label3.pointer = Pointer::ArrowQuestion;

  Frame1.place = {120, 240, 4455, 1335};
  Frame1.text = "Rotace";
  Label4 = AutoSized(MakeLabel({120, 240, 105, 195}, "X", kResetToolTip));
  HScroll1 = MakeBar({360, 240, 3495, 255}, Key::RotaceX, 0);
  Label5 = Centred(MakeLabel({3960, 240, 345, 195}, "0"));
  Label6 = AutoSized(MakeLabel({120, 600, 105, 195}, "Y", kResetToolTip));
  HScroll2 = MakeBar({360, 600, 3495, 255}, Key::RotaceY, 0);
  Label7 = Centred(MakeLabel({3960, 600, 345, 195}, "0"));
  Label8 = AutoSized(MakeLabel({120, 960, 105, 195}, "Z", kResetToolTip));
  HScroll3 = MakeBar({360, 960, 3495, 255}, Key::RotaceZ, 0);
  Label9 = Centred(MakeLabel({3960, 960, 345, 195}, "0"));

  Check1 = MakeCheck({120, 1680, 2175, 195}, "Zobrazí texturu jako odraz");
  Check2 = MakeCheck({120, 1920, 1335, 255}, "Zobrazit FPS", "Zobrazit počet snímků za sekundu");
  // Image4 starts with the "hidden" picture and Image5 with the "shown" one, matching
  // ZobrazitHrany at kFalse. Image4_Click relies on the two agreeing.
  Image4 =
      MakeImage({2400, 1740, 360, 360}, kPictureBackHidden, "Zap./Vyp. zobrazení zadní strany");
  Image5 = MakeImage({2040, 2040, 360, 360}, kPictureBackShown, "", false);
  Image6 = MakeImage({2400, 2040, 360, 360}, kPictureBackShown, "", false);

  Frame2.place = {2880, 1680, 1695, 495};
  Frame2.bordered = false;
  Image1 = MakeImage({0, 60, 360, 360}, kPicturePoints, "Bodový model");
  Image2 = MakeImage({600, 60, 360, 360}, kPictureWire, "Drátový model");
  Image3 = MakeImage({1200, 60, 360, 360}, kPictureSolid, "Pevný model");
  Shape1.place = {kMarkerSolid, 60, 375, 375};

  Label10 = Bold(MakeLabel({120, 2280, 915, 240}, "Textura :"));
  Label12 = Bold(MakeLabel({3000, 2280, 1590, 240}, "Zobrazit texturu",
                           "Zobrazit texturu (pouze *.JPG a *.BMP)"));
  Text1 = MakePathBox({120, 2520, 4455, 285});
  Label11 = Bold(MakeLabel({120, 2880, 780, 240}, "Model :"));
  Label20 = Bold(MakeLabel({2730, 2880, 1875, 240}, std::string(kPolygonCount) + "0"));
  Label20.alignment = Alignment::Right;
  Text2 = MakePathBox({120, 3120, 4455, 285});

  Label13 = MakeLabel({480, 3480, 735, 195}, "Rozšířené");
  Line1 = {120, 3600, 360, 3600};
  Line2 = {1320, 3600, 4560, 3600};

  Label15 = AutoSized(MakeLabel({120, 3720, 1155, 195}, "Filtrování textury", kResetToolTip));
  HScroll4 = MakeBar({1320, 3720, 2775, 255}, Key::Filtrovani, 0);
  Label14 = AutoSized(MakeLabel({4200, 3720, 165, 195}, "0x"));
  Label16 = AutoSized(MakeLabel({120, 4080, 840, 195}, "Průhlednost", kResetToolTip));
  HScroll5 = MakeBar({1320, 4080, 2775, 255}, Key::Pruhlednost, 100);
  Label17 = AutoSized(MakeLabel({4200, 4080, 210, 195}, "0%"));
  Label18 = AutoSized(MakeLabel({120, 4440, 405, 195}, "Zoom", kResetToolTip));
  HScroll6 = MakeBar({1320, 4440, 2775, 255}, Key::Velikost, 100);
  Label19 = AutoSized(MakeLabel({4200, 4440, 165, 195}, "1x"));
  Label19.opaque = true;

  Label2 = Bold(MakeLabel({240, 4920, 1035, 240}, "> > O K <<", "Uložit a zavřít"));
  Label2.foreColor = kBlack;
  Label1 = Bold(MakeLabel({2640, 4920, 1860, 240}, "> > Z R U Š I T < <", "Zavřít bez uložení"));

  // Connected last, so the starting positions above raise no Change. The fixed label texts already
  // fit them: opacity 100 reads "0%" and zoom 100 reads "1x". The handlers capture `this`, which
  // is one reason the form cannot be copied.
  HScroll1.Change = [this] { HScroll1_Change(); };
  HScroll1.Scroll = [this] { HScroll1_Scroll(); };
  HScroll2.Change = [this] { HScroll2_Change(); };
  HScroll2.Scroll = [this] { HScroll2_Scroll(); };
  HScroll3.Change = [this] { HScroll3_Change(); };
  HScroll3.Scroll = [this] { HScroll3_Scroll(); };
  HScroll4.Change = [this] { HScroll4_Change(); };
  HScroll4.Scroll = [this] { HScroll4_Scroll(); };
  HScroll5.Change = [this] { HScroll5_Change(); };
  HScroll5.Scroll = [this] { HScroll5_Scroll(); };
  HScroll6.Change = [this] { HScroll6_Change(); };
  HScroll6.Scroll = [this] { HScroll6_Scroll(); };
}

ScrollBar& Form2::Bar(DialogControl control) {
  switch (control) {
    case DialogControl::HScroll1:
      return HScroll1;
    case DialogControl::HScroll2:
      return HScroll2;
    case DialogControl::HScroll3:
      return HScroll3;
    case DialogControl::HScroll4:
      return HScroll4;
    case DialogControl::HScroll5:
      return HScroll5;
    case DialogControl::HScroll6:
      return HScroll6;
    // The controls without a bar are listed instead of using a default, so a compiler that checks
    // enum switches can point out a new one.
    case DialogControl::Check1:
    case DialogControl::Check2:
    case DialogControl::Image4:
    case DialogControl::Text1:
    case DialogControl::Text2:
    case DialogControl::Shape1:
      break;
  }
  throw std::logic_error("the setting has no bar");
}

// Files are settled before anything is shown from them: the choosers may replace a missing path,
// and colours, texts and the polygon count then use the final one. The bars are moved through
// code, which leads to Change and not Scroll, so loading leaves Zmeneno alone.
void Form2::Form_Load() {
  NastaveniRecord& n = nastaveni_;
  Text1.foreColor = kBlack;
  Text2.foreColor = kBlack;
  for (Key key : {Key::RotaceX, Key::RotaceY, Key::RotaceZ}) Read(key);
  Read(Key::Odraz);
  Check1.checked = n.Odraz == kTrue;
  Read(Key::SFPS);
  Check2.checked = n.SFPS == kTrue;
  Read(Key::Textura);
  Read(Key::Model);
  // The chooser may be cancelled, in which case the missing path simply stays.
  if (!host_.IsPresentFile(n.Textura)) {
    host_.ShowMessage(kTextureMissing, "", MessageIcon::Critical, MessageButtons::Ok);
    VyberTexturu();
  }
  if (!host_.IsPresentFile(n.Model)) {
    host_.ShowMessage(kModelMissing, "", MessageIcon::Critical, MessageButtons::Ok);
    VyberModel();
  }
  // Checked again after both choosers, so the path turns red only if it is still missing.
  Text1.foreColor = host_.IsPresentFile(n.Textura) ? kBlack : kRed;
  Text2.foreColor = host_.IsPresentFile(n.Model) ? kBlack : kRed;
  LoadRenderMode();
  Read(Key::Filtrovani);
  Read(Key::Pruhlednost);
  // The zoom is stored in percent but its field is a factor, so it cannot go through ShowOnBar,
  // which puts a field on its bar unscaled. A stored 150 moves the bar to 150, and ShowZoom makes
  // the field 1.5.
  HScroll6.SetValue(PositionFor(HScroll6, ReadStoredNumber(Key::Velikost)).value);
  LoadBackFaces();
  Text1.text = n.Textura;
  Text2.text = n.Model;
  for (Key key : {Key::RotaceX, Key::RotaceY, Key::RotaceZ, Key::Filtrovani, Key::Pruhlednost})
    ShowOnBar(key);
  // This depends on the path's ending alone, not on whether the file exists.
  Label12.enabled = IsViewableTexture(n.Textura);
  SpocitejPolygony();
}

// The saver window's start-up has already read the keys that have a field and reported a stored
// value that is no number or no text; here such a key just takes its default, so the dialog
// opens and its save repairs it.
void Form2::Read(Key key) {
  const SettingInfo& info = InfoOf(key);
  ReadInto(host_.Store(), info, info.dialogReads, host_.Numbers(), host_.ProgramFolder(),
           nastaveni_, [](const SettingConversionError&) {});
}

// Returns the number as stored, without touching the record; the zoom needs it because its field
// has another scale.
float Form2::ReadStoredNumber(Key key) {
  const SettingInfo& info = InfoOf(key);
  return ReadNumber(host_.Store(), info, info.dialogReads, host_.Numbers(),
                    [](const SettingConversionError&) {});
}

void Form2::ShowOnBar(Key key) {
  // A stored value beyond its bar is cut to the bar's end, and the field with it, so that the
  // bar, its label and what is saved agree even when the bar does not move.
  const SettingInfo& info = InfoOf(key);
  // std::get throws unless the setting's field is a float, and Bar throws if it has no scroll bar,
  // so only keys with both may be passed.
  float& field = nastaveni_.*std::get<float NastaveniRecord::*>(info.field);
  ScrollBar& bar = Bar(info.control);
  const BarPosition position = PositionFor(bar, field);
  // With a filtering of 250 on a bar of 0 to 100, the field becomes 100 here, before the bar is
  // set. If the bar already stood at 100 and raised no Change, the field would otherwise keep 250.
  if (position.clamped) field = position.value;
  bar.SetValue(position.value);
}

void Form2::LoadRenderMode() {
  // Only the dialog reads the render mode as a number, so it alone reports one that is none; the
  // marker and the field then take the default, and saving writes a readable value.
  const SettingInfo& info = InfoOf(Key::RMod);
  Read(Key::RMod);
  double mode = 0;
  try {
    mode = ReadDouble(info.key, nastaveni_.RMod, host_.Numbers());
  } catch (const SettingConversionError& error) {
    host_.ShowMessage(error.UserText(), "", MessageIcon::Critical, MessageButtons::Ok);
    // The default replaces the text before the second conversion, so the marker and the value a
    // save writes come from the same text.
    nastaveni_.RMod = std::string(info.defaultText);
    mode = ReadDouble(info.key, nastaveni_.RMod, host_.Numbers());
  }
  // Mode 1 puts the marker at 0 and mode 2 at 600; any other number falls to the solid picture at
  // 1200.
  Shape1.place.left = mode == 1 ? kMarkerPoints : mode == 2 ? kMarkerWire : kMarkerSolid;
}

void Form2::LoadBackFaces() {
  // The saver window's start-up does not read the back faces, so the dialog reports a value that
  // is no text itself, and opens with them hidden.
  const SettingInfo& info = InfoOf(Key::Hrany);
  try {
    // The click is used as a toggle, which gives "shown" only while ZobrazitHrany is still kFalse.
    // Running this twice on one form would hide the back faces again.
    if (ReadExactlyOne(host_.Store(), info, info.dialogReads)) Image4_Click();
  } catch (const SettingConversionError& error) {
    host_.ShowMessage(error.UserText(), "", MessageIcon::Critical, MessageButtons::Ok);
  }
}

// Undoes the red that the labels' own MouseMove handlers set. Those handlers never clear it, so
// the highlight lasts until the pointer reaches the bare surface.
void Form2::Form_MouseMove() {
  for (Label* label : {&Label1, &Label2, &Label10, &Label11, &Label12})
    label->foreColor = kButtonTextColor;
}

void Form2::Form_Unload() {
  // The flag is tested first, so an unchanged dialog closes without a question. Any answer but Yes
  // goes on to end the process unsaved.
  if (Zmeneno != kFalse && host_.ShowMessage(kSavePrompt, "", MessageIcon::Warning,
                                             MessageButtons::YesNo) == MessageAnswer::Yes)
    UlozNastaveni();
  host_.EndProcess(0);
}

// The field takes the bar's raw value and only the label is scaled: position 25 stores 25 and
// shows 0.25.
void Form2::ShowRotation(ScrollBar& bar, float& field, Label& label) {
  field = bar.value();
  label.text = SingleToText(static_cast<float>(field / 100.0), host_.Numbers());
}

// The field keeps the bar's value and the label shows a tenth of it: 25 is shown as 2.5 followed
// by "x".
void Form2::ShowFiltering() {
  nastaveni_.Filtrovani = HScroll4.value();
  Label14.text =
      SingleToText(static_cast<float>(nastaveni_.Filtrovani / 10.0), host_.Numbers()) + "x";
}

// The field holds opacity while the label shows transparency, so a bar at 70 stores 70 and reads
// "30%".
void Form2::ShowOpacity() {
  nastaveni_.Pruhlednost = HScroll5.value();
  Label17.text =
      SingleToText(static_cast<float>(100.0 - nastaveni_.Pruhlednost), host_.Numbers()) + "%";
}

// Here the field itself is scaled, unlike the other bars: position 150 stores 1.5. That is why
// saving goes back to the bar for the percent.
void Form2::ShowZoom() {
  nastaveni_.Velikost = static_cast<float>(HScroll6.value() / 100.0);
  Label19.text = SingleToText(nastaveni_.Velikost, host_.Numbers()) + "x";
}

void Form2::HScroll1_Change() {
  ShowRotation(HScroll1, nastaveni_.RotaceX, Label5);
}
void Form2::HScroll2_Change() {
  ShowRotation(HScroll2, nastaveni_.RotaceY, Label7);
}
void Form2::HScroll3_Change() {
  ShowRotation(HScroll3, nastaveni_.RotaceZ, Label9);
}
void Form2::HScroll4_Change() {
  ShowFiltering();
}
void Form2::HScroll5_Change() {
  ShowOpacity();
}
void Form2::HScroll6_Change() {
  ShowZoom();
}

// A Scroll does the work of Change and then marks the settings as changed. Change must not set the
// flag itself, since it also runs when loading moves a bar.
void Form2::HScroll1_Scroll() {
  HScroll1_Change();
  Zmeneno = kTrue;
}
void Form2::HScroll2_Scroll() {
  HScroll2_Change();
  Zmeneno = kTrue;
}
void Form2::HScroll3_Scroll() {
  HScroll3_Change();
  Zmeneno = kTrue;
}
void Form2::HScroll4_Scroll() {
  HScroll4_Change();
  Zmeneno = kTrue;
}
void Form2::HScroll5_Scroll() {
  HScroll5_Change();
  Zmeneno = kTrue;
}
void Form2::HScroll6_Scroll() {
  HScroll6_Change();
  Zmeneno = kTrue;
}

// The mode is kept as one-character text, the form in which LoadRenderMode reads it and the save
// writes it. `left` has to be the marker position belonging to that mode.
void Form2::SetRenderMode(char mode, int left) {
  nastaveni_.RMod = std::string(1, mode);
  Shape1.place.left = left;
  Zmeneno = kTrue;
}

// Only the control's state turns over; the record's Odraz field is not updated. The save reads
// Check1 directly.
void Form2::Check1_Click() {
  Check1.checked = !Check1.checked;
}
void Form2::Check2_Click() {
  Check2.checked = !Check2.checked;
}

void Form2::Image1_Click() {
  SetRenderMode('1', kMarkerPoints);
}
void Form2::Image2_Click() {
  SetRenderMode('2', kMarkerWire);
}
void Form2::Image3_Click() {
  SetRenderMode('3', kMarkerSolid);
}

void Form2::Image4_Click() {
  // The pictures go round through the spare slot Image6.
  Image6.picture = Image4.picture;
  // From pictures 4 and 5, the spare takes 4, Image4 becomes 5 and Image5 gets 4 back from the
  // spare, so two clicks restore the start.
  Image4.picture = Image5.picture;
  Image5.picture = Image6.picture;
  // Complementing all bits swaps 0 and -1, the two values the flag may hold. Any other value would
  // never compare equal to kTrue or kFalse.
  ZobrazitHrany = static_cast<std::int16_t>(~ZobrazitHrany);
}

void Form2::Label4_Click() {
  ResetBar(Key::RotaceX);
}
void Form2::Label6_Click() {
  ResetBar(Key::RotaceY);
}
void Form2::Label8_Click() {
  ResetBar(Key::RotaceZ);
}
void Form2::Label15_Click() {
  ResetBar(Key::Filtrovani);
}
void Form2::Label16_Click() {
  ResetBar(Key::Pruhlednost);
}
void Form2::Label18_Click() {
  ResetBar(Key::Velikost);
}

void Form2::ResetBar(Key key) {
  const SettingInfo& info = InfoOf(key);
  // The default comes from the settings table, so it is parsed with a fixed number format and not
  // the host's. It is in the bar's own units, percent for the zoom. Field and label follow through
  // the bar's Change.
  Bar(info.control).SetValue(SingleToInteger(TextToSingle(info.defaultText, NumberFormat{})));
  Zmeneno = kTrue;
}

void Form2::Label10_Click() {
  VyberTexturu();
  Zmeneno = kTrue;
}

void Form2::Label11_Click() {
  VyberModel();
  Zmeneno = kTrue;
}

void Form2::Label12_Click() {
  if (!Label12.enabled) return;  // a disabled label raises nothing
  host_.ShowForm(FormId::TextureViewer, 0);
}

void Form2::Label3_Click() {
  host_.ShowForm(FormId::AboutBox, window_.Handle());
}

void Form2::Label2_Click() {
  // The save must come first because EndProcess does not return.
  UlozNastaveni();
  host_.EndProcess(0);
}

void Form2::Label1_Click() {
  host_.EndProcess(0);
}

void Form2::WindowDestroyed() {
  host_.EndProcess(0);
}

void Form2::Label1_MouseMove() {
  Label1.foreColor = kRed;
}
void Form2::Label2_MouseMove() {
  Label2.foreColor = kRed;
}
void Form2::Label10_MouseMove() {
  Label10.foreColor = kRed;
}
void Form2::Label11_MouseMove() {
  Label11.foreColor = kRed;
}
void Form2::Label12_MouseMove() {
  // A disabled label stays in its normal colour, in step with Label12_Click, which ignores it.
  if (Label12.enabled) Label12.foreColor = kRed;
}

// The table drives the save: each entry's control decides where its text comes from, so a new
// setting needs a control handled in this switch.
void Form2::UlozNastaveni() {
  SettingsStore& store = host_.Store();
  // Fetched once, so the numbers of one save share the same format.
  const NumberFormat format = host_.Numbers();
  const NastaveniRecord& n = nastaveni_;
  for (const SettingInfo& info : kSettings) {
    std::string text;
    switch (info.control) {
      case DialogControl::Check1:
        text = TruthText(Check1.checked);
        break;
      case DialogControl::Check2:
        text = TruthText(Check2.checked);
        break;
      case DialogControl::Image4:
        // The flag holds the back-face state; the pictures only mirror it, so they are not
        // consulted.
        text = TruthText(ZobrazitHrany == kTrue);
        break;
      case DialogControl::Text1:
      case DialogControl::Text2:
      case DialogControl::Shape1:
        // Paths and render mode come from the record, not from the text boxes or the marker.
        // std::get throws if the table gives such a control a field that is not text.
        text = n.*std::get<std::string NastaveniRecord::*>(info.field);
        break;
      case DialogControl::HScroll1:
      case DialogControl::HScroll2:
      case DialogControl::HScroll3:
      case DialogControl::HScroll4:
      case DialogControl::HScroll5:
      case DialogControl::HScroll6:
        // The field as a number, the zoom as the bar's whole percent.
        text = info.type == SettingType::Percent
                   ? PercentText(Bar(info.control).value())
                   : NumberText(n.*std::get<float NastaveniRecord::*>(info.field), format);
        break;
    }
    WriteSetting(store, info.written, text);
  }
}

std::optional<std::string> Form2::ChooseFile(const char* filter) {
  CommonDialog1.cancelError = true;
  CommonDialog1.filter = filter;
  OpenFileRequest request{CommonDialog1.filter, CommonDialog1.fileName, window_.Handle()};
  std::optional<std::string> chosen = host_.ShowOpenFile(request);
  // Updated only after a choice, so a cancel keeps the previous name. Both choosers share it: a
  // texture just picked is offered when the model chooser opens next.
  if (chosen) CommonDialog1.fileName = *chosen;
  return chosen;
}

void Form2::VyberTexturu() {
  // Any failure from here on, a cancel included, ends the chooser quietly; what it has done stays.
  try {
    const std::optional<std::string> chosen = ChooseFile(kTextureFilter);
    if (!chosen) return;
    nastaveni_.Textura = *chosen;
    Text1.text = nastaveni_.Textura;
    // The viewer label follows each new path, so picking a file that is neither jpg nor bmp
    // disables it.
    Label12.enabled = IsViewableTexture(nastaveni_.Textura);
  } catch (const std::exception&) {
  }
}

void Form2::VyberModel() {
  try {
    const std::optional<std::string> chosen = ChooseFile(kModelFilter);
    if (!chosen) return;
    nastaveni_.Model = *chosen;
    Text2.text = nastaveni_.Model;
    // Comes last, so an engine failure while counting leaves the new model path and its text in
    // place.
    SpocitejPolygony();
  } catch (const std::exception&) {
  }
}

void Form2::SpocitejPolygony() {
  // The count comes before the label is touched, so a failure keeps the old figure. VyberModel
  // swallows the exception, whereas in Form_Load it passes on to the caller.
  const std::int32_t total = counter_.Count(window_.Handle(), nastaveni_.Model);
  Label20.text = kPolygonCount + std::to_string(total);
}

}  // namespace kordava
