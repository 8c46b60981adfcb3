// calculators.cpp: look-ups in the table of calculators.
#include "split/calculators.hpp"

namespace vorpane::split {

// Linear search of kCalculators; an unknown name gives nullptr.
const Calculator* find_calculator(std::string_view name) {
    for (const Calculator& c : kCalculators) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Each entry writes a different program file, so at most one entry matches; an unknown one gives
// nullptr.
const Calculator* find_by_program_file(std::string_view program_file) {
    for (const Calculator& c : kCalculators) {
        if (program_file == c.program_file) return &c;
    }
    return nullptr;
}

}  // namespace vorpane::split
