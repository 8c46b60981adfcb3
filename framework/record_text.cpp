// record_text.cpp: line reading over a record in memory.
#include "framework/record_text.hpp"

#include <cstring>

namespace vorpane {

bool RecordText::next_line(char* buffer, bool* whole) {
    if (at_ + 3 >= bytes_.size()) return false;
    // Line ends that run up to the end hold no line: a record written over a longer one leaves them
    // until the file is cut.
    const LineResult line = read_line_from(*this, buffer);
    if (line.length == 0 && !line.terminated) return false;
    if (whole != nullptr) *whole = line.terminated && std::strlen(buffer) == line.length;
    return true;
}

bool RecordText::block_line(char* buffer, bool* at_end) {
    const LineResult line = read_line_from(*this, buffer);
    if (at_end != nullptr) *at_end = line.length == 0 && !line.terminated;
    return line.terminated && std::strlen(buffer) == line.length;
}

}  // namespace vorpane
