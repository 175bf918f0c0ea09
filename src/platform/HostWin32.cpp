// Host over the Win32 API.
#include "platform/HostWin32.h"

// clang-format off
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "base/UnicodeWin32.h"
#include "platform/WindowWin32.h"

namespace kordava {
namespace {

constexpr wchar_t kAppTitle[] = L"Kordava";
// One instance per user session; the name is this program's own.
constexpr wchar_t kInstanceMutex[] = L"Local\\Kordava.ScreenSaver.Instance";

std::wstring LocaleText(LCTYPE what) {
  wchar_t buffer[128] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buffer, 128) <= 0) return {};
  return buffer;
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> Attributes(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return data;
}

// Makes the message box that is about to be activated topmost; the box's own MB_TOPMOST is not
// honoured everywhere (wine leaves it out).
LRESULT CALLBACK BoxTopmostHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring_view(className) == L"#32770")
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Dispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (const auto* order =
          root ? static_cast<const TabOrder*>(GetPropW(root, kTabOrderProp)) : nullptr;
      order && order->Handle(msg))
    return;
  if (root && GetPropW(root, kDialogNavigationProp) && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

bool TabOrder::Handle(const MSG& msg) const {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || windows.empty()) return false;
  const bool backwards = GetKeyState(VK_SHIFT) < 0;
  const std::size_t count = windows.size();
  const auto focused = std::find(windows.begin(), windows.end(), GetFocus());
  // From outside the order, Tab starts at its first window and Shift+Tab at its last.
  const std::size_t from = focused != windows.end()
                               ? static_cast<std::size_t>(focused - windows.begin())
                           : backwards ? 0
                                       : count - 1;
  for (std::size_t step = 1; step <= count; ++step) {
    HWND next = windows[(from + (backwards ? count - step : step)) % count];
    if (IsWindowVisible(next) && IsWindowEnabled(next)) {
      SetFocus(next);
      break;
    }
  }
  return true;
}

HostWin32& TheHost() {
  static HostWin32 host;
  return host;
}

NumberFormat HostWin32::Numbers() const {
  NumberFormat format;
  const std::wstring separator = LocaleText(LOCALE_SDECIMAL);
  if (!separator.empty()) format.decimalSeparator = Narrow(separator);
  return format;
}

std::string HostWin32::FormatDateTime(const FileTime& time) const {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(time.year);
  st.wMonth = static_cast<WORD>(time.month);
  st.wDay = static_cast<WORD>(time.day);
  st.wHour = static_cast<WORD>(time.hour);
  st.wMinute = static_cast<WORD>(time.minute);
  st.wSecond = static_cast<WORD>(time.second);
  wchar_t date[128] = {}, clock[128] = {};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128, nullptr);
  std::wstring text = date;
  if (time.hour || time.minute || time.second) {
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, clock, 128);
    text += L' ';
    text += clock;
  }
  return Narrow(text);
}

std::string HostWin32::CommandLine() const {
  // Skip the program's name (quoted or not) and the blanks after it, as the classic
  // command-line text of a program does.
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return Narrow(p);
}

std::string HostWin32::ProgramFolder() const {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const size_t slash = path.find_last_of(L"\\/");
      if (slash == std::wstring::npos) return {};
      // Keep the backslash of a drive root ("C:\"), drop it elsewhere.
      path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
      return Narrow(path);
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool HostWin32::EarlierInstanceRunning() {
  // The handle stays open for the life of the process: it is what later instances find.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  return mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

void HostWin32::PumpEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) EndProcess(static_cast<int>(msg.wParam));
    Dispatch(msg);
  }
}

void HostWin32::WaitForEvents(std::chrono::steady_clock::duration timeout) {
  // Rounded up to whole milliseconds, so a wait never returns before its time.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  if (ms <= 0) return;
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(ms, 60000)),
                              QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void HostWin32::RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  EndProcess(0);
}

void HostWin32::SetCursorShown(bool shown) {
  ::ShowCursor(shown ? TRUE : FALSE);
  cursorHidden_ = !shown;
}

