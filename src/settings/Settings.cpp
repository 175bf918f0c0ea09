// The settings record's readers and writer, and the in-memory store.
#include "settings/Settings.h"

#include <algorithm>
#include <cctype>

namespace kordava {
namespace {

// Reads settings from a store into a record, driven by the settings table, and writes and formats
// their texts. ReadSaverSettings runs ReadInto over the table; that picks the conversion by the
// setting's type and puts the result in the record through the table's member pointer. Texts come
// through ReadText, which supplies the default for an absent value. Low-level errors are turned
// into SettingConversionError, which knows the setting's key and carries a message for the user,
// and reach the caller's failure handler or the caller itself.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The first `count` characters of UTF-8 `text`, then "…" when there was more.
std::string Shortened(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t end = 0; end < text.size(); ++end) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted and a cut
    // falls between characters. With a count of 2, "abc" becomes "ab…" while "ab" stays whole.
    const bool continuation = (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
    if (!continuation && characters++ == count) return text.substr(0, end) + "…";
  }
  return text;
}

// An absent `stored` means the value exists but is not text, so there is nothing to quote and
// `kind` is not looked at.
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
  // "C:\App" and "C:\App\" give the same path; an empty folder gives a path that starts with a
  // backslash.
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + std::string(rest);
}

}  // namespace

NastaveniRecord Nastaveni;

// Keeps two cases apart: a key that was never written gives nothing, while one marked by
// WriteNotText throws.
std::optional<std::string> MemoryStore::Read(std::string_view key) {
  const auto found = values_.find(Lower(key));
  if (found == values_.end()) return std::nullopt;
  if (!found->second.text) throw NotTextError("the value " + std::string(key) + " is no text");
  return found->second.text;
}

void MemoryStore::Write(std::string_view key, std::string_view text) {
  // The map is keyed by the lower-case name, and try_emplace leaves an existing entry alone, so
  // the first spelling stays: writing "Foo" and then "FOO" leaves one value, listed as "Foo" with
  // the second text.
  auto [entry, created] = values_.try_emplace(Lower(key), Entry{std::string(key), {}});
  entry->second.text = std::string(text);
}

void MemoryStore::WriteNotText(std::string_view key) {
  auto [entry, created] = values_.try_emplace(Lower(key), Entry{std::string(key), {}});
  // The entry stays with no text in it, which is what Read throws on; erasing it would make the
  // value look absent.
  entry->second.text.reset();
}

std::map<std::string, std::string> MemoryStore::Contents() const {
  std::map<std::string, std::string> out;
  // Lists the spelling from the first write, not the lower-case key; "?" stands for a value that
  // is not text.
  for (const auto& [lower, entry] : values_) out[entry.name] = entry.text.value_or("?");
  return out;
}

const SettingInfo& InfoOf(Key key) {
  // The key is used as the index, so the table's rows must stay in the order of the Key
  // enumerators.
  return kSettings[static_cast<int>(key)];
}

std::string DefaultTexturePath(std::string_view programFolder) {
  return JoinProgramFolder(programFolder, "Kordava\\textura1.jpg");
}

std::string DefaultModelPath(std::string_view programFolder) {
  return JoinProgramFolder(programFolder, "Kordava\\model1.3ds");
}

std::string ReadSetting(SettingsStore& store, std::string_view spelling,
                        std::string_view defaultText) {
  // Only an absent value gets the default; a stored empty text is returned as it is.
  if (auto text = store.Read(spelling)) return *text;
  return std::string(defaultText);
}

void WriteSetting(SettingsStore& store, std::string_view key, std::string_view text) {
  store.Write(key, text);
}

// The message is built from `stored` before the member takes it over, because the base class is
// initialised first.
SettingConversionError::SettingConversionError(Key key, std::optional<std::string> stored,
                                               ConversionError::Kind kind)
    : std::runtime_error(UserTextOf(key, stored, kind)),
      key_(key),
      stored_(std::move(stored)),
      kind_(kind) {}

