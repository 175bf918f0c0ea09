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
  std::string Model;       // full path of the model file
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
// flag with its help and its label on XScreenSaver's settings page, the key's name as written and
// as the saver and the dialog read it (the store matches names without regard to letter case, and
// the readers have always spelled some differently), how its text converts, its default text, and
// the dialog's control with the bar's range.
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
  std::string_view flag;       // the Linux program's command-line flag, without its dashes
  std::string_view help;       // what the flag sets, for --help
  std::string_view pageLabel;  // its name on XScreenSaver's settings page, in Czech
  std::string_view written;
  std::string_view saverReads;
  std::string_view dialogReads;
  std::string_view defaultText;  // empty for the two paths, see DefaultPath
  SettingType type;
  SettingField field;
  DialogControl control;
  // A bar's value at its left and right ends (the opacity bar falls from left to right).
  std::int16_t barLeft = 0, barRight = 0;
  // The words at a bar's low and high ends on the settings page.
  std::string_view pageLow = {}, pageHigh = {};
};

// In the order in which the writer stores them.
inline constexpr SettingInfo kSettings[] = {
    {.key = Key::RotaceX,
     .flag = "speed-x",
     .help = "turning speed about X",
     .pageLabel = "Rotace X",
     .written = "RotaceX",
     .saverReads = "RotaceX",
     .dialogReads = "RotaceX",
     .defaultText = "0",
     .type = SettingType::Single,
     .field = &NastaveniRecord::RotaceX,
     .control = DialogControl::HScroll1,
     .barLeft = 0,
     .barRight = 100,
     .pageLow = "0",
     .pageHigh = "100"},
    {.key = Key::RotaceY,
     .flag = "speed-y",
     .help = "turning speed about Y",
     .pageLabel = "Rotace Y",
     .written = "RotaceY",
     .saverReads = "Rotacey",
     .dialogReads = "Rotacey",
     .defaultText = "10",
     .type = SettingType::Single,
     .field = &NastaveniRecord::RotaceY,
     .control = DialogControl::HScroll2,
     .barLeft = 0,
     .barRight = 100,
     .pageLow = "0",
     .pageHigh = "100"},
    {.key = Key::RotaceZ,
     .flag = "speed-z",
     .help = "turning speed about Z",
     .pageLabel = "Rotace Z",
     .written = "RotaceZ",
     .saverReads = "Rotacez",
     .dialogReads = "Rotacez",
     .defaultText = "40",
     .type = SettingType::Single,
     .field = &NastaveniRecord::RotaceZ,
     .control = DialogControl::HScroll3,
     .barLeft = 0,
     .barRight = 100,
     .pageLow = "0",
     .pageHigh = "100"},
    {.key = Key::Odraz,
     .flag = "reflection",
     .help = "the texture shown as a reflection",
     .pageLabel = "Zobrazí texturu jako odraz",
     .written = "Odraz",
     .saverReads = "Odraz",
     .dialogReads = "Odraz",
     .defaultText = "0",
     .type = SettingType::Truth,
     .field = &NastaveniRecord::Odraz,
     .control = DialogControl::Check1},
    {.key = Key::SFPS,
     .flag = "fps",
     .help = "the frames-per-second figure",
     .pageLabel = "Zobrazit FPS",
     .written = "SFPS",
     .saverReads = "SFPS",
     .dialogReads = "SFPS",
     .defaultText = "0",
     .type = SettingType::Truth,
     .field = &NastaveniRecord::SFPS,
     .control = DialogControl::Check2},
    {.key = Key::Hrany,
     .flag = "back-faces",
     .help = "the model's back faces shown",
     .pageLabel = "Zobrazení zadní strany",
     .written = "Hrany",
     .saverReads = "Hrany",
     .dialogReads = "Hrany",
     .defaultText = "0",
     .type = SettingType::ExactlyOne,
     .field = std::monostate{},
     .control = DialogControl::Image4},
    {.key = Key::Textura,
     .flag = "texture",
     .help = "the texture picture (JPG, BMP, PNG, GIF or TGA)",
     .pageLabel = "Textura :",
     .written = "Textura",
     .saverReads = "Textura",
     .dialogReads = "Textura",
     .defaultText = "",
     .type = SettingType::Path,
     .field = &NastaveniRecord::Textura,
     .control = DialogControl::Text1},
    {.key = Key::Model,
     .flag = "model",
     .help = "the model (3DS, OBJ, STL or glTF)",
     .pageLabel = "Model :",
     .written = "Model",
     .saverReads = "Model",
     .dialogReads = "Model",
     .defaultText = "",
     .type = SettingType::Path,
     .field = &NastaveniRecord::Model,
     .control = DialogControl::Text2},
    {.key = Key::RMod,
     .flag = "mode",
     .help = "how the model is drawn",
     .pageLabel = {},
     .written = "RMod",
     .saverReads = "RMod",
     .dialogReads = "RMod",
     .defaultText = "3",
     .type = SettingType::Text,
     .field = &NastaveniRecord::RMod,
     .control = DialogControl::Shape1},
    {.key = Key::Filtrovani,
     .flag = "filtering",
     .help = "texture filtering",
     .pageLabel = "Filtrování textury",
     .written = "Filtrovani",
     .saverReads = "filtrovani",
     .dialogReads = "Filtrovani",
     .defaultText = "0",
     .type = SettingType::Single,
     .field = &NastaveniRecord::Filtrovani,
     .control = DialogControl::HScroll4,
     .barLeft = 0,
     .barRight = 100,
     .pageLow = "0x",
     .pageHigh = "10x"},
    {.key = Key::Pruhlednost,
     .flag = "opacity",
     .help = "opacity, 100 = opaque",
     .pageLabel = "Průhlednost",
     .written = "Pruhlednost",
     .saverReads = "Pruhlednost",
     .dialogReads = "Pruhlednost",
     .defaultText = "100",
     .type = SettingType::Single,
     .field = &NastaveniRecord::Pruhlednost,
     .control = DialogControl::HScroll5,
     .barLeft = 100,
     .barRight = 0,
     .pageLow = "Průhledný",
     .pageHigh = "Neprůhledný"},
    {.key = Key::Velikost,
     .flag = "zoom",
     .help = "zoom in percent",
     .pageLabel = "Zoom",
     .written = "Velikost",
     .saverReads = "Velikost",
     .dialogReads = "Velikost",
     .defaultText = "100",
     .type = SettingType::Percent,
     .field = &NastaveniRecord::Velikost,
     .control = DialogControl::HScroll6,
     .barLeft = 0,
     .barRight = 1000,
     .pageLow = "0x",
     .pageHigh = "10x"},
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
