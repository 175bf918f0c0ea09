// The settings file on disk.
#include "platform/ConfigFileLinux.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "settings/ConfigFile.h"

namespace kordava {
namespace {

// Finds, reads and rewrites the settings file. At start its text is parsed into a separate store,
// from which just the settings that the flags left unset are copied into the options. Writing
// merges the flags' settings into the old text, puts the result in a temporary file and renames
// that over the old one. An unreadable file means the defaults at start, but it stops a rewrite,
// which would otherwise begin from empty text.
std::string Home() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return "";
}

// The file's text; nothing for a missing file, and an error text for one that cannot be read.
struct FileText {
  std::optional<std::string> text;
  std::string error;
};
FileText ReadFile(const std::string& path) {
  std::error_code missing;
  // Only a definite absence returns empty. When the check itself fails, as in a folder that may
  // not be searched, the code goes on to open the file and reports that error.
  if (!std::filesystem::exists(path, missing) && !missing) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, std::strerror(errno)};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {std::nullopt, "read error"};
  return {text.str(), ""};
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int Refuse(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "kordava: %s: %s; nothing written\n", path.c_str(), why.c_str());
  return 1;
}

}  // namespace

std::string ConfigFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && config[0] == '/' ? std::string(config) : Home() + "/.config";
  return folder + "/kordava/kordava.conf";
}

void AddConfigFileSettings(FlagOptions& options) {
  const std::string path = ConfigFilePath();
  const FileText file = ReadFile(path);
  if (!file.error.empty())
    std::fprintf(stderr, "kordava: %s: %s; the defaults are used\n", path.c_str(),
                 file.error.c_str());
  if (!file.text) return;
  MemoryStore fromFile;
  std::vector<std::string> warnings;
  ReadConfigText(*file.text, path, Home(), fromFile, warnings);
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  for (const SettingInfo& info : kSettings)
    if (!options.settings.Read(info.written))
      if (const auto stored = fromFile.Read(info.written))
        WriteSetting(options.settings, info.written, *stored);
}

int WriteConfigFile(FlagOptions& options) {
  const std::string path = ConfigFilePath();
  if (!options.warnings.empty()) return Refuse(path, "a flag above was not understood");
  const FileText file = ReadFile(path);
  if (!file.error.empty()) return Refuse(path, file.error);
  const std::string text = UpdateConfigText(file.text.value_or(""), options.settings);

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Refuse(folder.string(), error.message());
  // rename replaces a file atomically only within one file system, hence the same folder. mkstemp
  // writes the name it chose into this string.
  std::string temporary = (folder / ".kordava.conf.XXXXXX").string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Refuse(path, std::strerror(errno));
  // The file keeps the mode it had; a new one is readable by all, as ~/.config's files are.
  struct stat old {};
  // mkstemp makes the file 0600, so the mode must be set; the mask drops the file type bits,
  // 0100644 giving 0644.
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  const bool written = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const int saved = errno;
  // close stands first so that the descriptor is closed even after a failed write; the rename runs
  // only when both succeeded.
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(written ? errno : saved);
    unlink(temporary.c_str());
    return Refuse(path, why);
  }
  std::printf("kordava: settings written to %s\n", path.c_str());
  return 0;
}

}  // namespace kordava
