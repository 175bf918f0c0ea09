// Form4's handlers and its two message texts.
#include "dialogs/about/Form4.h"

#include <initializer_list>

namespace kordava {
namespace {

// The break goes before a line, and only once `text` holds something, so {"a", "b"} gives "a\r\nb"
// with nothing after the last. Empty lines at the start therefore leave no break, and an empty
// list gives an empty text.
std::string JoinLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace

std::string EngineMessageText() {
  return JoinLines({
      "Napsáno v C++ a VB6 s podporou DirectX 8.1",
      "Plná podpora DirectX 8.1 a DirectX 9.0",
      "Optimalizovaná podpora Hardware T&L",
      "Podpora hardwarového DirectX nasvětlování (simulace až 8. světel)",
      "Rychlý render terénu z bitmapy",
      "Rendrovaci engine BSP map s PVS/Lightmapping",
      "Podpora modelů 3DS, X, MDL, MD2, MD3",
      "Podpora bumpmap textur",
      "Optimalizované dynamické stíny",
      "2D prostředí s vlastními fonty",
      "Podpora DirectSound, DirectMusic, DirectShow",
      "Hardwarové/Softwarové mixování zvuků",
      "Podpora formátů zvuků : MP3, WAV, MOD, SM3, IT, MID, RMI, SGT",
      "Podpora 3D zvuků",
      "Zvukové efekty (echo atd.)",
      "Více na www.truevision3d.example",
  });
}

std::string MakerMessageText() {
  return JoinLines({
      "Tvorba freeware&shareware Software a elektroniky",
      "Více na www.varnel.example",
  });
}

// Only a reference to `host` is kept, so the host must outlive the form. Image1 gets its place
// here but its picture stays 0 (none) until Form_Load.
Form4::Form4(Host& host) : host_(host) {
  // For labels sized to their text; Label7 and Label8 are set apart below because they keep fixed
  // boxes and centre their text.
  const auto label = [](Label& label, std::string_view text, Place place) {
    label.text = text;
    label.place = place;
    label.autoSize = true;
  };
  label(Label1, form4::kLabel1, {120, 120, 2370, 240});
  label(Label2, form4::kLabel2, {720, 480, 3210, 195});
  label(Label3, form4::kLabel3, {720, 840, 2340, 195});
  label(Label4, form4::kLabel4, {720, 1200, 1800, 240});
  label(Label5, form4::kLabel5, {120, 1560, 2295, 195});
  label(Label6, form4::kLabel6, {120, 4560, 3870, 195});
  Label1.font = Label4.font = FontKind::Bold;
  Label4.pointer = Pointer::ArrowQuestion;

  Image1.place = {120, 480, 495, 495};
  Image1.pointer = Pointer::ArrowQuestion;

  // Spans the full client width and ends at 1800 + 2655 = 4455, above Label6 at 4560. What lies on
  // it counts from its corner: Image2's top of 2040 is 3840 in the client area.
  Frame1.place = {0, 1800, 4095, 2655};
  Frame1.bordered = false;
  // These labels are not opaque, so the white text needs the dark panel beneath to be readable.
  for (Label* note : {&Label7, &Label8}) {
    note->foreColor = kWhite;
    note->alignment = Alignment::Center;
  }
  Label7.text = form4::kLabel7;
  Label7.place = {120, 120, 3780, 435};
  Label8.text = form4::kLabel8;
  Label8.place = {120, 600, 3855, 615};
  // At 15 twips a pixel (96 DPI), 2640 x 420 is the banner's own 176 x 28.
  Image3.place = {720, 1440, 2640, 420};
  Image3.picture = form4::kMakerBanner;
  Image2.place = {720, 2040, 2640, 420};
  Image2.picture = form4::kEngineBanner;
  Image3.pointer = Image2.pointer = Pointer::ArrowQuestion;
}

void Form4::Form_Load() {
  Image1.picture = form4::kWindowIcon;
}

void Form4::Image1_Click() {
  host_.ShellOpen(form4::kEngineMakerSite);
}

void Form4::Label4_Click() {
  host_.ShellOpen(form4::kMakerSite);
}

// The text is built anew on each click, and the form's own state does not change.
void Form4::Image2_Click() {
  host_.ShowMessage(EngineMessageText(), form4::kEngineTitle, MessageIcon::Information,
                    MessageButtons::Ok);
}

void Form4::Image3_Click() {
  host_.ShowMessage(MakerMessageText(), form4::kMakerTitle, MessageIcon::Information,
                    MessageButtons::Ok);
}

}  // namespace kordava
