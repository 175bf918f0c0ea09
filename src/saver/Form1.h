// Form1, the start-up object and the saver window's logic: the start-up decision, the stop rule,
// and the saver's run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Host.h"
#include "saver/FramePace.h"
#include "saver/MonitorLayout.h"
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

  // The monitors the window is to cover; none where the window's own client area is the one
  // picture (then it is never placed).
  virtual std::vector<Monitor> Monitors() { return {}; }
  // Moves and sizes the window to `rect`, in virtual-screen pixels.
  virtual void Place(const ScreenRect& /*rect*/) {}
  // Becomes, for the preview, a child window filling the client area of `parent`; false when
  // `parent` is no window or the child cannot be made (then there is no preview).
  virtual bool OpenPreview(WindowHandle /*parent*/) { return false; }
  // Whether the preview's parent window still exists.
  virtual bool PreviewParentAlive() { return false; }
};

enum class StartMode { Preview, Saver, Settings };

// What the command line asks for, and the window it names (0 for none or one that is not a
// number): "/p HWND" (also "/p:HWND") the preview in that window; "/c:HWND" (also "/c HWND") the
// settings dialog owned by that window.
struct StartRequest {
  StartMode mode = StartMode::Settings;
  WindowHandle window = 0;
  bool operator==(const StartRequest&) const = default;
};

// The first two characters of the command line, lower-cased, choose the mode: "/p" preview, "/s"
// saver, anything else (empty, "/c", "/c:1234", "/a", "-s", ...) the settings dialog; "-p" is
// the preview only when a window follows it. After "/p", "-p", "/c" and "-c", a ':' or blanks
// and a decimal number, as Windows writes a window handle, name the window.
StartRequest ParseStart(std::string_view commandLine);
inline StartMode DecideMode(std::string_view commandLine) {
  return ParseStart(commandLine).mode;
}

class Form1 {
 public:
  Form1(Host& host, Form1Window& window, NastaveniRecord& nastaveni);
  virtual ~Form1() = default;

  // Decides the whole course of the process. Returns only in settings mode, with the settings
  // dialog shown and this window hidden; every other path ends the process.
  void Form_Load();
  void Form_KeyPress();  // a key that produced a character
  void Form_MouseMove();
  void Form_Unload();         // the window is being destroyed, by the stop rule or by the system
  void Form_DisplayChange();  // a monitor came, went or changed its mode
  void Form_DisplayState(DisplayState state);  // the console's display went off, on or dim

  // Makes `form` topmost; `flag` tells whether that worked (-1) or not (0).
  static void VzdyNahore(Form1Window& form, std::int16_t& flag);

  std::int16_t Konec() const { return Konec_; }
  std::uint8_t PohybMysi() const { return PohybMysi_; }
  // True once the frame loop should stop: the stop rule fired, the window is gone, or the
  // preview's parent window is.
  bool StopRequested();
  bool InPreview() const { return preview_; }
  // The viewports of the monitors (none: the whole window), and a count that moves whenever
  // they are laid out again.
  const std::vector<Viewport>& Viewports() const { return viewports_; }
  int LayoutCount() const { return layoutCount_; }

  // At most this many frames a second in the preview.
  static constexpr int kPreviewFramesPerSecond = 30;

 protected:
  // The scene and the frame loop, after the window is shown (the saver) or made (the preview);
  // ends the process.
  [[noreturn]] virtual void RunSaver();
  // How long the frame loop waits (for events) before its next frame; zero to draw now. Then
  // FrameBegins() as the frame starts.
  FramePace::Clock::duration WaitBeforeFrame() const;
  void FrameBegins();

  Host& host_;
  Form1Window& window_;
  NastaveniRecord& nastaveni_;

 private:
  std::int16_t Konec_ = kFalse;  // stop flag: set by a typed key or the eleventh mouse move
  std::uint8_t PohybMysi_ = 0;   // mouse-move events seen so far, never reset
  bool unloaded_ = false;
  bool cursorHidden_ = false;
  bool preview_ = false;
  bool saverShown_ = false;
  bool displayOff_ = false;
  FramePace pace_{FramePace::Clock::duration::zero()};
  std::vector<Viewport> viewports_;
  int layoutCount_ = 0;

  void LayOut();
};

}  // namespace kordava
