// cut_tally.hpp: the outcome of every simulated power cut of one test program, counted per calculator
// and loss model and printed once at its end.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace vorpane::e2e {

struct CutCounts {
    unsigned runs = 0;      // runs started with a cut set
    unsigned cuts = 0;      // of them, cut before they ended
    unsigned lost = 0;      // primes missing from the finished result file
    unsigned repeated = 0;  // lines listing a prime already listed
    unsigned wrong = 0;     // lines listing a number that is not a prime of the interval
    unsigned refused = 0;   // restarts that ended with status 1
};

class CutTally {
public:
    // The counts of `name` (e.g. "calvor threads=2 group=1") under `mode` ("lose-all", "lose-some").
    CutCounts& of(const std::string& name, const std::string& mode) { return counts_[{name, mode}]; }
    // The table, one line per name and mode, then the totals.
    void print() const;

private:
    std::map<std::pair<std::string, std::string>, CutCounts> counts_;
};

CutTally& cut_tally();

}  // namespace vorpane::e2e
