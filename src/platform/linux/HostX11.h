// The Host of the Linux saver: settings from the command line, messages on stderr, files through
// POSIX, and the event dispatch of its X window.
#pragma once

#include <functional>
#include <string>

#include "platform/Host.h"
#include "platform/linux/WindowX11.h"

namespace kordava {

// The folder that holds the running program (from /proc/self/exe, else `argv0`'s folder).
std::string LinuxProgramFolder(const char* argv0);
// Where the default model and texture are: share/kordava beside an installed program
// (<prefix>/libexec/xscreensaver or <prefix>/bin) or beside the program in the build tree.
std::string LinuxAssetFolder(const std::string& programFolder);
// Stores the default texture and model paths for the two paths the flags did not give.
void AddDefaultPaths(SettingsStore& store, const std::string& assetFolder);

class HostX11 final : public Host {
 public:
  HostX11(SettingsStore& store, WindowX11& window, std::string programFolder)
      : store_(store), window_(window), programFolder_(std::move(programFolder)) {}

  // What the saver window does with a key or click on its own window, and with the window
  // going away or a stop signal.
  std::function<void()> onInput;
  std::function<void()> onClose;

  SettingsStore& Store() override { return store_; }
  NumberFormat Numbers() const override { return NumberFormat{"."}; }
  std::string FormatDateTime(const FileTime& time) const override;
  // The saver is all this program runs.
  std::string CommandLine() const override { return "/s"; }
  std::string ProgramFolder() const override { return programFolder_; }
  // The daemon runs one saver a monitor at the same time.
  bool EarlierInstanceRunning() override { return false; }
  void PumpEvents() override;
  // The daemon owns the cursor of its windows; a window of our own keeps it for trying.
  void SetCursorShown(bool) override {}

  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons, WindowHandle owner) override;
  std::optional<std::string> ShowOpenFile(const OpenFileRequest&) override { return std::nullopt; }
  void ShellOpen(std::string_view) override {}
  void ShowForm(FormId, WindowHandle) override {}

  bool IsPresentFile(std::string_view path) const override;
  std::optional<std::int64_t> FileLength(std::string_view path) const override;
  std::optional<FileTime> FileModified(std::string_view path) const override;

 protected:
  void DoEndProcess(int exitCode) override;
  void DoFatal(std::string_view message) override;

 private:
  SettingsStore& store_;
  WindowX11& window_;
  std::string programFolder_;
};

}  // namespace kordava
