// The Host of the Windows program.
#pragma once

#include <functional>
#include <new>

#include "platform/Host.h"
#include "platform/win32/RegistryStoreWin32.h"

namespace kordava {

// A window property that marks a top-level window whose controls take Tab and arrow navigation
// (IsDialogMessage); the saver window has none, so every key reaches it as typed.
inline constexpr wchar_t kDialogNavigationProp[] = L"Kordava.DialogNavigation";

class HostWin32 final : public Host {
 public:
  // Opens the texture viewer and the about box; set by the process entry, which knows the forms.
  std::function<void(FormId, WindowHandle)> formOpener;

  SettingsStore& Store() override { return store_; }
  NumberFormat Numbers() override;
  std::string FormatDateTime(const FileTime& time) override;
  std::string CommandLine() override;
  std::string ProgramFolder() override;
  bool EarlierInstanceRunning() override;
  void PumpEvents() override;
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
  bool IsPresentFile(std::string_view path) override;
  std::optional<std::int64_t> FileLength(std::string_view path) override;
  std::optional<FileTime> FileModified(std::string_view path) override;

 private:
  RegistryStore store_;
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
