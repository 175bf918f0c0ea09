// Form1, the start-up object and the saver window's logic: the start-up decision, the stop rule,
// and the saver's run.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Host.h"
#include "settings/Settings.h"

namespace kordava {

// What Form1's logic does to its window; the Win32 view implements it.
class Form1Window {
 public:
  virtual ~Form1Window() = default;
  virtual void SetMaximized() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Destroys the window; its unload handler runs.
  virtual void Unload() = 0;
  // SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); true when it succeeded.
  virtual bool SetTopmost() = 0;
  virtual WindowHandle Handle() = 0;
};

enum class StartMode { Preview, Saver, Settings };

// The first two characters of the command line, lower-cased: "/p" preview, "/s" saver, anything
// else (empty, "/c", "/c:1234", "/a", "-s", ...) the settings dialog.
StartMode DecideMode(std::string_view commandLine);

class Form1 {
 public:
  Form1(Host& host, Form1Window& window, NastaveniRecord& nastaveni);
  virtual ~Form1() = default;

  // Decides the whole course of the process. Returns only in settings mode, with the settings
  // dialog shown and this window hidden; every other path ends the process.
  void Form_Load();
  void Form_KeyPress();  // a key that produced a character
  void Form_MouseMove();
  void Form_Unload();  // the window is being destroyed, by the stop rule or by the system

  // Makes `form` topmost; `flag` tells whether that worked (-1) or not (0).
  static void VzdyNahore(Form1Window& form, std::int16_t& flag);

  std::int16_t Konec() const { return Konec_; }
  std::uint8_t PohybMysi() const { return PohybMysi_; }
  // True once the frame loop should stop: the stop rule fired or the window is gone.
  bool StopRequested() const { return Konec_ != kFalse || unloaded_; }

 protected:
  // The scene and the frame loop, after the window is shown; ends the process.
  [[noreturn]] virtual void RunSaver();

  Host& host_;
  Form1Window& window_;
  NastaveniRecord& nastaveni_;

 private:
  std::int16_t Konec_ = kFalse;  // stop flag: set by a typed key or the eleventh mouse move
  std::uint8_t PohybMysi_ = 0;   // mouse-move events seen so far, never reset
  bool unloaded_ = false;
  bool cursorHidden_ = false;
};

}  // namespace kordava
