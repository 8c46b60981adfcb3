// record_seal.cpp: the CRC-32 seal of break-point records.
#include "framework/record_seal.hpp"

#include <array>
#include <cstdio>
#include <cstring>

namespace vorpane {

namespace {
// Computes, at compile time, the table entry for each of the 256 byte values by eight one-bit
// shift steps, so crc32 then needs one lookup per byte instead of eight steps.
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

// Only lower-case letters count, matching the %08x that seal_record writes; any other character
// gives -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Eight lower-case hex digits followed by a line end or the end of the bytes.
bool parse_seal_value(const char* text, const char* end, uint32_t& value) {
    // Fewer than eight bytes left means a cut-off seal, so this returns false before reading past
    // the end.
    if (end - text < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // The ninth byte is read only when it exists, so a seal at the very end of the bytes passes.
    return text + 8 == end || text[8] == '\r' || text[8] == '\n';
}
}  // namespace

uint32_t crc32(const void* data, std::size_t size, uint32_t crc) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Inverting on entry and on exit lets a previous result passed as `crc` continue over more
    // bytes; a size of 0 returns `crc` unchanged.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::size_t seal_record(char* bytes, std::size_t length, std::size_t capacity) {
    // Room is needed for the zero byte snprintf adds, though it is not counted: length 100 needs
    // capacity 115 and returns 114.
    if (capacity < length || capacity - length < kSealBytes + 1) return 0;
    const uint32_t crc = crc32(bytes, length);
    std::snprintf(bytes + length, capacity - length, "crc=%08x\r\n", crc);
    return length + kSealBytes;
}

Seal check_seal(const char* bytes, std::size_t size) {
    const char* const end = bytes + size;
    for (const char* line = bytes; line < end;) {
        if (end - line >= 4 && std::memcmp(line, "crc=", 4) == 0) {
            // Counts every byte before "crc=", including the previous line's line end.
            const auto covered = static_cast<std::size_t>(line - bytes);
            uint32_t value = 0;
            const bool matches = parse_seal_value(line + 4, end, value) && value == crc32(bytes, covered);
            // A mismatch reports the whole size, so the reader keeps all the damaged content.
            return matches ? Seal{SealState::sealed, covered} : Seal{SealState::broken, size};
        }
        // Readers take CR, LF and CR LF alike, so a line starts after any of them.
        while (line < end && *line != '\r' && *line != '\n') ++line;
        while (line < end && (*line == '\r' || *line == '\n')) ++line;
    }
    return {SealState::none, size};
}

}  // namespace vorpane