int HostWin32::MessageBoxOnTop(const std::wstring& text, const std::wstring& title, unsigned style,
                               WindowHandle owner, bool fatal) {
  // The saver's window is topmost and covers the screen: a box under it would leave the user a
  // black screen and a box that only Enter, Esc or Space could answer.
  HWND fullScreen = reinterpret_cast<HWND>(fullScreen_);
  const bool stepAside = fullScreen && IsWindowVisible(fullScreen);
  if (stepAside) ShowWindow(fullScreen, SW_HIDE);
  const bool cursorWasHidden = cursorHidden_;
  if (cursorWasHidden) ::ShowCursor(TRUE);
  HHOOK hook = nullptr;
  if (fatal || stepAside) {
    style |= MB_TOPMOST | MB_SETFOREGROUND;
    hook = SetWindowsHookExW(WH_CBT, BoxTopmostHook, nullptr, GetCurrentThreadId());
  }
  const int answer = MessageBoxW(reinterpret_cast<HWND>(owner), text.c_str(), title.c_str(), style);
  if (hook) UnhookWindowsHookEx(hook);
  if (cursorWasHidden) ::ShowCursor(FALSE);
  if (stepAside && IsWindow(fullScreen)) ShowWindow(fullScreen, SW_SHOW);
  return answer;
}

void HostWin32::DoEndProcess(int exitCode) {
  ExitProcess(static_cast<UINT>(exitCode));
}

void HostWin32::DoFatal(std::string_view message) {
  if (quiet_) ExitProcess(1);
  // The detail may be a system call's own words; the first line says in Czech what happens.
  const std::wstring text =
      L"Spořič Kordava narazil na chybu a bude ukončen.\r\n\r\n" + Widen(message);
  MessageBoxOnTop(text, kAppTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL, 0, true);
  ExitProcess(1);
}

MessageAnswer HostWin32::ShowMessage(std::string_view text, std::string_view caption,
                                     MessageIcon icon, MessageButtons buttons, WindowHandle owner) {
  UINT style = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
  switch (icon) {
    case MessageIcon::Critical:
      style |= MB_ICONHAND;
      break;
    case MessageIcon::Warning:
      style |= MB_ICONEXCLAMATION;
      break;
    case MessageIcon::Information:
      style |= MB_ICONASTERISK;
      break;
    case MessageIcon::None:
      break;
  }
  // Modal to the whole program: every window of the thread is disabled while it shows.
  if (!owner) style |= MB_TASKMODAL;
  const std::wstring title = caption.empty() ? std::wstring(kAppTitle) : Widen(caption);
  const int answer = MessageBoxOnTop(Widen(text), title, style, owner, false);
  if (answer == IDYES) return MessageAnswer::Yes;
  if (answer == IDNO) return MessageAnswer::No;
  return MessageAnswer::Ok;
}

std::optional<std::string> HostWin32::ShowOpenFile(const OpenFileRequest& request) {
  // "desc|pattern|desc|pattern" becomes the NUL-separated, double-NUL-terminated filter.
  std::wstring filter = Widen(request.filter);
  for (wchar_t& c : filter)
    if (c == L'|') c = L'\0';
  filter.append(2, L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring initial = Widen(request.fileName);
  if (initial.size() < file.size()) std::copy(initial.begin(), initial.end(), file.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = reinterpret_cast<HWND>(request.owner);
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return Narrow(file.data());
}

void HostWin32::ShellOpen(std::string_view address) {
  ShellExecuteW(nullptr, nullptr, Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void HostWin32::ShowForm(FormId form, WindowHandle owner) {
  if (formOpener) formOpener(form, owner);
}

bool HostWin32::IsPresentFile(std::string_view path) const {
  // Attributes of the path itself: wildcards in a stored path must not match some other file.
  if (path.find_first_of("*?") != std::string_view::npos) return false;
  const auto data = Attributes(path);
  if (!data) return false;
  constexpr DWORD kNotOrdinary =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (data->dwFileAttributes & kNotOrdinary) == 0;
}

std::optional<std::int64_t> HostWin32::FileLength(std::string_view path) const {
  const auto data = Attributes(path);
  if (!data) return std::nullopt;
  return (static_cast<std::int64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow;
}

std::optional<FileTime> HostWin32::FileModified(std::string_view path) const {
  const auto data = Attributes(path);
  if (!data) return std::nullopt;
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&data->ftLastWriteTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  return FileTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace kordava
