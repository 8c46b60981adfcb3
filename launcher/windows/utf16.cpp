// utf16.cpp: MultiByteToWideChar and WideCharToMultiByte with CP_UTF8, sized by a first call; an
// invalid sequence becomes U+FFFD rather than failing, so a bad name still shows in a message.
#include "launcher/windows/utf16.hpp"

#include <windows.h>

namespace vorpane::launcher::windows {

std::wstring wide(std::string_view utf8_text) {
    if (utf8_text.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8_text.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), size, result.data(), count);
    return result;
}

namespace {

std::string narrow(std::wstring_view utf16, UINT code_page) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int count = WideCharToMultiByte(code_page, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(code_page, 0, utf16.data(), size, result.data(), count, nullptr, nullptr);
    return result;
}

// GBK's code page.
constexpr UINT kGbk = 936;

}  // namespace

std::string utf8(std::wstring_view utf16) {
    return narrow(utf16, CP_UTF8);
}

std::string gbk(std::string_view utf8_text) {
    return narrow(wide(utf8_text), kGbk);
}

}  // namespace vorpane::launcher::windows
