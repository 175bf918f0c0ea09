// The saver's settings: the process-wide record, the per-user store behind it, the table of the
// twelve keys, and the readers and the writer that use them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/Numbers.h"

namespace kordava {

// Truth values as the settings record and the forms hold them.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// The working copy of the settings, one per process (field order as the program has always had).
struct NastaveniRecord {
  std::int16_t Odraz = 0;  // reflection mapping of the texture on (-1/0)
  std::string Textura;     // full path of the texture picture
  std::string Model;       // full path of the 3DS model
  float RotaceX = 0;       // X rotation speed 0..100; the saver turns it into a per-frame step
  float RotaceY = 0;       // the same about Y
  float RotaceZ = 0;       // the same about Z
  std::int16_t SFPS = 0;   // frames-per-second display on (-1/0)
  std::string RMod;        // render mode: "1" points, "2" wire frame, "3" solid
  float Filtrovani = 0;    // texture filtering 0..100; the scene gets a tenth of it
  float Pruhlednost = 0;   // opacity 0..100, 100 = opaque
  float Velikost = 0;      // zoom factor, 1 = 100 %
};

// The process's record, filled at start-up and edited by the settings dialog.
extern NastaveniRecord Nastaveni;

// The per-user store: (key) -> text inside application "Kordava", section "Setup". Key names
// match without regard to letter case. Failures of the store itself throw StoreError; a value
// that is there but is no text (another program may leave a number or bytes) throws NotTextError.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> Read(std::string_view key) = 0;
  virtual void Write(std::string_view key, std::string_view text) = 0;
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NotTextError : public StoreError {
 public:
  using StoreError::StoreError;
};

// An in-memory store for tests and for the native build. Keys keep the letter case of their
// first write, as the registry does.
class MemoryStore : public SettingsStore {
 public:
  std::optional<std::string> Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view text) override;
  // Stores a value under `key` that is no text, as a number written by another program.
  void WriteNotText(std::string_view key);
  // Every key with the letter case it was created under (a value that is no text as "?").
  std::map<std::string, std::string> Contents() const;
  void Clear() { values_.clear(); }

 private:
  struct Entry {
    std::string name;
    std::optional<std::string> text;  // none for a value that is no text
  };
  std::map<std::string, Entry> values_;  // by lower-cased key
};

// The application and section that every read and write uses.
inline constexpr std::string_view kAppName = "Kordava";
inline constexpr std::string_view kSection = "Setup";

// The twelve keys: the name as written, as the saver and as the dialog read it, and the default
// text (empty for the two paths, whose defaults come from the program folder).
enum class Key {
  RotaceX,
  RotaceY,
  RotaceZ,
  Odraz,
  SFPS,
  Hrany,
  Textura,
  Model,
  RMod,
  Filtrovani,
  Pruhlednost,
  Velikost
};

struct KeyInfo {
  Key key;
  std::string_view written;
  std::string_view saverReads;
  std::string_view dialogReads;
  std::string_view defaultText;
};

// In the order in which the writer stores them.
inline constexpr KeyInfo kKeys[] = {
    {Key::RotaceX, "RotaceX", "RotaceX", "RotaceX", "0"},
    {Key::RotaceY, "RotaceY", "Rotacey", "Rotacey", "10"},
    {Key::RotaceZ, "RotaceZ", "Rotacez", "Rotacez", "40"},
    {Key::Odraz, "Odraz", "Odraz", "Odraz", "0"},
    {Key::SFPS, "SFPS", "SFPS", "SFPS", "0"},
    {Key::Hrany, "Hrany", "Hrany", "Hrany", "0"},
    {Key::Textura, "Textura", "Textura", "Textura", ""},
    {Key::Model, "Model", "Model", "Model", ""},
    {Key::RMod, "RMod", "RMod", "RMod", "3"},
    {Key::Filtrovani, "Filtrovani", "filtrovani", "Filtrovani", "0"},
    {Key::Pruhlednost, "Pruhlednost", "Pruhlednost", "Pruhlednost", "100"},
    {Key::Velikost, "Velikost", "Velikost", "Velikost", "100"},
};

const KeyInfo& InfoOf(Key key);

// The default paths: the program folder joined with "Kordava\textura1.jpg" / "Kordava\model1.3ds"
// (one backslash between them also when the folder is a drive root such as "C:\").
std::string DefaultTexturePath(std::string_view programFolder);
std::string DefaultModelPath(std::string_view programFolder);

// What a read of `key` under `spelling` gives: the stored text or the default.
std::string ReadSetting(SettingsStore& store, std::string_view spelling,
                        std::string_view defaultText);
void WriteSetting(SettingsStore& store, std::string_view key, std::string_view text);

// A stored value that cannot be used: a number that does not convert, or a value that is no
// text at all (no `stored` text then). Its message is a sentence for the user, in Czech, that
// quotes at most kQuotedCharacters of the stored text.
class SettingConversionError : public std::runtime_error {
 public:
  static constexpr size_t kQuotedCharacters = 40;

  SettingConversionError(Key key, std::optional<std::string> stored, ConversionError::Kind kind);
  Key key() const { return key_; }
  const std::optional<std::string>& stored() const { return stored_; }
  ConversionError::Kind kind() const { return kind_; }
  std::string UserText() const { return what(); }

 private:
  Key key_;
  std::optional<std::string> stored_;
  ConversionError::Kind kind_;
};

// `key` read under `spelling`, or `defaultText` when it is not stored; a value that is no text
// throws SettingConversionError.
std::string ReadKey(SettingsStore& store, Key key, std::string_view spelling,
                    std::string_view defaultText);

// True when the text reads as the number 1 (1, 01, 1,0 ...); throws SettingConversionError.
bool ReadsAsOne(Key key, std::string_view text, const NumberFormat& format);
float ReadSingle(Key key, std::string_view text, const NumberFormat& format);
double ReadDouble(Key key, std::string_view text, const NumberFormat& format);

// Called for a stored text that does not convert. If it returns rather than throws, the reader
// goes on with the key's default.
using ConversionFailureHandler = std::function<void(const SettingConversionError&)>;

// Reads `key` under `spelling` and converts it with `convert`; when the value is no text or
// does not convert, asks `onFailure` and then converts the key's default.
template <typename Convert>
auto ConvertOrDefault(SettingsStore& store, Key key, std::string_view spelling,
                      const NumberFormat& format, const ConversionFailureHandler& onFailure,
                      Convert convert) {
  const std::string_view defaultText = InfoOf(key).defaultText;
  try {
    return convert(key, ReadKey(store, key, spelling, defaultText), format);
  } catch (const SettingConversionError& error) {
    onFailure(error);
    return convert(key, defaultText, format);
  }
}

// Reads a key kept as text; a value that is no text is handed to `onFailure`, and then gives
// `defaultText`.
std::string ReadTextOrDefault(SettingsStore& store, Key key, std::string_view spelling,
                              std::string_view defaultText,
                              const ConversionFailureHandler& onFailure);

// The saver's start-up reads of eleven keys into `record`, in their order and with the saver's
// spellings ("Velikost" divided by 100).
void ReadSaverSettings(SettingsStore& store, const NumberFormat& format,
                       std::string_view programFolder, NastaveniRecord& record,
                       const ConversionFailureHandler& onFailure);

}  // namespace kordava
