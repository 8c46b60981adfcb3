// console.hpp: the calculators' standard output. Text is the programs' own bytes (GBK on Windows);
// a Windows console is given it as UTF-16, so Chinese reads right whatever its code page.
#pragma once

#include <cstddef>

namespace vorpane::platform {

// Writes `length` bytes of text to standard output and pushes them out at once. To a file or a
// pipe the bytes go as the C library writes them; to a Windows console as the characters they
// encode. One caller at a time.
[[nodiscard]] bool write_standard_output(const char* text, std::size_t length);

}  // namespace vorpane::platform
