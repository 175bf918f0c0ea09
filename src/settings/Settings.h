// The saver's settings: the process-wide record, the per-user store behind it, the table of the
// twelve keys, and the readers and the writer that use them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

// The twelve settings, each declared once below: its field of the record, the Linux program's
// flag, the key's name as written and as the saver and the dialog read it (the store matches names
// without regard to letter case, and the readers have always spelled some differently), how its
// text converts, its default text, and the dialog's control with the bar's range.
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

// How a setting's text becomes its field.
enum class SettingType {
  Single,      // a number, held as a Single
  Percent,     // a whole number of percent; the field holds a hundredth of it
  Truth,       // true (-1) when the text reads as the number 1, else false (0)
  Text,        // the text as stored
  Path,        // a file path; the default lies in the program folder
  ExactlyOne,  // true only for the text "1" itself; no field, read where it is used
};

// The settings dialog's control that shows a setting.
enum class DialogControl {
  HScroll1,
  HScroll2,
  HScroll3,
  HScroll4,
  HScroll5,
  HScroll6,
  Check1,
  Check2,
  Image4,
  Text1,
  Text2,
  Shape1
};

using SettingField = std::variant<std::monostate, float NastaveniRecord::*,
                                  std::int16_t NastaveniRecord::*, std::string NastaveniRecord::*>;

struct SettingInfo {
  Key key;
  std::string_view flag;  // the Linux program's command-line flag, without its dashes
  std::string_view written;
  std::string_view saverReads;
  std::string_view dialogReads;
  std::string_view defaultText;  // empty for the two paths, see DefaultPath
  SettingType type;
  SettingField field;
  DialogControl control;
  // A bar's value at its left and right ends (the opacity bar falls from left to right).
  std::int16_t barLeft = 0, barRight = 0;
};

// In the order in which the writer stores them.
inline constexpr SettingInfo kSettings[] = {
    {Key::RotaceX, "speed-x", "RotaceX", "RotaceX", "RotaceX", "0", SettingType::Single,
     &NastaveniRecord::RotaceX, DialogControl::HScroll1, 0, 100},
    {Key::RotaceY, "speed-y", "RotaceY", "Rotacey", "Rotacey", "10", SettingType::Single,
     &NastaveniRecord::RotaceY, DialogControl::HScroll2, 0, 100},
    {Key::RotaceZ, "speed-z", "RotaceZ", "Rotacez", "Rotacez", "40", SettingType::Single,
     &NastaveniRecord::RotaceZ, DialogControl::HScroll3, 0, 100},
    {Key::Odraz, "reflection", "Odraz", "Odraz", "Odraz", "0", SettingType::Truth,
     &NastaveniRecord::Odraz, DialogControl::Check1},
    {Key::SFPS, "fps", "SFPS", "SFPS", "SFPS", "0", SettingType::Truth, &NastaveniRecord::SFPS,
     DialogControl::Check2},
    {Key::Hrany, "back-faces", "Hrany", "Hrany", "Hrany", "0", SettingType::ExactlyOne,
     std::monostate{}, DialogControl::Image4},
    {Key::Textura, "texture", "Textura", "Textura", "Textura", "", SettingType::Path,
     &NastaveniRecord::Textura, DialogControl::Text1},
    {Key::Model, "model", "Model", "Model", "Model", "", SettingType::Path, &NastaveniRecord::Model,
     DialogControl::Text2},
    {Key::RMod, "mode", "RMod", "RMod", "RMod", "3", SettingType::Text, &NastaveniRecord::RMod,
     DialogControl::Shape1},
    {Key::Filtrovani, "filtering", "Filtrovani", "filtrovani", "Filtrovani", "0",
     SettingType::Single, &NastaveniRecord::Filtrovani, DialogControl::HScroll4, 0, 100},
    {Key::Pruhlednost, "opacity", "Pruhlednost", "Pruhlednost", "Pruhlednost", "100",
     SettingType::Single, &NastaveniRecord::Pruhlednost, DialogControl::HScroll5, 100, 0},
    {Key::Velikost, "zoom", "Velikost", "Velikost", "Velikost", "100", SettingType::Percent,
     &NastaveniRecord::Velikost, DialogControl::HScroll6, 0, 1000},
};

const SettingInfo& InfoOf(Key key);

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

// True when the text reads as the number 1 (1, 01, 1,0 ...); throws SettingConversionError.
bool ReadsAsOne(Key key, std::string_view text, const NumberFormat& format);
float ReadSingle(Key key, std::string_view text, const NumberFormat& format);
double ReadDouble(Key key, std::string_view text, const NumberFormat& format);

// Called for a stored text that does not convert. If it returns rather than throws, the reader
// goes on with the key's default.
using ConversionFailureHandler = std::function<void(const SettingConversionError&)>;

// Converts the text that `read` gives for `key` with `convert`; when the value is no text or
// does not convert, asks `onFailure` and then converts the key's default.
template <typename Read, typename Convert>
auto ConvertOrDefault(Key key, Read read, const NumberFormat& format,
                      const ConversionFailureHandler& onFailure, Convert convert) {
  try {
    return convert(key, read(), format);
  } catch (const SettingConversionError& error) {
    onFailure(error);
    return convert(key, std::string(InfoOf(key).defaultText), format);
  }
}

// The text a read of `info` under `spelling` gives: the stored text, or the default (for a path,
// its file in `programFolder`). A value that is no text throws SettingConversionError.
std::string ReadText(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                     std::string_view programFolder);
// The number a Single or Percent setting holds as stored (percent, not yet divided); the default
// after `onFailure` when the text is no number.
float ReadNumber(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
                 const NumberFormat& format, const ConversionFailureHandler& onFailure);
// Reads `info` under `spelling` into its field of `record`; a setting without a field is left.
void ReadInto(SettingsStore& store, const SettingInfo& info, std::string_view spelling,
              const NumberFormat& format, std::string_view programFolder, NastaveniRecord& record,
              const ConversionFailureHandler& onFailure);
// A setting without a field (back faces): true only when the stored text is exactly "1". A
// value that is no text throws SettingConversionError.
bool ReadExactlyOne(SettingsStore& store, const SettingInfo& info, std::string_view spelling);

// The texts the writer stores: a number with the user's separator, a whole percent, a truth
// value as "1" or "0".
std::string NumberText(float value, const NumberFormat& format);
std::string PercentText(std::int16_t percent);
std::string TruthText(bool on);

// The saver's start-up reads of the eleven settings that have a field into `record`, in the
// table's order and with the saver's spellings.
void ReadSaverSettings(SettingsStore& store, const NumberFormat& format,
                       std::string_view programFolder, NastaveniRecord& record,
                       const ConversionFailureHandler& onFailure);

}  // namespace kordava
