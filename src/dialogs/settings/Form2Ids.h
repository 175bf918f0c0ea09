// The settings dialog's window class and control ids, shared by its view and the end-to-end
// driver.
#pragma once

namespace kordava::form2 {

inline constexpr wchar_t kClassName[] = L"KordavaSettingsDialog";

enum ControlId : int {
  IDC_Label1 = 1001,
  IDC_Label2,
  IDC_Label3,
  IDC_Label4,
  IDC_Label5,
  IDC_Label6,
  IDC_Label7,
  IDC_Label8,
  IDC_Label9,
  IDC_Label10,
  IDC_Label11,
  IDC_Label12,
  IDC_Label13,
  IDC_Label14,
  IDC_Label15,
  IDC_Label16,
  IDC_Label17,
  IDC_Label18,
  IDC_Label19,
  IDC_Label20,
  IDC_HScroll1 = 1101,
  IDC_HScroll2,
  IDC_HScroll3,
  IDC_HScroll4,
  IDC_HScroll5,
  IDC_HScroll6,
  IDC_Check1 = 1201,
  IDC_Check2,
  IDC_Image1 = 1301,
  IDC_Image2,
  IDC_Image3,
  IDC_Image4,
  IDC_Image5,
  IDC_Image6,
  IDC_Text1 = 1401,
  IDC_Text2,
  IDC_Shape1 = 1501,
  IDC_Frame1 = 1601,
  IDC_Frame2,
  IDC_Line1 = 1701,
  IDC_Line2,
};

}  // namespace kordava::form2
