// A Host for tests: an in-memory store, a chosen locale, scripted answers for message boxes and
// the open-file dialog, and a record of everything the logic asked of the system. Ending the
// process throws ProcessEnded, so a test can see where the course of the process stopped.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace kordava::testing {

struct ProcessEnded {
  int exitCode;
  std::string fatalMessage;  // non-empty for the fatal-error path
};

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageIcon icon;
  MessageButtons buttons;
  WindowHandle owner;
};

class FakeHost : public Host {
 public:
  MemoryStore store;
  NumberFormat numbers{","};
  std::string commandLine;
  std::string programFolder = "C:\\Saver";
  bool earlierInstance = false;
  std::set<std::string> presentFiles;
  std::map<std::string, std::int64_t> fileLengths;
  std::map<std::string, FileTime> fileTimes;
  std::deque<MessageAnswer> messageAnswers;                // default Ok / Yes when empty
  std::deque<std::optional<std::string>> openFileAnswers;  // default: cancelled

  std::vector<ShownMessage> messages;
  std::vector<OpenFileRequest> openFileRequests;
  std::vector<std::string> shellOpened;
  std::vector<std::pair<FormId, WindowHandle>> formsShown;
  std::vector<bool> cursorCalls;  // the arguments of every SetCursorShown
  int pumps = 0;
  std::function<void()> onPump;  // what the event queue delivers on a pump
  // A clock that only waits move: each wait passes its whole timeout.
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::vector<std::chrono::steady_clock::duration> waits;
  std::vector<std::pair<std::string, std::string>> modelProblems;  // path, problem

  SettingsStore& Store() override { return store; }
  NumberFormat Numbers() const override { return numbers; }
  std::string FormatDateTime(const FileTime& t) const override {
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    std::string result = text;
    if (t.hour || t.minute || t.second) {
      std::snprintf(text, sizeof text, " %d:%02d:%02d", t.hour, t.minute, t.second);
      result += text;
    }
    return result;
  }
  std::string CommandLine() const override { return commandLine; }
  std::string ProgramFolder() const override { return programFolder; }
  bool EarlierInstanceRunning() override { return earlierInstance; }
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  void WaitForEvents(std::chrono::steady_clock::duration timeout) override {
    waits.push_back(timeout);
    now += timeout;
  }
  std::chrono::steady_clock::time_point Now() const override { return now; }
  void SetCursorShown(bool shown) override { cursorCalls.push_back(shown); }
  void DoEndProcess(int exitCode) override { throw ProcessEnded{exitCode, ""}; }
  void DoFatal(std::string_view message) override { throw ProcessEnded{1, std::string(message)}; }
  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons, WindowHandle owner) override {
    messages.push_back({std::string(text), std::string(caption), icon, buttons, owner});
    if (messageAnswers.empty())
      return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> ShowOpenFile(const OpenFileRequest& request) override {
    openFileRequests.push_back(request);
    if (openFileAnswers.empty()) return std::nullopt;
    auto answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
  }
  void ShellOpen(std::string_view address) override { shellOpened.emplace_back(address); }
  void ShowForm(FormId form, WindowHandle owner) override { formsShown.push_back({form, owner}); }
  bool IsPresentFile(std::string_view path) const override {
    return presentFiles.count(std::string(path)) != 0;
  }
  std::optional<std::int64_t> FileLength(std::string_view path) const override {
    auto it = fileLengths.find(std::string(path));
    if (it == fileLengths.end()) return std::nullopt;
    return it->second;
  }
  std::optional<FileTime> FileModified(std::string_view path) const override {
    auto it = fileTimes.find(std::string(path));
    if (it == fileTimes.end()) return std::nullopt;
    return it->second;
  }
  void ReportModelProblem(std::string_view path, std::string_view problem) override {
    modelProblems.emplace_back(path, problem);
  }
};

}  // namespace kordava::testing
