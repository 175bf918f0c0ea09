// Form2, the settings dialog: the state of its controls, its handlers, the save routine, the two
// file choosers and the polygon count. Its Win32 window is Form2Win32.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/ControlState.h"
#include "platform/Host.h"
#include "settings/Settings.h"

namespace kordava {

// The pictures of the dialog; the view maps them to its resources.
enum Form2Picture : int {
  kPictureNone = 0,
  kPicturePoints = 1,      // three small red plus-shaped points
  kPictureWire = 2,        // a red triangle's outline
  kPictureSolid = 3,       // a filled red triangle
  kPictureBackHidden = 4,  // picture A: wire cube, back side faded
  kPictureBackShown = 5,   // picture B: wire cube, all drawn in black
};

// What the dialog needs of its window.
class Form2Window {
 public:
  virtual ~Form2Window() = default;
  virtual WindowHandle Handle() = 0;
};

// The 3D layer's part in a polygon count: attach an engine to `window`, load `modelPath` into a
// new mesh, read its polygon total, release the engine. Throws on an engine failure.
class PolygonCounter {
 public:
  virtual ~PolygonCounter() = default;
  virtual std::int32_t Count(WindowHandle window, const std::string& modelPath) = 0;
};

// The count over our engine. The engine and scene are made at the first use within a count and
// dropped after a successful one; after a failure they stay and the next count attaches the same
// engine again. The last counted mesh is kept until the next count replaces it.
std::unique_ptr<PolygonCounter> MakeEnginePolygonCounter();

// The open-file dialog shared by both choosers (what they set of it, and the last chosen name).
struct CommonDialog {
  bool cancelError = false;  // a cancel is reported as a failure
  std::string filter;        // "description|pattern|..." pairs
  std::string fileName;      // the last full path chosen, offered at the next opening
};

class Form2 {
 public:
  Form2(Host& host, NastaveniRecord& nastaveni, Form2Window& window, PolygonCounter& counter);
  Form2(const Form2&) = delete;
  Form2& operator=(const Form2&) = delete;

  // The client area, in twips.
  static constexpr int kClientWidth = 4695;
  static constexpr int kClientHeight = 5295;
  static constexpr char kCaption[] = "Nastavení";

  // Runs before the window becomes visible.
  void Form_Load();
  // The pointer over the dialog's own surface, outside every control.
  void Form_MouseMove();
  // The close box: asks whether to save when something was changed, then ends the process.
  [[noreturn]] void Form_Unload();

  void HScroll1_Change();
  void HScroll1_Scroll();
  void HScroll2_Change();
  void HScroll2_Scroll();
  void HScroll3_Change();
  void HScroll3_Scroll();
  void HScroll4_Change();
  void HScroll4_Scroll();
  void HScroll5_Change();
  void HScroll5_Scroll();
  void HScroll6_Change();
  void HScroll6_Scroll();

  void Image1_Click();  // render mode "1", points
  void Image2_Click();  // render mode "2", wire frame
  void Image3_Click();  // render mode "3", solid
  void Image4_Click();  // back faces shown / hidden

  // Resets of one bar each to its default.
  void Label4_Click();
  void Label6_Click();
  void Label8_Click();
  void Label15_Click();
  void Label16_Click();
  void Label18_Click();

  void Label10_Click();              // "Textura :"
  void Label11_Click();              // "Model :"
  void Label12_Click();              // "Zobrazit texturu": the texture viewer
  void Label3_Click();               // the about box
  [[noreturn]] void Label2_Click();  // "> > O K <<": save and end
  [[noreturn]] void Label1_Click();  // "> > Z R U Š I T < <": end without saving

  void Label1_MouseMove();
  void Label2_MouseMove();
  void Label10_MouseMove();
  void Label11_MouseMove();
  void Label12_MouseMove();

  // Writes all twelve keys, changed or not.
  void UlozNastaveni();
  // Let the user pick the texture / the model; a cancel or any failure ends them quietly.
  void VyberTexturu();
  void VyberModel();
  // Shows the polygon count of the model in Label20.
  void SpocitejPolygony();

  std::int16_t Zmeneno = kFalse;        // set when the user changed something
  std::int16_t ZobrazitHrany = kFalse;  // back faces shown (-1) or hidden (0)

  // The controls, in the order the dialog lays them out. Places are in twips inside their
  // container: Frame1 holds Label4 to Label9 and HScroll1 to HScroll3, Frame2 holds Image1 to
  // Image3 and Shape1, everything else lies on the dialog.
  Label Label3;
  Frame Frame1;
  Label Label4, Label5, Label6, Label7, Label8, Label9;
  ScrollBar HScroll1, HScroll2, HScroll3;
  CheckBox Check1, Check2;
  Image Image4, Image5, Image6;
  Frame Frame2;
  Image Image1, Image2, Image3;
  Shape Shape1;
  Label Label10, Label12;
  TextBox Text1;
  Label Label11, Label20;
  TextBox Text2;
  Label Label13;
  Line Line1, Line2;
  Label Label15, Label14;
  ScrollBar HScroll4;
  Label Label16, Label17;
  ScrollBar HScroll5;
  Label Label18, Label19;
  ScrollBar HScroll6;
  Label Label2, Label1;
  CommonDialog CommonDialog1;

 private:
  void SetRenderMode(char mode, int left);
  void ShowRotation(ScrollBar& bar, float& field, Label& label);
  void ShowFiltering();
  void ShowOpacity();
  void ShowZoom();
  // The open-file dialog with `filter`; the chosen path, or nothing on a cancel.
  std::optional<std::string> ChooseFile(const char* filter);

  Host& host_;
  NastaveniRecord& nastaveni_;
  Form2Window& window_;
  PolygonCounter& counter_;
};

// The path names a picture that the texture viewer shows: it ends in "jpg" or "bmp", in any
// letter case.
bool IsViewableTexture(std::string_view path);

// The scroll-bar position for a stored number: to the nearest whole number (halves to even),
// kept inside the bar's range. `clamped` tells whether the range cut it.
struct BarPosition {
  std::int16_t value;
  bool clamped;
};
BarPosition PositionFor(const ScrollBar& bar, float stored);

}  // namespace kordava
