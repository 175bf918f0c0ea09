// UTF-8 (the portable code's texts and paths) to UTF-16 (the W functions) and back.
#pragma once

#include <string>
#include <string_view>

namespace kordava {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace kordava
