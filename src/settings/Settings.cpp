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

// The first `count` characters of UTF-8 `text`, then "…" when there was more.
std::string Shortened(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size(); ++end) {
    const bool continuation = (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
    if (!continuation && characters++ == count) return text.substr(0, end) + "…";
  }
  return text;
}

std::string UserTextOf(Key key, const std::optional<std::string>& stored,
                       ConversionError::Kind kind) {
  const std::string name(InfoOf(key).written);
  if (!stored) return "Chyba 13: nesoulad typů. Nastavení „" + name + "“ není uloženo jako text.";
  const std::string quoted = Shortened(*stored, SettingConversionError::kQuotedCharacters);
  if (kind == ConversionError::Kind::Overflow)
    return "Chyba 6: přetečení. Nastavení „" + name + "“ obsahuje číslo „" + quoted +
           "“, které je příliš velké.";
  return "Chyba 13: nesoulad typů. Nastavení „" + name + "“ obsahuje „" + quoted +
         "“, což není číslo.";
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
  if (!found->second.text) throw NotTextError("the value " + std::string(key) + " is no text");
  return found->second.text;
}

void MemoryStore::Write(std::string_view key, std::string_view text) {
  auto [entry, created] = values_.try_emplace(Lower(key), Entry{std::string(key), {}});
  entry->second.text = std::string(text);
}

void MemoryStore::WriteNotText(std::string_view key) {
  auto [entry, created] = values_.try_emplace(Lower(key), Entry{std::string(key), {}});
  entry->second.text.reset();
}

std::map<std::string, std::string> MemoryStore::Contents() const {
  std::map<std::string, std::string> out;
  for (const auto& [lower, entry] : values_) out[entry.name] = entry.text.value_or("?");
  return out;
}

const KeyInfo& InfoOf(Key key) {
  return kKeys[static_cast<int>(key)];
}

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

SettingConversionError::SettingConversionError(Key key, std::optional<std::string> stored,
                                               ConversionError::Kind kind)
    : std::runtime_error(UserTextOf(key, stored, kind)),
      key_(key),
      stored_(std::move(stored)),
      kind_(kind) {}

std::string ReadKey(SettingsStore& store, Key key, std::string_view spelling,
                    std::string_view defaultText) {
  try {
    return ReadSetting(store, spelling, defaultText);
  } catch (const NotTextError&) {
    throw SettingConversionError(key, std::nullopt, ConversionError::Kind::TypeMismatch);
  }
}

std::string ReadTextOrDefault(SettingsStore& store, Key key, std::string_view spelling,
                              std::string_view defaultText,
                              const ConversionFailureHandler& onFailure) {
  try {
    return ReadKey(store, key, spelling, defaultText);
  } catch (const SettingConversionError& error) {
    onFailure(error);
    return std::string(defaultText);
  }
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
  auto text = [&](Key key, std::string_view defaultText) {
    return ReadTextOrDefault(store, key, InfoOf(key).saverReads, defaultText, onFailure);
  };
  auto single = [&](Key key) {
    return ConvertOrDefault(store, key, InfoOf(key).saverReads, format, onFailure, ReadSingle);
  };
  auto truth = [&](Key key) {
    return ConvertOrDefault(store, key, InfoOf(key).saverReads, format, onFailure, ReadsAsOne)
               ? kTrue
               : kFalse;
  };

  record.RotaceX = single(Key::RotaceX);
  record.RotaceY = single(Key::RotaceY);
  record.RotaceZ = single(Key::RotaceZ);
  record.Odraz = truth(Key::Odraz);
  record.SFPS = truth(Key::SFPS);
  record.Textura = text(Key::Textura, DefaultTexturePath(programFolder));
  record.Model = text(Key::Model, DefaultModelPath(programFolder));
  record.RMod = text(Key::RMod, InfoOf(Key::RMod).defaultText);
  record.Filtrovani = single(Key::Filtrovani);
  record.Pruhlednost = single(Key::Pruhlednost);
  record.Velikost = single(Key::Velikost) / 100.0f;
}

}  // namespace kordava
