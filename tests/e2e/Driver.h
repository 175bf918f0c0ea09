// What the end-to-end tests do to the real Kordava.scr: start it, find and read its windows,
// answer its message boxes, send it input, and read and write its settings in the registry.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kordava::e2e {

// The Kordava.scr under test (%KORDAVA_SCR%).
std::wstring ProgramPath();

// How long a test waits for something the program should do at once.
inline constexpr int kPatience = 10000;

// The running program, ended (if it still runs) when this goes away.
class Program {
 public:
  explicit Program(const std::wstring& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return process_.dwProcessId; }
  bool Running() const;
  // The exit code, once the process has ended within `ms`.
  std::optional<DWORD> WaitForExit(int ms = kPatience) const;
  // A top-level window of this process with `title` (and class, if given), visible if asked.
  HWND WaitForWindow(const std::wstring& title, bool visible = true, int ms = kPatience,
                     const wchar_t* className = nullptr) const;
  HWND FindWindowOf(const std::wstring& title, bool visible,
                    const wchar_t* className = nullptr) const;
  // The visible message box of this process, if one shows within `ms`.
  HWND WaitForMessageBox(int ms = kPatience) const;
  // Every visible top-level window of the process.
  std::vector<HWND> VisibleWindows() const;
  // The memory the process holds for itself alone (its private bytes).
  size_t PrivateBytes() const;

 private:
  PROCESS_INFORMATION process_{};
};

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
// A message box's text (its static control 0xFFFF) and caption.
std::wstring MessageBoxText(HWND box);
// Presses the button with `id` (IDOK, IDYES, ...) and waits until the box is gone.
void PressButton(HWND box, int id);

// Waits until `condition` holds, polling; false when `ms` ran out.
template <typename Condition>
bool WaitUntil(Condition condition, int ms = kPatience) {
  for (int waited = 0;; waited += 20) {
    if (condition()) return true;
    if (waited >= ms) return false;
    Sleep(20);
  }
}

// The settings under HKCU\Software\VB and VBA Program Settings\Kordava\Setup.
void ClearSettings();
void StoreSetting(const std::wstring& key, const std::wstring& text);
// A REG_DWORD value, as another program might leave under a key of the settings.
void StoreNumberValue(const std::wstring& key, DWORD value);
// The text stored under `key`; nothing when the key is missing or holds no text.
std::optional<std::wstring> StoredSetting(const std::wstring& key);

// A file in a fresh folder of the test's own, holding `bytes`; returns its full path.
std::wstring MakeFile(const std::wstring& name, const std::string& bytes);
// Settings that name present (if unusable) texture and model files, so no warning shows.
void StorePresentFiles();

}  // namespace kordava::e2e
