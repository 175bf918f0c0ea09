// The about box's window class and control ids, shared by its view and the end-to-end driver.
#pragma once

namespace kordava::form4 {

inline constexpr wchar_t kClassName[] = L"KordavaAboutBox";

enum ControlId : int {
  IDC_Label1 = 401,
  IDC_Label2,
  IDC_Label3,
  IDC_Label4,
  IDC_Label5,
  IDC_Label6,
  IDC_Label7,
  IDC_Label8,
  IDC_Image1 = 411,
  IDC_Image2,
  IDC_Image3,
  IDC_Frame1 = 421,
};

}  // namespace kordava::form4
