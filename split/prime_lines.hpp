// prime_lines.hpp: the prime lines of a job's result file, for the merge: each prime with its line's
// text, ordered the way the merged file lists them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorpane::split {

struct ListedLine {
    uint64_t prime;
    std::string_view text;  // the line without its line end
};

// The lines of `text` that are prime lines exactly as the calculators write them; run headers, empty
// lines and a line a cut-off left unfinished are passed over (the resumed run lists that prime again).
std::vector<ListedLine> listed_lines(std::string_view text);

// Descending by prime, each prime once: the first line that listed it is kept.
void order_descending_once(std::vector<ListedLine>& lines);

}  // namespace vorpane::split
