// The settings store on Windows: one REG_SZ value a key under the per-user key where the classic
// Windows form platform keeps an application's settings, so earlier builds' settings carry over.
#pragma once

#include "settings/Settings.h"

namespace kordava {

class RegistryStore : public SettingsStore {
 public:
  // HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>
  static constexpr wchar_t kKeyPath[] = L"Software\\VB and VBA Program Settings\\Kordava\\Setup";

  std::optional<std::string> Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view text) override;
};

}  // namespace kordava
