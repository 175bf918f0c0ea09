// What every Linux saver's Host shares, on X11 and on Wayland: settings from the command line,
// messages on stderr, files through POSIX.
#pragma once

#include <string>

#include "platform/Host.h"

namespace kordava {

// The folder that holds the running program (from /proc/self/exe, else `argv0`'s folder).
std::string LinuxProgramFolder(const char* argv0);
// Where the default model and texture are: share/kordava beside an installed program
// (<prefix>/libexec/xscreensaver or <prefix>/bin) or beside the program in the build tree.
std::string LinuxAssetFolder(const std::string& programFolder);
// Stores the default texture and model paths for the two paths the flags did not give.
void AddDefaultPaths(SettingsStore& store, const std::string& assetFolder);

class HostLinux : public Host {
 public:
  HostLinux(SettingsStore& store, std::string programFolder)
      : store_(store), programFolder_(std::move(programFolder)) {}

  SettingsStore& Store() override { return store_; }
  NumberFormat Numbers() const override { return NumberFormat{"."}; }
  std::string FormatDateTime(const FileTime& time) const override;
  // The saver is all this program runs.
  std::string CommandLine() const override { return "/s"; }
  std::string ProgramFolder() const override { return programFolder_; }
  // One saver a monitor may run at the same time.
  bool EarlierInstanceRunning() override { return false; }

  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons, WindowHandle owner) override;
  std::optional<std::string> ShowOpenFile(const OpenFileRequest&) override { return std::nullopt; }
  void ShellOpen(std::string_view) override {}
  void ShowForm(FormId, WindowHandle) override {}

  bool IsPresentFile(std::string_view path) const override;
  std::optional<std::int64_t> FileLength(std::string_view path) const override;
  std::optional<FileTime> FileModified(std::string_view path) const override;
  // "kordava: model.gltf: accessor 7 does not exist" on stderr.
  void ReportModelProblem(std::string_view path, std::string_view problem) override;

 protected:
  // A message on stderr, then the end with code 1.
  void DoFatal(std::string_view message) override;
  // Flushes the output and ends the process with `exitCode`; what the platform had open is
  // closed by then.
  [[noreturn]] void EndNow(int exitCode);

 private:
  SettingsStore& store_;
  std::string programFolder_;
};

}  // namespace kordava
