// The settings dialog's window: a fixed tool window "Nastavení" whose controls are real child
// windows made from Form2's state. It decodes messages into Form2's handlers and, after each,
// brings the child windows up to date with the state.
#pragma once

#include <windows.h>

#include <variant>
#include <vector>

#include "dialogs/ControlsWin32.h"
#include "dialogs/settings/Form2.h"
#include "platform/WindowWin32.h"

namespace kordava {

class Form2Win32 final : public Form2Window {
 public:
  // The dialog over the process's settings record.
  Form2Win32(Host& host, PolygonCounter& counter) : form_(host, Nastaveni, *this, counter) {}
  Form2Win32(const Form2Win32&) = delete;
  Form2Win32& operator=(const Form2Win32&) = delete;

  // Makes the hidden window and its controls from the form's state.
  // `owner`: the window the dialog stays in front of (the Screen Saver Settings), or none. When
  // that window goes, the dialog stays open without an owner.
  void Create(HINSTANCE instance, HWND owner = nullptr);
  // Runs the form's load (message boxes and open-file dialogs included) and then shows the
  // window, every control up to date, with the focus on the first bar.
  void LoadAndShow();
  bool IsOpen() const { return hwnd_ != nullptr; }
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(hwnd_); }

 private:
  // The state a child window shows: one of the form's controls, by its kind.
  using State =
      std::variant<Label*, ScrollBar*, CheckBox*, TextBox*, Image*, Shape*, Frame*, const Line*>;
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
    // A label's text as last measured, and its size in pixels.
    std::string measured;
    SIZE measuredSize{0, 0};
  };
  struct Item {
    int id;
    State state;
    const Control* container;    // Frame1 / Frame2, or null for the dialog itself
    void (Form2::*click)();      // a click (STN_CLICKED, BN_CLICKED), or null
    void (Form2::*mouseMove)();  // WM_MOUSEMOVE over it, or null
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
  RECT PixelsOf(Item& item);
  // A label's text in its font, in pixels.
  SIZE TextSize(Item& item, const Label& label);
  // Widens or narrows a label's `rect` to its text and keeps it inside the dialog.
  void FitToText(Item& item, const Label& label, RECT& rect);
  Item* Find(HWND child);
  Item* Find(int id);
  HFONT FontOf(const Item& item) const;

  // The window that owned the dialog has gone.
  void Disown();
  void OnCommand(int id, int code, HWND child);
  LRESULT OnControlColour(HDC dc, HWND child);
  void OnDrawItem(const DRAWITEMSTRUCT& draw);

  Form2 form_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;  // the window after /c:, while it is there
  HINSTANCE instance_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  FontHandle standardFont_;
  FontHandle boldFont_;
  ToolTips toolTips_;
  std::vector<Item> items_;
  HICON pictures_[6] = {};  // by Form2Picture
};

// Makes the settings dialog over the process's settings record, runs its load (message boxes and
// open-file dialogs included) and then shows it, modeless, owned by `owner` (none for nullptr).
void ShowSettingsDialog(HINSTANCE instance, Host& host, PolygonCounter& counter,
                        HWND owner = nullptr);

}  // namespace kordava
