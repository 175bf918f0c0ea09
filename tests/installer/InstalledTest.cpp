// What a Windows user finds after running the installer or the uninstaller: the uninstall entry,
// the screen saver choice, the settings, and the installed saver itself. installer_test.sh runs
// the suite that fits each step, in a prefix of the step's own, with %KORDAVA_SCR% the installed
// saver.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Driver.h"
#include "dialogs/settings/Form2Ids.h"

namespace kordava::e2e {

// The settings dialog's control ids.
using namespace form2;

namespace {

// KordavaEntries walks every key below this one, while the tests read values straight from kEntry,
// so the two paths must keep the same start.
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kordava";
constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";

// Gives nullopt when the key or value is missing and also when the value holds another type, such
// as a number, so a comparison with a text checks the type too.
std::optional<std::wstring> Text(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t text[4096] = {};
  // The size is in bytes and leaves out the last of the zeroed characters, so the text always ends
  // in a null. A value too long for the buffer counts as missing.
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

// As with Text, the type must match: a "1" stored as text gives nullopt, not 1.
std::optional<DWORD> Number(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

// The path has no backslash at its end, so callers begin what they append with one.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

// Paths as Windows compares them: without regard to letter case.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The names of the uninstall entries that show as "Kordava" in Installed apps.
std::vector<std::wstring> KordavaEntries() {
  std::vector<std::wstring> found;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallRoot, 0, KEY_READ, &root) != ERROR_SUCCESS)
    return found;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256] = {};
    // Counted in characters and overwritten with the name's length by each call, so it must be set
    // afresh every round. Key names have at most 255 characters, which fit with the null.
    DWORD length = 256;
    if (RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    const std::wstring key = std::wstring(kUninstallRoot) + L"\\" + name;
    // An entry without a DisplayName gives nullopt, which equals no text. The key's name is kept,
    // so a second entry under another key shows up in the result.
    if (Text(HKEY_LOCAL_MACHINE, key.c_str(), L"DisplayName") == L"Kordava") found.push_back(name);
  }
  RegCloseKey(root);
  return found;
}

// A text of the installed saver's version information.
std::wstring VersionText(const wchar_t* name) {
  const std::wstring path = ProgramPath();
  DWORD ignored = 0;
  // The size is 0 when the file has no version information; the empty check below then returns
  // before anything is read.
  std::vector<BYTE> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  wchar_t* text = nullptr;
  UINT length = 0;
  // The block is looked up by this exact name, so version texts stored under another language or
  // code page come back empty.
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (info.empty() || !GetFileVersionInfoW(path.c_str(), 0, info.size(), info.data()) ||
      !VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
    return {};
  // The pointer leads into info, so the text must be copied before info goes.
  return text;
}

TEST(Installed, TheSaverIsInSystem32AndChosenAsTheScreenSaver) {
  EXPECT_TRUE(SamePath(ProgramPath(), SystemFolder() + L"\\Kordava.scr"));
  const auto saver = Text(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE");
  ASSERT_TRUE(saver.has_value());
  EXPECT_TRUE(SamePath(*saver, ProgramPath())) << testing::PrintToString(*saver);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kDesktop, L"ScreenSaveActive"), L"1");
}

TEST(Installed, OneUninstallEntryDescribesIt) {
  // Comparing the whole list proves both that there is just one entry and that its key is the one
  // kEntry names.
  EXPECT_EQ(KordavaEntries(), std::vector<std::wstring>{L"Kordava"});
  const std::wstring remover = SystemFolder() + L"\\Kordava\\remove.exe";
  const std::pair<const wchar_t*, std::wstring> texts[] = {
      {L"DisplayName", L"Kordava"},
      {L"DisplayVersion", VersionText(L"ProductVersion")},
      {L"Publisher", VersionText(L"CompanyName")},
      {L"DisplayIcon", ProgramPath() + L",0"},
      {L"UninstallString", L"\"" + remover + L"\""},
      {L"QuietUninstallString", L"\"" + remover + L"\" /S"},
  };
  // Pins the version itself; the loop below only shows that the entry and the saver agree.
  EXPECT_EQ(VersionText(L"ProductVersion"), L"1.00.0030");
  for (const auto& [name, expected] : texts) {
    const auto stored = Text(HKEY_LOCAL_MACHINE, kEntry, name);
    ASSERT_TRUE(stored.has_value()) << testing::PrintToString(std::wstring(name));
    // Used for every value, paths or not, so only letter case may differ; the quotes around the
    // remover's path must be there.
    EXPECT_TRUE(SamePath(*stored, expected))
        << testing::PrintToString(std::wstring(name)) << " " << testing::PrintToString(*stored);
  }
  // A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set, so this one check fails
  // for a missing file as well as for a folder.
  EXPECT_EQ(GetFileAttributesW(remover.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Kilobytes: at least what the program and its folder's files take, and not far beyond.
  std::uint64_t bytes = 0;
  for (const std::wstring& file : {ProgramPath(), SystemFolder() + L"\\Kordava\\model1.3ds",
                                   SystemFolder() + L"\\Kordava\\textura1.jpg"}) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    bytes += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  // For 3,000,000 bytes, 2929 to 3952 pass. A missing value counts as 0 and fails the lower bound.
  const auto kilobytes = Number(HKEY_LOCAL_MACHINE, kEntry, L"EstimatedSize").value_or(0);
  EXPECT_GE(kilobytes, bytes / 1024);
  EXPECT_LT(kilobytes, bytes / 1024 + 1024);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kEntry, L"NoModify"), 1u);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kEntry, L"NoRepair"), 1u);
}

