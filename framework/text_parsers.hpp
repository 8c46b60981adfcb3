// text_parsers.hpp: the three text helpers shared by the configuration reader and every break-point
// reader: the line reader, the unsigned decimal parser and the 64-bit integer parser, with the key match
// of key=value lines. All are safe for any byte sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "framework/platform/file.hpp"

namespace vorpane {

inline constexpr std::size_t kLineLimit = 1024;   // bytes a line may use
inline constexpr std::size_t kLineBuffer = 2048;  // the buffer that holds it
inline constexpr std::size_t kInteger64Limit = 24;  // characters the 64-bit parser reads at most

struct LineResult {
    std::size_t length;  // bytes stored (the text may hold NUL bytes before that)
    bool terminated;     // false when the line ran into the end of the file
};

// Skips CR and LF, then stores bytes up to CR, LF, the end of the file or a 0xFF byte (consumed, not
// stored), or until 1024 bytes are stored; then one more byte is consumed and lost. The text ends with
// a zero byte; at the end of the file it is empty. `buffer` holds at least kLineLimit + 1 bytes.
// `Bytes` gives the next byte or -1 at the end: a file, or a record already read into memory.
template <class Bytes>
LineResult read_line_from(Bytes& bytes, char* buffer) {
    int c = bytes.read_byte();
    while (c == '\n' || c == '\r') c = bytes.read_byte();
    std::size_t length = 0;
    bool terminated = true;
    for (;;) {
        if (c < 0) {
            terminated = false;
            break;
        }
        if (c == '\n' || c == '\r' || c == 0xFF) break;
        buffer[length++] = static_cast<char>(c);
        if (length == kLineLimit) {
            static_cast<void>(bytes.read_byte());  // the byte after a full buffer is lost
            break;
        }
        c = bytes.read_byte();
    }
    buffer[length] = '\0';
    return {length, terminated || length == kLineLimit};
}

inline LineResult read_line(platform::File& file, char* buffer) {
    return read_line_from(file, buffer);
}

// At most `max_digits` digits 0..9, accumulated modulo 2^32; the digits must end the text. Any other
// text gives 0.
uint32_t parse_decimal(const char* text, unsigned max_digits);

// Decimal, or hexadecimal after a lower-case "0x"; at most 24 characters; the value must fit 64 bits
// and the digits must end the text. Nothing for an invalid text.
std::optional<uint64_t> parse_integer64(const char* text);

// The same; an invalid text ends the process with "Invalid integer of '%s'" in both languages.
uint64_t parse_integer64_or_fail(const char* text);

// The value when `line` begins with `key` (its "=" included), else nullptr.
const char* match_key(const char* line, const char* key);

}  // namespace vorpane
