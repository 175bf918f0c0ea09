// Form3's load, layout, panning and information box.
#include "dialogs/viewer/Form3.h"

#include <algorithm>
#include <cmath>

#include "settings/Numbers.h"

namespace kordava {
namespace {

// Form_Load reads the texture path from the settings, has the loader decode it and gives Picture2
// the picture's size; Form_Resize fits Picture1, the bars and the corner picture to the client
// area. Both then call SetMaxima, which derives the overhangs and bar ranges from the two places,
// so it has to run after any change to them. The panning handlers turn a bar's position into a
// negative offset of Picture2. Image1_Click gathers the facts for the message box.
constexpr int kBar = 17;       // thickness of a scroll bar, and the corner square's side
constexpr int kSmallest = 34;  // below this the client area keeps its last layout that way
constexpr std::int64_t kRangeLimit = 32767;

const std::string_view kCrLf = "\r\n";

// Gives a scroll bar a new maximum; a range of 16-bit values stops at kRangeLimit.
void SetMaximum(ScrollBar& bar, std::int64_t span) {
  // The clamp must come before the narrowing: a span of 40000 cast directly would wrap to -25536,
  // while here it becomes 32767.
  bar.SetRange(bar.minimum(),
               static_cast<std::int16_t>(std::clamp<std::int64_t>(span, -32768, kRangeLimit)));
}

// The picture offset for a scroll position; scaled when the overhang exceeds the bar's range.
int OffsetOf(std::int16_t value, std::int64_t span) {
  if (span <= kRangeLimit) return value;
  // The division maps the bar's end exactly onto the full overhang. With a span of 65534, position
  // 16384 gives 32768 and position 32767 gives 65534, so one step moves two pixels.
  return static_cast<int>(std::llround(static_cast<double>(value) * span / kRangeLimit));
}

std::string UnreadableTextureText(const std::string& path, PictureError error) {
  const std::string text = "Texturu „" + path + "“ nelze zobrazit: ";
  if (error == PictureError::NoFile) return text + "soubor nelze přečíst.";
  if (IsTooLarge(error))
    return text + "obrázek je příliš velký (" + TooLargeLimitText(error, kViewerLimits) + ").";
  // Any remaining error ends here, including None, which is what is left when a loader reports no
  // error but returns a picture without area.
  return text + "soubor není obrázek ve formátu JPG, BMP, PNG, GIF ani TGA, který by šlo přečíst.";
}

}  // namespace

std::optional<Picture> LoadViewerPicture(const std::string& path, PictureError* error) {
  return LoadPictureFile(path, error, kViewerLimits);
}

std::string FileNameOf(std::string_view path) {
  // Only a backslash separates; a path that ends in one yields an empty name.
  const size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TextureInformation(const TextureFacts& facts, const NumberFormat& numbers) {
  // The product is single precision too, so above 16777216 it may be rounded: 4097 x 4097 gives
  // 16785408 instead of 16785409.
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
  // Tests for presence, not for a nonzero value: an empty file still reports 0 bytes.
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
    : host_(host), nastaveni_(nastaveni), loader_(std::move(loader)) {
  Picture1.place = {0, 0, 617, 457};
  Picture2.place = {0, 0, 193, 153};
  HScroll1.place = {0, 464, 625, 17};
  VScroll1.place = {624, 0, 17, 465};
  Image1.place = {625, 465, 16, 16};
  Image1.pointer = Pointer::ArrowQuestion;
  Image1.picture = kInformationPicture;
  HScroll1.Change = [this] { HScroll1_Change(); };
  HScroll1.Scroll = [this] { HScroll1_Scroll(); };
  VScroll1.Change = [this] { VScroll1_Change(); };
  VScroll1.Scroll = [this] { VScroll1_Scroll(); };
}

bool Form3::Form_Load() {
  const std::string path = nastaveni_.Textura;
  if (!host_.IsPresentFile(path)) return false;
  PictureError error = PictureError::None;
  std::optional<Picture> picture = loader_(path, &error);
  // Rejecting a picture without area here means Picture2 has a positive size after a successful
  // load.
  if (!picture || picture->width <= 0 || picture->height <= 0) {
    host_.ShowMessage(UnreadableTextureText(path, error), "", MessageIcon::Critical,
                      MessageButtons::Ok);
    return false;
  }
  Picture2Picture = std::make_shared<const Picture>(std::move(*picture));
  // Picture2 takes the picture's size and loses its border.
  Picture2.place = {0, 0, Picture2Picture->width, Picture2Picture->height};
  SetMaxima();
  // At load a scroll bar is only ever disabled; the resize steps that follow judge both ways.
  if (Picture1.place.height > Picture2.place.height) VScroll1.enabled = false;
  if (Picture1.place.width > Picture2.place.width) HScroll1.enabled = false;
  Caption = "Texture Viewer - " + FileNameOf(path);
  return true;
}

void Form3::Form_Resize(int clientWidth, int clientHeight) {
  // Height and width are judged separately, so a window too low still follows its width. A client
  // height of 480 puts the horizontal bar at 463 and makes the viewport 463 high; at the limit of
  // 34, 17 pixels remain.
  if (clientHeight >= kSmallest) {
    HScroll1.place.top = clientHeight - kBar;
    VScroll1.place.height = clientHeight - kBar;
    Picture1.place.height = clientHeight - kBar;
    Image1.place.top = clientHeight - 16;
  }
  if (clientWidth >= kSmallest) {
    HScroll1.place.width = clientWidth - kBar;
    VScroll1.place.left = clientWidth - kBar;
    Picture1.place.width = clientWidth - kBar;
    Image1.place.left = clientWidth - 16;
  }
  SetMaxima();
  // Equal sizes leave the bar enabled, with a maximum of 0.
  VScroll1.enabled = !(Picture1.place.height > Picture2.place.height);
  HScroll1.enabled = !(Picture1.place.width > Picture2.place.width);
}

void Form3::SetMaxima() {
  // Negative when the picture is narrower than the viewport: 400 against 623 gives -223. The span
  // is stored before the range changes, so a notification raised by that change would already pan
  // with the new span.
  hSpan_ = std::int64_t{Picture2.place.width} - Picture1.place.width;
  SetMaximum(HScroll1, hSpan_);
  vSpan_ = std::int64_t{Picture2.place.height} - Picture1.place.height;
  SetMaximum(VScroll1, vSpan_);
}

void Form3::PanHorizontally() {
  Picture2.place.left = -OffsetOf(HScroll1.value(), hSpan_);
}

void Form3::PanVertically() {
  Picture2.place.top = -OffsetOf(VScroll1.value(), vSpan_);
}

void Form3::Image1_Click() {
  TextureFacts facts;
  // The size in single precision, as the picture box reports it.
  facts.Width = static_cast<float>(Picture2.place.width);
  facts.Height = static_cast<float>(Picture2.place.height);
  facts.Path = nastaveni_.Textura;
  facts.Length = host_.FileLength(facts.Path);
  // Without a file time, Modified stays empty and the text says the file cannot be read.
  if (const std::optional<FileTime> modified = host_.FileModified(facts.Path))
    facts.Modified = host_.FormatDateTime(*modified);
  host_.ShowMessage(TextureInformation(facts, host_.Numbers()), kInformationTitle,
                    MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace kordava
