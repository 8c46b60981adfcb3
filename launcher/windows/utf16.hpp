// utf16.hpp: the core speaks UTF-8, the W functions of Win32 UTF-16, and the suite's log on Windows
// GBK (code page 936, as the calculators write it); every text crosses here.
#pragma once

#include <string>
#include <string_view>

namespace vorpane::launcher::windows {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view utf16);
// A UTF-8 text in code page 936; a character GBK lacks becomes '?'.
std::string gbk(std::string_view utf8_text);

}  // namespace vorpane::launcher::windows
