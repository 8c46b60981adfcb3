// record_text.hpp: a break-point record read into memory, read line by line with the rules every
// break-point reader follows: lines while at least 4 bytes remain, block lines regardless, and
// whether each line arrived whole. The bytes come from the break-point file or from a copy of it.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/text_parsers.hpp"

namespace vorpane {

class RecordText {
public:
    RecordText() = default;
    explicit RecordText(std::string_view bytes) : bytes_(bytes) {}

    // The next line while at least 4 bytes remain before the end; false when none is left, or only
    // line ends are. `whole`, when given, tells whether the line arrived whole (below).
    bool next_line(char* buffer, bool* whole = nullptr);
    // One more line regardless of the size rule (the lines of a block); whether it arrived whole: false
    // when it ran into the end without a line end, as a cut-off record leaves its last line, or when
    // it holds a zero byte, which would hide the rest of its text (a crash can leave zeros where a
    // record's bytes never reached the disk).
    // `at_end`, when given, tells whether the line is empty because the text ended right there: a record
    // cut between lines, not one damaged inside a line.
    bool block_line(char* buffer, bool* at_end = nullptr);

    // For the line reader.
    int read_byte() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace vorpane
