// table_digest.cpp: writes and reads the digest line; the reader takes the exact text the writer
// gives and nothing near it.
#include "tables/table_digest.hpp"

namespace vorpane::tables {

namespace {

constexpr std::string_view kTag = "FLETCHER4 (";
constexpr std::string_view kAfterName = ") = ";
constexpr size_t kHexDigits = 16;
constexpr char kDigits[] = "0123456789abcdef";

void append_hex(std::string& out, uint64_t value) {
    // Most significant nibble first, always 16 digits: 0x1F becomes fifteen zeros and then "1f".
    for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

std::optional<uint64_t> parse_hex(std::string_view text) {
    uint64_t value = 0;
    // Only '0'-'9' and 'a'-'f' are accepted, so upper-case or stray characters give nothing; each
    // digit enters at the bottom, and sixteen digits fill exactly 64 bits.
    for (const char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}

// Takes `prefix` off the front of `text`; false when it is not there.
bool take(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace

std::string digest_line(const Fletcher4& digest, std::string_view file_name) {
    std::string line;
    // Room for the tag, the name, the separator and four sums of 16 digits, so the line is built
    // without reallocation.
    line.reserve(kTag.size() + file_name.size() + kAfterName.size() + 4 * kHexDigits);
    line += kTag;
    line += file_name;
    line += kAfterName;
    // The sums follow each other in the order a, b, c, d, with no separator between them.
    for (const uint64_t sum : {digest.a, digest.b, digest.c, digest.d}) append_hex(line, sum);
    return line;
}

std::optional<Fletcher4> parse_digest_line(std::string_view text, std::string_view file_name) {
    // The tag, this exact file name and the separator must appear in that order; a line written
    // for another file name gives nothing.
    if (!(take(text, kTag) && take(text, file_name) && take(text, kAfterName))) return std::nullopt;
    // CR LF is tried before LF and CR, so a Windows line end is removed whole; only one end is
    // removed.
    for (const std::string_view end : {"\r\n", "\n", "\r"}) {
        if (text.ends_with(end)) {
            text.remove_suffix(end.size());
            break;
        }
    }
    // Exactly 64 characters must remain, so trailing spaces or a second line end make the line
    // unreadable.
    if (text.size() != 4 * kHexDigits) return std::nullopt;
    uint64_t sums[4];
    for (size_t k = 0; k < 4; ++k) {
        // Sum k is read from its own 16-digit slice at offset 16*k.
        const std::optional<uint64_t> sum = parse_hex(text.substr(k * kHexDigits, kHexDigits));
        if (!sum) return std::nullopt;
        sums[k] = *sum;
    }
    return Fletcher4{sums[0], sums[1], sums[2], sums[3]};
}

}  // namespace vorpane::tables
