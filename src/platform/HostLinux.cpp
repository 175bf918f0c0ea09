// What the Linux savers' Hosts share.
#include "platform/HostLinux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/StopSignalsPosix.h"

namespace kordava {
namespace {

// Answers the Linux savers' file questions through stat(), prints their messages on stderr, finds
// the asset folder from the program's own place and ends the process. The file queries share one
// helper that follows symbolic links and gives nothing on any failure. The program folder leads to
// the asset folder, and that to the default paths.
std::optional<struct stat> Stat(std::string_view path) {
  struct stat facts {};
  if (stat(std::string(path).c_str(), &facts) != 0) return std::nullopt;
  return facts;
}

}  // namespace

std::string LinuxProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // A relative argv0 is resolved against the current directory, so this fallback needs the
  // directory the program was started in.
  if (error) program = std::filesystem::absolute(argv0 ? argv0 : "", error);
  return program.parent_path().string();
}

std::string LinuxAssetFolder(const std::string& programFolder) {
  const std::filesystem::path folder(programFolder);
  // The first folder that exists wins: /usr/libexec/xscreensaver reaches /usr/share/kordava by the
  // first entry, /usr/bin by the second.
  const std::filesystem::path candidates[] = {
      folder / "../../share/kordava", folder / "../share/kordava", folder / "share/kordava"};
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error))
      return std::filesystem::weakly_canonical(candidate, error).string();
  }
  return std::filesystem::weakly_canonical(candidates[0]).string();
}

void AddDefaultPaths(SettingsStore& store, const std::string& assetFolder) {
  const struct {
    Key key;
    const char* file;
  } defaults[] = {{Key::Textura, "textura1.jpg"}, {Key::Model, "model1.3ds"}};
  // A value already in the store wins, so the flags must be stored before this runs.
  for (const auto& [key, file] : defaults)
    if (!store.Read(InfoOf(key).written))
      WriteSetting(store, InfoOf(key).written, assetFolder + "/" + file);
}

std::string HostLinux::FormatDateTime(const FileTime& t) const {
  // Midnight is written out too: 5 March 2024 gives "2024-03-05 00:00:00".
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

MessageAnswer HostLinux::ShowMessage(std::string_view text, std::string_view caption, MessageIcon,
                                     MessageButtons buttons, WindowHandle) {
  std::fprintf(stderr, "%s: %.*s\n", caption.empty() ? "kordava" : std::string(caption).c_str(),
               static_cast<int>(text.size()), text.data());
  // Nobody can answer on stderr, so a question counts as declined.
  return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

bool HostLinux::IsPresentFile(std::string_view path) const {
  const auto facts = Stat(path);
  return facts && S_ISREG(facts->st_mode);
}

std::optional<std::int64_t> HostLinux::FileLength(std::string_view path) const {
  const auto facts = Stat(path);
  if (!facts) return std::nullopt;
  return static_cast<std::int64_t>(facts->st_size);
}

std::optional<FileTime> HostLinux::FileModified(std::string_view path) const {
  const auto facts = Stat(path);
  if (!facts) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&facts->st_mtime, &local)) return std::nullopt;
  // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
  return FileTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

void HostLinux::ReportModelProblem(std::string_view path, std::string_view problem) {
  std::fprintf(stderr, "kordava: %.*s: %.*s\n", static_cast<int>(path.size()), path.data(),
               static_cast<int>(problem.size()), problem.data());
}

// The process ends by itself: a stop signal no longer cuts its last steps short.
void HostLinux::EndNow(int exitCode) {
  std::fflush(nullptr);
  StopSignalsHandled();
  // exit() unwinds no stack, so callers' locals are not destroyed; a host closes what it holds
  // before coming here.
  std::exit(exitCode);
}

void HostLinux::DoFatal(std::string_view message) {
  std::fprintf(stderr, "kordava: %.*s\n", static_cast<int>(message.size()), message.data());
  // Bypasses DoEndProcess, so a derived host's closing steps there do not run.
  EndNow(1);
}

}  // namespace kordava
