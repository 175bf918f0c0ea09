// What the portable logic needs from the system. The Win32 build implements it in
// platform/HostWin32; tests use a fake that records calls and answers as told.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/WindowHandle.h"
#include "settings/Numbers.h"
#include "settings/Settings.h"

namespace kordava {

enum class MessageIcon { None, Critical, Warning, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// A file's last change, in local time.
struct FileTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const FileTime&) const = default;
};

// The open-file dialog as the choosers use it: a filter list of "description|pattern" pairs and
// the file name it opens with (the last one chosen).
struct OpenFileRequest {
  std::string filter;
  std::string fileName;
  WindowHandle owner = 0;
};

// Windows that one form opens from another (modeless; owner 0 for none).
enum class FormId { SettingsDialog, TextureViewer, AboutBox };

class Host {
 public:
  virtual ~Host() = default;

  // Settings and the user's locale.
  virtual SettingsStore& Store() = 0;
  virtual NumberFormat Numbers() const = 0;
  // The user's general date-and-time form: short date, a blank, long time; no time at midnight.
  virtual std::string FormatDateTime(const FileTime& time) const = 0;

  // The process.
  virtual std::string CommandLine() const = 0;    // the arguments after the program's name
  virtual std::string ProgramFolder() const = 0;  // the folder that holds the program file
  virtual bool EarlierInstanceRunning() = 0;
  virtual void PumpEvents() = 0;  // one turn of the event dispatch
  // Waits until an event is pending or `timeout` has passed, whichever comes first; what paces
  // a loop that must not spin. A platform without an event queue of its own just sleeps.
  virtual void WaitForEvents(std::chrono::steady_clock::duration timeout) {
    std::this_thread::sleep_for(timeout);
  }
  virtual std::chrono::steady_clock::time_point Now() const {
    return std::chrono::steady_clock::now();
  }
  virtual void SetCursorShown(bool shown) = 0;  // ShowCursor(TRUE/FALSE)
  // Ends the process at once: no further handler runs.
  [[noreturn]] void EndProcess(int exitCode) {
    DoEndProcess(exitCode);
    std::abort();
  }
  // The one fatal-error path: an error message box titled "Kordava", then the end, exit code 1.
  [[noreturn]] void Fatal(std::string_view message) {
    DoFatal(message);
    std::abort();
  }

  // The user interface. A caption left empty is the application title "Kordava".
  virtual MessageAnswer ShowMessage(std::string_view text, std::string_view caption,
                                    MessageIcon icon, MessageButtons buttons,
                                    WindowHandle owner = 0) = 0;
  // The chosen full path, or nothing when the user cancelled or the dialog failed.
  virtual std::optional<std::string> ShowOpenFile(const OpenFileRequest& request) = 0;
  // Opens an address with the shell's default action; the outcome is not reported.
  virtual void ShellOpen(std::string_view address) = 0;
  virtual void ShowForm(FormId form, WindowHandle owner) = 0;

  // Files. A path counts as present when it names an ordinary file: not a folder, not hidden,
  // not a system file.
  virtual bool IsPresentFile(std::string_view path) const = 0;
  virtual std::optional<std::int64_t> FileLength(std::string_view path) const = 0;
  virtual std::optional<FileTime> FileModified(std::string_view path) const = 0;
  // The model at `path` gave no faces, or had damaged parts left out, for the reason `problem`
  // (a few English words). A program with a terminal says so there; the Windows saver keeps
  // quiet, as its polygon count of 0 already tells.
  virtual void ReportModelProblem(std::string_view path, std::string_view problem) = 0;

 protected:
  // Never return (a test's fake may throw instead).
  virtual void DoEndProcess(int exitCode) = 0;
  virtual void DoFatal(std::string_view message) = 0;
};

}  // namespace kordava
