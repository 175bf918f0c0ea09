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

  // A click on a check box (or Space on it) turns its state over.
  void Check1_Click();
  void Check2_Click();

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
  // The dialog's window went without a way out of the dialog (each ends the process first):
  // the process ends, as it does with every way out.
  [[noreturn]] void WindowDestroyed();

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
  Label Label3;                // ". . . o p r o g r a m u . . ." banner: opens the about box
  Frame Frame1;                // "Rotace": the three turning speeds
  Label Label4;                // "X": resets the X speed
  Label Label5;                // the X speed as a number
  Label Label6;                // "Y": resets the Y speed
  Label Label7;                // the Y speed as a number
  Label Label8;                // "Z": resets the Z speed
  Label Label9;                // the Z speed as a number
  ScrollBar HScroll1;          // X turning speed, 0..100
  ScrollBar HScroll2;          // Y turning speed, 0..100
  ScrollBar HScroll3;          // Z turning speed, 0..100
  CheckBox Check1;             // texture shown as a reflection
  CheckBox Check2;             // frames-per-second figure shown
  Image Image4;                // back faces shown / hidden: the picture the user clicks
  Image Image5;                // hidden: holds the other back-face picture
  Image Image6;                // hidden: the spare slot the two pictures swap through
  Frame Frame2;                // the render-mode pictures, no border
  Image Image1;                // render mode "1", points
  Image Image2;                // render mode "2", wire frame
  Image Image3;                // render mode "3", solid
  Shape Shape1;                // the marker around the chosen render mode
  Label Label10;               // "Textura :": chooses the texture
  Label Label12;               // "Zobrazit texturu": opens the texture viewer
  TextBox Text1;               // the texture's path, red when the file is missing
  Label Label11;               // "Model :": chooses the model
  Label Label20;               // the model's polygon count
  TextBox Text2;               // the model's path, red when the file is missing
  Label Label13;               // "Rozšířené": heading of the lower part
  Line Line1, Line2;           // the rule either side of Label13
  Label Label15;               // "Filtrování textury": resets the filtering
  Label Label14;               // the filtering as "Nx"
  ScrollBar HScroll4;          // texture filtering, 0..100 (the scene gets a tenth)
  Label Label16;               // "Průhlednost": resets the opacity
  Label Label17;               // the transparency as "N%"
  ScrollBar HScroll5;          // opacity, 100 (opaque, at the left) down to 0
  Label Label18;               // "Zoom": resets the zoom
  Label Label19;               // the zoom as "Nx"
  ScrollBar HScroll6;          // zoom in percent, 0..1000
  Label Label2;                // "> > O K <<": save and close
  Label Label1;                // "> > Z R U Š I T < <": close without saving
  CommonDialog CommonDialog1;  // the open-file dialog of both choosers

 private:
  // The bar that shows a setting (a logic error for a setting that has none).
  ScrollBar& Bar(DialogControl control);
  // The loading steps: a key into its field, a key's stored number, a field onto its bar, the
  // render mode and the back faces.
  void Read(Key key);
  float ReadStoredNumber(Key key);
  void ShowOnBar(Key key);
  void LoadRenderMode();
  void LoadBackFaces();
  // A reset label: the setting's bar back at the default, which counts as a change.
  void ResetBar(Key key);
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

// The path names a picture that the texture viewer is opened for: it ends in "jpg" or "bmp", in
// any letter case (the dialog has always offered the viewer for those two alone).
bool IsViewableTexture(std::string_view path);

// The scroll-bar position for a stored number: to the nearest whole number (halves to even),
// kept inside the bar's range. `clamped` tells whether the range cut it.
struct BarPosition {
  std::int16_t value;
  bool clamped;
};
BarPosition PositionFor(const ScrollBar& bar, float stored);

}  // namespace kordava