TEST(Installed, SettingsOpenWithTheDefaultFilesBesideTheInstalledSaver) {
  // Stored paths would be shown in place of the defaults, so they must go before the program
  // starts.
  ClearSettings();
  Program program(L"/c");
  HWND dialog = program.WaitForWindow(L"Nastavení", true, kPatience, form2::kClassName);
  ASSERT_NE(dialog, nullptr) << "no settings dialog";
  const std::wstring folder = SystemFolder() + L"\\Kordava\\";
  EXPECT_TRUE(SamePath(WindowText(GetDlgItem(dialog, IDC_Text1)), folder + L"textura1.jpg"))
      << testing::PrintToString(WindowText(GetDlgItem(dialog, IDC_Text1)));
  EXPECT_TRUE(SamePath(WindowText(GetDlgItem(dialog, IDC_Text2)), folder + L"model1.3ds"))
      << testing::PrintToString(WindowText(GetDlgItem(dialog, IDC_Text2)));
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

// After removal, or after an install that failed: nothing of Kordava is left but the settings.
TEST(Absent, NoFileNoEntryAndNoScreenSaverOfKordava) {
  const std::wstring system = SystemFolder();
  for (const wchar_t* name : {L"\\Kordava.scr", L"\\Kordava\\model1.3ds",
                              L"\\Kordava\\textura1.jpg", L"\\Kordava\\remove.exe"})
    EXPECT_EQ(GetFileAttributesW((system + name).c_str()), INVALID_FILE_ATTRIBUTES)
        << testing::PrintToString(std::wstring(name));
  // Searches by display name, so an entry left under any key name is found.
  EXPECT_TRUE(KordavaEntries().empty());
  EXPECT_EQ(Text(HKEY_CURRENT_USER, kDesktop, L"SCRNSAVE.EXE"), std::nullopt);
}

// Looks at the folder itself, so any file that keeps it in place fails the test. The two settings
// are not written here: they must be stored before the removal.
TEST(Removed, TheFolderIsGoneAndTheSettingsStay) {
  EXPECT_EQ(GetFileAttributesW((SystemFolder() + L"\\Kordava").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(StoredSetting(L"RotaceX"), L"25");
  EXPECT_EQ(StoredSetting(L"Velikost"), L"150");
}

}  // namespace
}  // namespace kordava::e2e
