// The settings record's readers and writer, and the in-memory store.
#include "settings/Settings.h"

#include <algorithm>
#include <cctype>

namespace kordava {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string JoinProgramFolder(std::string_view folder, std::string_view rest) {
  std::string path(folder);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + std::string(rest);
}

}  // namespace

NastaveniRecord Nastaveni;

std::optional<std::string> MemoryStore::Read(std::string_view key) {
  const auto found = values_.find(Lower(key));
  if (found == values_.end()) return std::nullopt;
  return found->second.text;
}

void MemoryStore::Write(std::string_view key, std::string_view text) {
  auto [entry, created] = values_.try_emplace(Lower(key), Entry{std::string(key), {}});
  entry->second.text = std::string(text);
}

std::map<std::string, std::string> MemoryStore::Contents() const {
  std::map<std::string, std::string> out;
  for (const auto& [lower, entry] : values_) out[entry.name] = entry.text;
  return out;
}

const KeyInfo& InfoOf(Key key) { return kKeys[static_cast<int>(key)]; }

std::string DefaultTexturePath(std::string_view programFolder) {
  return JoinProgramFolder(programFolder, "Kordava\\textura1.jpg");
}

std::string DefaultModelPath(std::string_view programFolder) {
  return JoinProgramFolder(programFolder, "Kordava\\model1.3ds");
}

std::string ReadSetting(SettingsStore& store, std::string_view spelling,
                        std::string_view defaultText) {
  if (auto text = store.Read(spelling)) return *text;
  return std::string(defaultText);
}

void WriteSetting(SettingsStore& store, std::string_view key, std::string_view text) {
  store.Write(key, text);
}

SettingConversionError::SettingConversionError(Key key, std::string stored,
                                               ConversionError::Kind kind)
    : std::runtime_error("setting " + std::string(InfoOf(key).written) + " holds \"" + stored +
                         "\""),
      key_(key),
      stored_(std::move(stored)),
      kind_(kind) {}

std::string SettingConversionError::UserText() const {
  const std::string name(InfoOf(key_).written);
  if (kind_ == ConversionError::Kind::Overflow)
    return "Chyba 6: přetečení. Nastavení „" + name + "“ obsahuje číslo „" + stored_ +
           "“, které je příliš velké.";
  return "Chyba 13: nesoulad typů. Nastavení „" + name + "“ obsahuje „" + stored_ +
         "“, což není číslo.";
}

double ReadDouble(Key key, std::string_view text, const NumberFormat& format) {
  try {
    return TextToDouble(text, format);
  } catch (const ConversionError& error) {
    throw SettingConversionError(key, std::string(text), error.kind());
  }
}

float ReadSingle(Key key, std::string_view text, const NumberFormat& format) {
  try {
    return TextToSingle(text, format);
  } catch (const ConversionError& error) {
    throw SettingConversionError(key, std::string(text), error.kind());
  }
}

bool ReadsAsOne(Key key, std::string_view text, const NumberFormat& format) {
  return ReadDouble(key, text, format) == 1.0;
}

void ReadSaverSettings(SettingsStore& store, const NumberFormat& format,
                       std::string_view programFolder, NastaveniRecord& record,
                       const ConversionFailureHandler& onFailure) {
  auto read = [&](Key key) {
    const KeyInfo& info = InfoOf(key);
    return ReadSetting(store, info.saverReads, info.defaultText);
  };
  auto single = [&](Key key) { return ConvertOrDefault(key, read(key), format, onFailure, ReadSingle); };
  auto truth = [&](Key key) {
    return ConvertOrDefault(key, read(key), format, onFailure, ReadsAsOne) ? kTrue : kFalse;
  };

  record.RotaceX = single(Key::RotaceX);
  record.RotaceY = single(Key::RotaceY);
  record.RotaceZ = single(Key::RotaceZ);
  record.Odraz = truth(Key::Odraz);
  record.SFPS = truth(Key::SFPS);
  record.Textura = ReadSetting(store, "Textura", DefaultTexturePath(programFolder));
  record.Model = ReadSetting(store, "Model", DefaultModelPath(programFolder));
  record.RMod = read(Key::RMod);
  record.Filtrovani = single(Key::Filtrovani);
  record.Pruhlednost = single(Key::Pruhlednost);
  record.Velikost = single(Key::Velikost) / 100.0f;
}

}  // namespace kordava
