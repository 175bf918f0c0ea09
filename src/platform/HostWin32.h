// The Host of the Windows program.
#pragma once

#include <functional>
#include <new>

#include "platform/Host.h"
#include "platform/RegistryStoreWin32.h"

namespace kordava {

// A window property that marks a top-level window whose controls take Tab and arrow navigation
// (IsDialogMessage); the saver window has none, so every key reaches it as typed.
inline constexpr wchar_t kDialogNavigationProp[] = L"Kordava.DialogNavigation";

class HostWin32 final : public Host {
 public:
  // Opens the texture viewer and the about box; set by the process entry, which knows the forms.
  std::function<void(FormId, WindowHandle)> formOpener;

  // A window over the whole screen (0 for none) that every message box, the fatal-error box
  // above all, must not hide behind: while a box shows, a visible one is hidden and a hidden
  // cursor shown, and both come back when a box that is no fatal error is closed.
  void SetFullScreenWindow(WindowHandle window) { fullScreen_ = window; }
  // From now on the fatal-error path ends the process without its box: for the preview, which
  // must put nothing in front of the control panel it lives in.
  void SetFailuresQuiet() { quiet_ = true; }

  SettingsStore& Store() override { return store_; }
  NumberFormat Numbers() const override;
  std::string FormatDateTime(const FileTime& time) const override;
  std::string CommandLine() const override;
  std::string ProgramFolder() const override;
  bool EarlierInstanceRunning() override;
  void PumpEvents() override;
  void WaitForEvents(std::chrono::steady_clock::duration timeout) override;
  // Waits for and dispatches messages until the process ends; what drives the dialogs.
  [[noreturn]] void RunMessageLoop();
  void SetCursorShown(bool shown) override;
  void DoEndProcess(int exitCode) override;
  void DoFatal(std::string_view message) override;
  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons, WindowHandle owner) override;
  std::optional<std::string> ShowOpenFile(const OpenFileRequest& request) override;
  void ShellOpen(std::string_view address) override;
  void ShowForm(FormId form, WindowHandle owner) override;
  bool IsPresentFile(std::string_view path) const override;
  std::optional<std::int64_t> FileLength(std::string_view path) const override;
  std::optional<FileTime> FileModified(std::string_view path) const override;
  // A GUI program has no terminal: the saver and the dialog show what they always showed.
  void ReportModelProblem(std::string_view, std::string_view) override {}

 private:
  // Puts up a message box where it is seen, clearing the screen for it; a fatal box, and any
  // box that had to clear the screen, shows topmost and in the foreground.
  int MessageBoxOnTop(const std::wstring& text, const std::wstring& title, unsigned style,
                      WindowHandle owner, bool fatal);

  RegistryStore store_;
  WindowHandle fullScreen_ = 0;
  bool cursorHidden_ = false;
  bool quiet_ = false;
};

// The process's one host, for the window procedures' error edges.
HostWin32& TheHost();

// Runs `body`; an exception that escapes it ends the process through the fatal-error path.
// Every window procedure and the entry wrap their work in this, so no exception crosses them.
template <typename Body>
auto Guarded(Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    TheHost().Fatal("Nedostatek paměti.");
  } catch (const std::exception& error) {
    TheHost().Fatal(error.what());
  } catch (...) {
    TheHost().Fatal("Neznámá chyba.");
  }
}

}  // namespace kordava
