// The texture viewer's window class and control ids, shared by its view and the end-to-end
// driver.
#pragma once

namespace kordava::form3 {

inline constexpr wchar_t kClassName[] = L"KordavaTextureViewer";

enum ControlId : int {
  IDC_Picture1 = 301,
  IDC_Picture2 = 302,
  IDC_HScroll1 = 303,
  IDC_VScroll1 = 304,
  IDC_Image1 = 305,
};

}  // namespace kordava::form3