double ReadDouble(Key key, std::string_view text, const NumberFormat& format) {
  try {
    return TextToDouble(text, format);
  } catch (const ConversionError& error) {
    // Keeps the kind of failure and adds which setting it was, which TextToDouble cannot know.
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
  // Compares as a number, so "1", "1.0" and "1E0" all count as one where '.' is the separator, and
  // "-1" does not.
  return ReadDouble(key, text, format) == 1.0;
}

std::string ReadText(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                     std::string_view programFolder) {
  try {
    // A path's default depends on where the program is, so it is built from the folder; the other
    // types take theirs from the table.
    if (info.type == SettingType::Path)
      return ReadSetting(store, spelling,
                         info.key == Key::Textura ? DefaultTexturePath(programFolder)
                                                  : DefaultModelPath(programFolder));
    return ReadSetting(store, spelling, info.defaultText);
  } catch (const NotTextError&) {
    throw SettingConversionError(info.key, std::nullopt, ConversionError::Kind::TypeMismatch);
  }
}

float ReadNumber(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                 const NumberFormat& format, const ConversionFailureHandler& onFailure) {
  // Passes the reading as a lambda, since ReadText can itself throw when the value is not text. A
  // number has no path default, so the program folder is left empty.
  return ConvertOrDefault(
      info.key, [&] { return ReadText(store, info, spelling, {}); }, format, onFailure, ReadSingle);
}

void ReadInto(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
              const NumberFormat& format, std::string_view programFolder, NastaveniRecord& record,
              const ConversionFailureHandler& onFailure) {
  // The field's member pointer must match the type: float for Single and Percent, 16-bit integer
  // for Truth, string for Text and Path, because std::get picks it by type.
  switch (info.type) {
    case SettingType::Single:
      record.*std::get<float NastaveniRecord::*>(info.field) =
          ReadNumber(store, info, spelling, format, onFailure);
      break;
    case SettingType::Percent:
      // The store holds whole percents and the record the factor: "150" becomes 1.5.
      record.*std::get<float NastaveniRecord::*>(info.field) =
          ReadNumber(store, info, spelling, format, onFailure) / 100.0f;
      break;
    case SettingType::Truth: {
      const bool one = ConvertOrDefault(
          info.key, [&] { return ReadText(store, info, spelling, {}); }, format, onFailure,
          ReadsAsOne);
      record.*std::get<std::int16_t NastaveniRecord::*>(info.field) = one ? kTrue : kFalse;
      break;
    }
    case SettingType::Text:
    case SettingType::Path: {
      std::string& field = record.*std::get<std::string NastaveniRecord::*>(info.field);
      try {
        // ReadText fails before the assignment, so the field is untouched until the handler
        // returns; a handler that throws leaves it so and skips the default.
        field = ReadText(store, info, spelling, programFolder);
      } catch (const SettingConversionError& error) {
        onFailure(error);
        MemoryStore empty;  // what an empty store gives: the default
        field = ReadText(empty, info, spelling, programFolder);
      }
      break;
    }
    // Leaves the record alone; such a setting is read through ReadExactlyOne.
    case SettingType::ExactlyOne:
      break;
  }
}

bool ReadExactlyOne(SettingsStore& store, const SettingInfo& info, std::string_view spelling) {
  // Compares the text itself, so "1.0" or " 1" is false here though ReadsAsOne accepts both. A
  // value that is not text throws to the caller, as there is no handler.
  return ReadText(store, info, spelling, {}) == "1";
}

std::string NumberText(float value, const NumberFormat& format) {
  return SingleToText(value, format);
}
// Writes the whole percent without the locale's separator; ReadInto divides it by 100 again.
std::string PercentText(std::int16_t percent) {
  return std::to_string(percent);
}
std::string TruthText(bool on) {
  return on ? "1" : "0";
}

void ReadSaverSettings(SettingsStore& store, const NumberFormat& format,
                       std::string_view programFolder, NastaveniRecord& record,
                       const ConversionFailureHandler& onFailure) {
  // Reads under the saverReads spelling and goes on to the next setting after a failure, unless
  // the handler throws.
  for (const SettingInfo& info : kSettings)
    ReadInto(store, info, info.saverReads, format, programFolder, record, onFailure);
}

}  // namespace kordava
