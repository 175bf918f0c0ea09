// Form3's load, layout, panning and information box.
#include "dialogs/viewer/Form3.h"

#include <algorithm>
#include <cmath>

#include "settings/Numbers.h"

namespace kordava {
namespace {

constexpr float kBar = 17;       // thickness of a scroll bar, and the corner square's side
constexpr float kSmallest = 34;  // below this the client area keeps its last layout that way
constexpr std::int64_t kRangeLimit = 32767;

const std::string_view kCrLf = "\r\n";

std::int16_t RangeOf(std::int64_t span) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(span, -32768, kRangeLimit));
}

// Keeps a position inside the bar's range after the range changed; true when it moved.
bool PullIntoRange(ViewerScrollBar& bar) {
  const std::int16_t low = std::min(bar.Min, bar.Max);
  const std::int16_t high = std::max(bar.Min, bar.Max);
  const std::int16_t value = std::clamp(bar.Value, low, high);
  if (value == bar.Value) return false;
  bar.Value = value;
  return true;
}

// The picture offset for a scroll position; scaled when the overhang exceeds the bar's range.
float OffsetOf(std::int16_t value, std::int64_t span) {
  if (span <= kRangeLimit) return static_cast<float>(value);
  return static_cast<float>(std::llround(static_cast<double>(value) * span / kRangeLimit));
}

}  // namespace

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TextureInformation(const TextureFacts& facts, const NumberFormat& numbers) {
  const float product = facts.Height * facts.Width;
  const std::string unreadable = "soubor nelze přečíst";
  std::string text;
  text += "Rozměr obrázku : " + SingleToText(facts.Width, numbers) + "x" +
          SingleToText(facts.Height, numbers) + " pixelů => " + SingleToText(product, numbers) +
          " pixelů";
  text += kCrLf;
  text += "Cesta k textuře : " + facts.Path;
  text += kCrLf;
  text += "Jméno textury : " + FileNameOf(facts.Path);
  text += kCrLf;
  text += "Velikost souboru : ";
  if (facts.Length) {
    const double kilobytes = RoundHalfEven(static_cast<double>(*facts.Length) / 1024.0, 2);
    text += std::to_string(*facts.Length) + " Bytů = " + DoubleToText(kilobytes, numbers) + " KB";
  } else {
    text += unreadable;
  }
  text += kCrLf;
  text += "Změněno : " + facts.Modified.value_or(unreadable);
  text += kCrLf;
  text += kCrLf;
  text += "Texture Viewer © 2026 Varnel Software";
  text += kCrLf;
  text += "www.varnel.example";
  return text;
}

Form3::Form3(Host& host, NastaveniRecord& nastaveni, PictureLoader loader)
    : host_(host), nastaveni_(nastaveni), loader_(std::move(loader)) {}

bool Form3::Form_Load() {
  const std::string path = nastaveni_.Textura;
  if (!host_.IsPresentFile(path)) return false;
  std::optional<ViewerPicture> picture = loader_(path);
  if (!picture || picture->Width <= 0 || picture->Height <= 0) {
    host_.ShowMessage("Texturu „" + path +
                          "“ nelze zobrazit: soubor není obrázek ve formátu JPG nebo BMP, "
                          "který by šlo přečíst.",
                      "", MessageIcon::Critical, MessageButtons::Ok);
    return false;
  }
  Picture = std::make_shared<const ViewerPicture>(std::move(*picture));
  // Picture2 takes the picture's size and loses its border.
  Picture2 = {0, 0, static_cast<float>(Picture->Width), static_cast<float>(Picture->Height)};
  SetMaxima();
  // At load a scroll bar is only ever disabled; the resize steps that follow judge both ways.
  if (Picture1.Height > Picture2.Height) VScroll1.Enabled = false;
  if (Picture1.Width > Picture2.Width) HScroll1.Enabled = false;
  Caption = "Texture Viewer - " + FileNameOf(path);
  return true;
}

void Form3::Form_Resize(int clientWidth, int clientHeight) {
  const float width = static_cast<float>(clientWidth);
  const float height = static_cast<float>(clientHeight);
  if (height >= kSmallest) {
    HScroll1.Box.Top = height - kBar;
    VScroll1.Box.Height = height - kBar;
    Picture1.Height = height - kBar;
    Image1.Top = height - 16;
  }
  if (width >= kSmallest) {
    HScroll1.Box.Width = width - kBar;
    VScroll1.Box.Left = width - kBar;
    Picture1.Width = width - kBar;
    Image1.Left = width - 16;
  }
  SetMaxima();
  VScroll1.Enabled = !(Picture1.Height > Picture2.Height);
  HScroll1.Enabled = !(Picture1.Width > Picture2.Width);
}

void Form3::SetMaxima() {
  // The sizes are whole pixels, so the differences are exact.
  hSpan_ = std::llround(Picture2.Width - Picture1.Width);
  HScroll1.Max = RangeOf(hSpan_);
  if (PullIntoRange(HScroll1)) HScroll1_Change();
  vSpan_ = std::llround(Picture2.Height - Picture1.Height);
  VScroll1.Max = RangeOf(vSpan_);
  if (PullIntoRange(VScroll1)) VScroll1_Change();
}

void Form3::SetHScroll1(std::int16_t value) {
  HScroll1.Value = value;
  PullIntoRange(HScroll1);
  PanHorizontally();
}

void Form3::SetVScroll1(std::int16_t value) {
  VScroll1.Value = value;
  PullIntoRange(VScroll1);
  PanVertically();
}

void Form3::PanHorizontally() {
  Picture2.Left = -OffsetOf(HScroll1.Value, hSpan_);
}

void Form3::PanVertically() {
  Picture2.Top = -OffsetOf(VScroll1.Value, vSpan_);
}

void Form3::Image1_Click() {
  TextureFacts facts;
  facts.Width = Picture2.Width;
  facts.Height = Picture2.Height;
  facts.Path = nastaveni_.Textura;
  facts.Length = host_.FileLength(facts.Path);
  if (const std::optional<FileTime> modified = host_.FileModified(facts.Path))
    facts.Modified = host_.FormatDateTime(*modified);
  host_.ShowMessage(TextureInformation(facts, host_.Numbers()), kInformationTitle,
                    MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace kordava
