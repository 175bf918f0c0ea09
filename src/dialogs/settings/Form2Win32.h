// The settings dialog's window: a fixed tool window "Nastavení" whose controls are real child
// windows made from Form2's state. It decodes messages into Form2's handlers and, after each,
// brings the child windows up to date with the state.
#pragma once

#include <windows.h>

#include <vector>

#include "dialogs/settings/Form2.h"
#include "dialogs/ControlsWin32.h"
#include "platform/win32/Window.h"

namespace kordava {

class Form2Win32 final : public Form2Window {
 public:
  Form2Win32() = default;
  Form2Win32(const Form2Win32&) = delete;
  Form2Win32& operator=(const Form2Win32&) = delete;

  // Makes the hidden window and its controls; `form` receives their events.
  void Create(HINSTANCE instance, Form2& form);
  // Brings every control up to date and shows the window with the focus on the first bar.
  void Show();
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(hwnd_); }

 private:
  enum class Kind { Label, ScrollBar, CheckBox, TextBox, Image, Shape, Frame, Line };
  // What a child window showed last, so that only what changed is pushed again.
  struct Shown {
    std::string text;
    RECT rect{-1, -1, -1, -1};
    bool enabled = true;
    bool visible = false;
    Color fore = 0xFFFFFFFF;
    Color back = 0xFFFFFFFF;
    int picture = -1;
    int track = -1;
    int checked = -1;
  };
  struct Item {
    int id;
    Kind kind;
    Control* state;              // null for a line
    const Control* container;    // Frame1 / Frame2, or null for the dialog itself
    void (Form2::*click)();      // STN_CLICKED, or null
    void (Form2::*mouseMove)();  // WM_MOUSEMOVE over it, or null
    const Line* line = nullptr;
    HWND hwnd = nullptr;
    Shown shown;
  };

  template <typename>
  friend LRESULT CALLBACK kordava::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR subclass, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void DescribeControls();
  void CreateControls();
  void ApplyDpi(UINT dpi);
  // Runs one of the form's handlers and then brings the windows up to date.
  void Run(void (Form2::*handler)());
  void Refresh();
  void RefreshItem(Item& item);
  RECT PixelsOf(const Item& item) const;
  Item* Find(HWND child);
  Item* Find(int id);
  HFONT FontOf(const Item& item) const;

  void OnCommand(int id, int code, HWND child);
  LRESULT OnControlColour(HDC dc, HWND child);
  void OnDrawItem(const DRAWITEMSTRUCT& draw);

  HWND hwnd_ = nullptr;
  HINSTANCE instance_ = nullptr;
  Form2* form_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  FontHandle standardFont_;
  FontHandle boldFont_;
  ToolTips toolTips_;
  std::vector<Item> items_;
  HICON pictures_[6] = {};  // by Form2Picture
};

// Makes the settings dialog over the process's settings record, runs its load (message boxes and
// open-file dialogs included) and then shows it, modeless and without an owner.
void ShowSettingsDialog(HINSTANCE instance, Host& host, PolygonCounter& counter);

}  // namespace kordava
