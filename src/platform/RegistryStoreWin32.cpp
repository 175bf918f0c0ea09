// Registry-backed settings store. The registry itself matches value names without regard to
// letter case, which the readers' spellings rely on.
#include "platform/RegistryStoreWin32.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "base/UnicodeWin32.h"

namespace kordava {
namespace {

// The fatal-error box shows this text to the user.
std::string ErrorText(const char* what, LONG code) {
  return "Nastavení spořiče nelze použít: registr systému Windows odmítl operaci (" +
         std::string(what) + ", chyba " + std::to_string(code) + ").";
}

// An open registry key, closed however the scope is left.
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using OpenKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

}  // namespace

std::optional<std::string> RegistryStore::Read(std::string_view key) {
  HKEY opened = nullptr;
  LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &opened);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw StoreError(ErrorText("RegOpenKeyExW", status));
  const OpenKey hkey(opened);

  const std::wstring name = Widen(key);
  std::optional<std::string> result;
  bool notText = false;
  // The value may change size between the two calls; a few rounds settle it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0, bytes = 0;
    status = RegQueryValueExW(hkey.get(), name.c_str(), nullptr, &type, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) break;
    if (status != ERROR_SUCCESS) break;
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      notText = true;
      break;
    }
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegQueryValueExW(hkey.get(), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    // The stored text need not end in a NUL; cut at the first one within what was read.
    size_t length = got / sizeof(wchar_t);
    std::wstring text(buffer.data(), length);
    if (auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    result = Narrow(text);
    break;
  }
  if (notText) throw NotTextError("the value " + std::string(key) + " is no text");
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw StoreError(ErrorText("RegQueryValueExW", status));
  return result;
}

void RegistryStore::Write(std::string_view key, std::string_view text) {
  HKEY created = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, &created, nullptr);
  if (status != ERROR_SUCCESS) throw StoreError(ErrorText("RegCreateKeyExW", status));
  const OpenKey hkey(created);
  const std::wstring name = Widen(key);
  const std::wstring value = Widen(text);
  status = RegSetValueExW(hkey.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) throw StoreError(ErrorText("RegSetValueExW", status));
}

}  // namespace kordava
