// table_digest.hpp: the text of a table file's digest, one line in the tagged form of `sha256sum
// --tag`: "FLETCHER4 (prime32.dat) = " and the sums a, b, c, d, each as 16 lower-case hex digits.
// Text only; the callers read and write the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tables/fletcher4.hpp"

namespace vorpane::tables {

// The line without its end.
std::string digest_line(const Fletcher4& digest, std::string_view file_name);

// The digest of a line that digest_line wrote for `file_name`, with or without one line end (CR LF, LF
// or CR); nothing for any other text. Hex digits must be lower-case: one digest has one text, so a
// digest file compares byte for byte with what the program would write.
std::optional<Fletcher4> parse_digest_line(std::string_view text, std::string_view file_name);

}  // namespace vorpane::tables
