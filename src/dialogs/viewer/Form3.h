// Form3, the texture viewer: the texture at its natural size in a scrollable viewport, and an
// information box about the picture and its file. Everything here is in pixels of the window's
// client area (Picture2: of Picture1's interior).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/ControlState.h"
#include "engine/pictures/Picture.h"
#include "platform/Host.h"
#include "settings/Settings.h"

namespace kordava {

// Reads and decodes a picture file; nothing, with the reason in `error`, when it cannot.
using PictureLoader =
    std::function<std::optional<Picture>(const std::string& path, PictureError* error)>;

// The viewer's loader: LoadPictureFile within the viewer's own limits.
std::optional<Picture> LoadViewerPicture(const std::string& path, PictureError* error);

// The file name of a path: its text after the last backslash, or the whole path without one.
std::string FileNameOf(std::string_view path);

// What the information box tells about the picture and its file. An unreadable file leaves
// length and date empty.
struct TextureFacts {
  float Width = 0, Height = 0;
  std::string Path;
  std::optional<std::int64_t> Length;
  std::optional<std::string> Modified;  // already in the user's date-and-time form
};
std::string TextureInformation(const TextureFacts& facts, const NumberFormat& numbers);

inline constexpr std::string_view kInformationTitle = "O textuře";
// The picture number of the information picture in Image1.
inline constexpr int kInformationPicture = 1;

class Form3 {
 public:
  Form3(Host& host, NastaveniRecord& nastaveni, PictureLoader loader = LoadViewerPicture);
  Form3(const Form3&) = delete;  // the scroll bars' notifications point at this form
  Form3& operator=(const Form3&) = delete;

  // The load steps. False when the viewer must close without being shown: the texture is absent
  // (silently) or cannot be decoded (after a message box).
  bool Form_Load();
  // The window is closing: the picture goes with it, and the next opening loads it afresh.
  void Form_Unload() { Picture2Picture.reset(); }
  // The client area's new size; (0, 0) when minimised.
  void Form_Resize(int clientWidth, int clientHeight);
  void HScroll1_Change() { PanHorizontally(); }
  void HScroll1_Scroll() { PanHorizontally(); }
  void VScroll1_Change() { PanVertically(); }
  void VScroll1_Scroll() { PanVertically(); }
  void Image1_Click();

  std::string Caption = "Texture Viewer";
  Control Picture1;  // the viewport, sunken border included
  Control Picture2;  // the canvas inside Picture1, as large as its picture
  ScrollBar HScroll1{0, 1, 0};
  ScrollBar VScroll1{0, 1, 0};
  Image Image1;                                    // the information picture in the corner square
  std::shared_ptr<const Picture> Picture2Picture;  // what Picture2 shows, once loaded

 private:
  void SetMaxima();
  void PanHorizontally();
  void PanVertically();

  Host& host_;
  NastaveniRecord& nastaveni_;
  PictureLoader loader_;
  // The true overhang of the picture over the viewport; a scroll bar's range stops at 32767, so
  // a larger overhang is reached by scaling the position.
  std::int64_t hSpan_ = 0;
  std::int64_t vSpan_ = 0;
};

}  // namespace kordava
