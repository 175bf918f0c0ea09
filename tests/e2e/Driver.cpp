/*
 * Drives the program under test from outside, as a child process, through its windows, its exit
 * code and the registry. Window lookups fill a Search and pass it through EnumWindows to Collect,
 * which meets the top-level windows of other processes too, so the process id ties a result to one
 * Program. The waiting functions repeat such a lookup until it succeeds or time runs out, and then
 * give nullptr. Settings live under one key of the current user and outlast a Program, so a test
 * has to clear them itself.
 */
#include "Driver.h"

#include <psapi.h>

#include <stdexcept>

namespace kordava::e2e {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\Kordava\\Setup";

// A null title or class name matches every window, and visible = false admits hidden windows as
// well as visible ones.
struct Search {
  DWORD process;
  const std::wstring* title;
  const wchar_t* className;
  bool visible;
  std::vector<HWND> found;
};

// Returns TRUE for a mismatch too, since FALSE would end the enumeration. The process is compared
// first, so that WindowText sends its message only to windows of the searched process.
BOOL CALLBACK Collect(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process) return TRUE;
  if (search.visible && !IsWindowVisible(window)) return TRUE;
  if (search.title && WindowText(window) != *search.title) return TRUE;
  if (search.className && ClassName(window) != search.className) return TRUE;
  search.found.push_back(window);
  return TRUE;
}

}  // namespace

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH * 2] = {};
  // Zero comes back for a variable that is not set and also for an empty one.
  if (!GetEnvironmentVariableW(L"KORDAVA_SCR", path, MAX_PATH * 2))
    throw std::runtime_error("KORDAVA_SCR names no program");
  return path;
}

Program::Program(const std::wstring& arguments) {
  const std::wstring path = ProgramPath();
  // The quotes keep a path with spaces together as the first argument.
  std::wstring line = L"\"" + path + L"\"";
  if (!arguments.empty()) line += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // CreateProcessW may write into the command line, so it gets the modifiable buffer of line.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_))
    throw std::runtime_error("Kordava.scr did not start");
}

Program::~Program() {
  // A program left running by a failed assertion is ended here. Termination is asynchronous, hence
  // the wait, and both steps need the process handle still open.
  if (Running()) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, kPatience);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool Program::Running() const {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::WaitForExit(int ms) const {
  // A wait that fails gives nullopt just like one that times out.
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

HWND Program::FindWindowOf(const std::wstring& title, bool visible,
                           const wchar_t* className) const {
  Search search{Id(), &title, className, visible, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.found.empty() ? nullptr : search.found.front();
}

HWND Program::WaitForWindow(const std::wstring& title, bool visible, int ms,
                            const wchar_t* className) const {
  HWND window = nullptr;
  WaitUntil([&] { return (window = FindWindowOf(title, visible, className)) != nullptr; }, ms);
  return window;
}

HWND Program::WaitForMessageBox(int ms) const {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        // Built anew on each poll, so no window from an earlier round stays in the list.
        Search search{Id(), nullptr, L"#32770", true, {}};
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
        // Other dialogs share the class #32770; the text control with id 0xFFFF tells a message
        // box from them.
        for (HWND window : search.found)
          if (GetDlgItem(window, 0xFFFF)) return (box = window) != nullptr;
        return false;
      },
      ms);
  return box;
}

std::vector<HWND> Program::VisibleWindows() const {
  Search search{Id(), nullptr, nullptr, true, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

size_t Program::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(process_.hProcess, &counters, sizeof counters))
    throw std::runtime_error("the program's memory cannot be read");
  // The commit charge: what PrivateUsage gives on Windows, which wine leaves at 0 for another
  // process.
  return counters.PagefileUsage;
}

std::wstring WindowText(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR length = 0;
  // The time limit keeps a hung window from blocking the test; its text then counts as empty.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 2000, &length))
    return {};
  return std::wstring(text, length);
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring MessageBoxText(HWND box) {
  return WindowText(GetDlgItem(box, 0xFFFF));
}

void PressButton(HWND box, int id) {
  // Posted, not sent, so the caller does not wait inside the button's handler.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

void ClearSettings() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

void StoreSetting(const std::wstring& key, const std::wstring& text) {
  HKEY settings = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &settings, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("the settings key cannot be made");
  // The size is in bytes and includes the closing null: "50" takes 3 characters, 6 bytes.
  RegSetValueExW(settings, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(settings);
}

// Leaves a value that exists but is no text; StoredSetting gives nullopt for it.
void StoreNumberValue(const std::wstring& key, DWORD value) {
  HKEY settings = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &settings, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("the settings key cannot be made");
  RegSetValueExW(settings, key.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof value);
  RegCloseKey(settings);
}

std::optional<std::wstring> StoredSetting(const std::wstring& key) {
  wchar_t text[4096] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, key.c_str(), RRF_RT_REG_SZ, nullptr, text,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

std::wstring MakeFile(const std::wstring& name, const std::string& bytes) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kordava-e2e";
  // The result is ignored because the folder may exist already; if it could not be made, opening
  // the file below fails.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\" + name;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("a test file cannot be made");
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

void StorePresentFiles() {
  StoreSetting(L"Textura", MakeFile(L"texture.jpg", "not a picture"));
  StoreSetting(L"Model", MakeFile(L"model.3ds", "not a model"));
}

}  // namespace kordava::e2e
