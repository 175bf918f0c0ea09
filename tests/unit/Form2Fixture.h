// A settings dialog over the fake Host: a store that records the dialog's writes in order, a
// window with a fixed handle, and a polygon count that answers as told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FakeHost.h"
#include "dialogs/settings/Form2.h"

namespace kordava::testing {

inline constexpr char kTexture[] = "C:\\Saver\\Kordava\\textura1.jpg";
inline constexpr char kModel[] = "C:\\Saver\\Kordava\\model1.3ds";
inline constexpr char kTifTexture[] = "D:\\pictures\\wood.tif";
inline constexpr WindowHandle kWindow = 0x5150;

using Writes = std::vector<std::pair<std::string, std::string>>;

// The fake Host's store, with every write of the dialog kept in order.
class RecordingStore : public SettingsStore {
 public:
  explicit RecordingStore(MemoryStore& inner) : inner_(inner) {}
  Writes writes;
  bool fail = false;

  std::optional<std::string> Read(std::string_view key) override { return inner_.Read(key); }
  void Write(std::string_view key, std::string_view text) override {
    if (fail) throw StoreError("the store refused the write");
    writes.emplace_back(key, text);
    inner_.Write(key, text);
  }

 private:
  MemoryStore& inner_;
};

// What the user meets, in order: "box: <text>", "chooser: <filter>" and, from the counter,
// "count: <model>".
using Steps = std::vector<std::string>;

class Form2Host : public FakeHost {
 public:
  RecordingStore recording{store};
  Steps steps;
  SettingsStore& Store() override { return recording; }
  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons, WindowHandle owner) override {
    steps.push_back("box: " + std::string(text));
    return FakeHost::ShowMessage(text, caption, icon, buttons, owner);
  }
  std::optional<std::string> ShowOpenFile(const OpenFileRequest& request) override {
    steps.push_back("chooser: " + request.filter);
    return FakeHost::ShowOpenFile(request);
  }
};

class FakeForm2Window : public Form2Window {
 public:
  WindowHandle Handle() override { return kWindow; }
};

class FakeCounter : public PolygonCounter {
 public:
  std::vector<std::pair<WindowHandle, std::string>> calls;
  std::int32_t total = 0;
  bool fail = false;
  Steps* steps = nullptr;

  std::int32_t Count(WindowHandle window, const std::string& modelPath) override {
    calls.emplace_back(window, modelPath);
    if (steps) steps->push_back("count: " + modelPath);
    if (fail) throw std::runtime_error("the engine failed");
    return total;
  }
};

class Form2Dialog : public ::testing::Test {
 protected:
  Form2Dialog() {
    host.presentFiles = {kTexture, kModel, kTifTexture};
    counter.steps = &host.steps;
    // What the saver window's start-up leaves in the record for an empty store.
    record.Velikost = 1;
  }

  // Runs a way out of the dialog; the exit code, or -1 when the process did not end.
  int Close(const std::function<void()>& action) {
    try {
      action();
    } catch (const ProcessEnded& end) {
      EXPECT_TRUE(end.fatalMessage.empty()) << end.fatalMessage;
      return end.exitCode;
    }
    ADD_FAILURE() << "the process did not end";
    return -1;
  }

  const Writes& writes() const { return host.recording.writes; }

  // What the dialog shows and holds, in one line: the six value labels | the check boxes |
  // Shape1's left | Image4's picture and ZobrazitHrany | the fields RotaceX, RotaceY, RotaceZ,
  // Filtrovani, Pruhlednost, Velikost and RMod | the path boxes' colours | Label12 | Label20.
  std::string Summary() const {
    auto number = [&](float value) { return SingleToText(value, host.numbers); };
    auto colour = [](Color color) {
      return color == kBlack ? std::string("black") : color == kRed ? "red" : "other";
    };
    const std::string picture = form.Image4.picture == kPictureBackHidden  ? "A"
                                : form.Image4.picture == kPictureBackShown ? "B"
                                                                           : "?";
    return form.Label5.text + " " + form.Label7.text + " " + form.Label9.text + " " +
           form.Label14.text + " " + form.Label17.text + " " + form.Label19.text + " | " +
           (form.Check1.checked ? "1" : "0") + " " + (form.Check2.checked ? "1" : "0") + " | " +
           std::to_string(form.Shape1.place.left) + " | " + picture + " " +
           std::to_string(form.ZobrazitHrany) + " | " + number(record.RotaceX) + " " +
           number(record.RotaceY) + " " + number(record.RotaceZ) + " " + number(record.Filtrovani) +
           " " + number(record.Pruhlednost) + " " + number(record.Velikost) + " " + record.RMod +
           " | " + colour(form.Text1.foreColor) + " " + colour(form.Text2.foreColor) + " | " +
           (form.Label12.enabled ? "on" : "off") + " | " + form.Label20.text;
  }

  Form2Host host;
  NastaveniRecord record;
  FakeForm2Window window;
  FakeCounter counter;
  Form2 form{host, record, window, counter};
};

}  // namespace kordava::testing
