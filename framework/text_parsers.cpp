// text_parsers.cpp: the number parsers.
#include "framework/text_parsers.hpp"

#include <cstring>
#include <tuple>

#include "framework/messages.hpp"
#include "framework/texts.hpp"

namespace vorpane {

// Digits beyond `max_digits`, or any other character after the digits, give 0, the same as the
// text "0": with 12 digits allowed, "4294967296" wraps to 0 and "12a" gives 0.
uint32_t parse_decimal(const char* text, unsigned max_digits) {
    uint32_t value = 0;
    unsigned digits = 0;
    while (digits < max_digits && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10u + static_cast<uint32_t>(text[digits] - '0');
        ++digits;
    }
    return digits > 0 && text[digits] == '\0' ? value : 0;
}

std::optional<uint64_t> parse_integer64(const char* text) {
    uint64_t value = 0;
    std::size_t read = 0;
    unsigned digits = 0;
    if (text[0] == '0' && text[1] == 'x') {
        read = 2;
        // Stopping once the value reaches 2^60 leaves room for one more digit, so 16 hex digits
        // fit 64 bits; a 17th is left unread and fails the end check below.
        while (read < kInteger64Limit && value < (uint64_t{1} << 60)) {
            const char c = text[read];
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                break;
            }
            value = value * 16u + digit;
            ++read;
            ++digits;
        }
    } else {
        while (read < kInteger64Limit && text[read] >= '0' && text[read] <= '9') {
            const unsigned digit = static_cast<unsigned>(text[read] - '0');
            // Rejects before multiplying: for "18446744073709551616" the last step has value
            // 1844674407370955161 and digit 6, above (2^64 - 7) / 10.
            if (value > (UINT64_MAX - digit) / 10u) return std::nullopt;  // above 2^64 - 1
            value = value * 10u + digit;
            ++read;
            ++digits;
        }
    }
    // A bare "0x", an empty text, or a text still going at the 24-character limit all give
    // nothing.
    if (digits == 0 || text[read] != '\0') return std::nullopt;
    return value;
}

uint64_t parse_integer64_or_fail(const char* text) {
    const std::optional<uint64_t> value = parse_integer64(text);
    if (!value) fail_in_both_languages(texts::kInvalidInteger, text);
    return *value;
}

const char* match_key(const char* line, const char* key) {
    const std::size_t length = std::strlen(key);
    // The value points into `line` itself, so it lives only as long as that buffer.
    return std::strncmp(line, key, length) == 0 ? line + length : nullptr;
}

}  // namespace vorpane
