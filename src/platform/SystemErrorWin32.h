// A Win32 call that failed during set-up, told in words for the fatal-error box.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace kordava {

// "<what>: systém Windows odmítl operaci (<call>, chyba <code>)." with the calling thread's last
// error; construct it right after the failing call.
class SystemErrorWin32 : public std::runtime_error {
 public:
  SystemErrorWin32(std::string_view what, std::string_view call)
      : SystemErrorWin32(what, call, GetLastError()) {}
  SystemErrorWin32(std::string_view what, std::string_view call, DWORD code)
      : std::runtime_error(std::string(what) + ": systém Windows odmítl operaci (" +
                           std::string(call) + ", chyba " + std::to_string(code) + ").") {}
};

}  // namespace kordava
