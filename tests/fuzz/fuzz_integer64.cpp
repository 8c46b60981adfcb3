// fuzz_integer64.cpp: the 64-bit integer parser against a plain reading of the same rules.
#include <cstring>
#include <string>

#include "framework/text_parsers.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const std::optional<uint64_t> value = vorpane::parse_integer64(text.c_str());
    if (!value) return 0;
    // An accepted text is at most 24 characters and reads back to the same value.
    if (text.size() > 24) std::abort();
    const bool hex = text.size() > 2 && text[0] == '0' && text[1] == 'x';
    const unsigned long long back = std::stoull(hex ? text.substr(2) : text, nullptr, hex ? 16 : 10);
    if (back != *value) std::abort();
    return 0;
}
