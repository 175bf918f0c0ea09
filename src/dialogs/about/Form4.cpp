// Form4's handlers and its two message texts.
#include "dialogs/about/Form4.h"

#include <initializer_list>

namespace kordava {
namespace {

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

void Form4::Image1_Click() {
  host_.ShellOpen(about::kEngineMakerSite);
}

void Form4::Label4_Click() {
  host_.ShellOpen(about::kMakerSite);
}

void Form4::Image2_Click() {
  host_.ShowMessage(EngineMessageText(), about::kEngineTitle, MessageIcon::Information,
                    MessageButtons::Ok);
}

void Form4::Image3_Click() {
  host_.ShowMessage(MakerMessageText(), about::kMakerTitle, MessageIcon::Information,
                    MessageButtons::Ok);
}

}  // namespace kordava
