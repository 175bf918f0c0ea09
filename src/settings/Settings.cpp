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

const SettingInfo& InfoOf(Key key) { return kSettings[static_cast<int>(key)]; }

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

std::string ReadText(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                     std::string_view programFolder) {
  if (info.type == SettingType::Path)
    return ReadSetting(store, spelling,
                       info.key == Key::Textura ? DefaultTexturePath(programFolder)
                                                : DefaultModelPath(programFolder));
  return ReadSetting(store, spelling, info.defaultText);
}

float ReadNumber(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                 const NumberFormat& format, const ConversionFailureHandler& onFailure) {
  return ConvertOrDefault(info.key, ReadText(store, info, spelling, {}), format, onFailure,
                          ReadSingle);
}

void ReadInto(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
              const NumberFormat& format, std::string_view programFolder,
              NastaveniRecord& record, const ConversionFailureHandler& onFailure) {
  switch (info.type) {
    case SettingType::Single:
      record.*std::get<float NastaveniRecord::*>(info.field) =
          ReadNumber(store, info, spelling, format, onFailure);
      break;
    case SettingType::Percent:
      record.*std::get<float NastaveniRecord::*>(info.field) =
          ReadNumber(store, info, spelling, format, onFailure) / 100.0f;
      break;
    case SettingType::Truth: {
      const bool one = ConvertOrDefault(info.key, ReadText(store, info, spelling, {}), format,
                                        onFailure, ReadsAsOne);
      record.*std::get<std::int16_t NastaveniRecord::*>(info.field) = one ? kTrue : kFalse;
      break;
    }
    case SettingType::Text:
    case SettingType::Path:
      record.*std::get<std::string NastaveniRecord::*>(info.field) =
          ReadText(store, info, spelling, programFolder);
      break;
    case SettingType::ExactlyOne:
      break;
  }
}

bool ReadExactlyOne(SettingsStore& store, const SettingInfo& info, std::string_view spelling) {
  return ReadText(store, info, spelling, {}) == "1";
}

std::string NumberText(float value, const NumberFormat& format) {
  return SingleToText(value, format);
}
std::string PercentText(std::int16_t percent) { return std::to_string(percent); }
std::string TruthText(bool on) { return on ? "1" : "0"; }

void ReadSaverSettings(SettingsStore& store, const NumberFormat& format,
                       std::string_view programFolder, NastaveniRecord& record,
                       const ConversionFailureHandler& onFailure) {
  for (const SettingInfo& info : kSettings)
    ReadInto(store, info, info.saverReads, format, programFolder, record, onFailure);
}

}  // namespace kordava
