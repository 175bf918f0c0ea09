// Form4, the about box: the program's notes, the engine and maker message boxes, and the two web
// links. It keeps no state of its own beyond its fixed texts.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/ControlState.h"
#include "platform/Host.h"

namespace kordava {

namespace form4 {

inline constexpr std::string_view kCaption = "O programu";

// The label texts. Label6 holds 63 blanks between the version and the identifier.
inline constexpr std::string_view kLabel1 = "Spořič obrazovky v1.0.";
inline constexpr std::string_view kLabel2 = "Vytvořil Petr Dvořák; petr@varnel.example";
inline constexpr std::string_view kLabel3 = "Copyright © 2026 Varnel Software";
inline constexpr std::string_view kLabel4 = "www.varnel.example";
inline constexpr std::string_view kLabel5 = "V y t v o ř e n o   p r o   J a n u";
inline constexpr std::string_view kLabel6 =
    "v1.0.                                                               Id.:30417";
inline constexpr std::string_view kLabel7 =
    "Tento spořič musí být ve složce \"...\\WINDOWS\\system32\".";
inline constexpr std::string_view kLabel8 =
    "Kliknutím na text \"Model\" můžete otevřít model ve formátu 3DS (3DS Max) a kliknutím na "
    "tlačítko \"Textura\" si zvolte texturu (*.JPG, *.BMP, atd.)";

// The sites the links open: the scheme and the host, no path.
inline constexpr std::string_view kEngineMakerSite = "http://www.truevision3d.example";
inline constexpr std::string_view kMakerSite = "http://www.varnel.example";

inline constexpr std::string_view kEngineTitle = "Truevision 3D Engine";
inline constexpr std::string_view kMakerTitle = "Varnel Software";

// The pictures the about box shows, by the form's own numbers.
inline constexpr int kWindowIcon = 1;    // the window's own icon, 32 x 32
inline constexpr int kEngineBanner = 2;  // 176 x 28
inline constexpr int kMakerBanner = 3;   // 176 x 28

// The client area in twips.
inline constexpr int kClientWidth = 4095;
inline constexpr int kClientHeight = 4800;

}  // namespace form4

// The message box texts, lines joined by CR LF with no break after the last.
std::string EngineMessageText();
std::string MakerMessageText();

class Form4 {
 public:
  explicit Form4(Host& host);

  void Form_Load();  // Image1 takes the window's icon

  void Image1_Click();  // the icon: the engine maker's site
  void Label4_Click();  // the maker's address: the maker's site
  void Image2_Click();  // the engine's banner: the engine message box
  void Image3_Click();  // the maker's banner: the maker message box

  std::string Caption{form4::kCaption};
  // Places in twips: of the window's client area, and of Frame1 for the four controls on it.
  Label Label1;  // the program and its version
  Label Label2;  // the author
  Label Label3;  // the copyright
  Label Label4;  // the maker's address: opens the maker's site
  Label Label5;  // the dedication
  Label Label6;  // the version and the identifier
  Image Image1;  // the program's icon: opens the engine maker's site
  Frame Frame1;  // the black panel: no border, no caption
  Label Label7;  // on the panel: where the saver must be
  Label Label8;  // on the panel: how to choose a model and a texture
  Image Image3;  // the maker's banner: the maker message box
  Image Image2;  // the engine's banner: the engine message box

 private:
  Host& host_;
};

}  // namespace kordava
