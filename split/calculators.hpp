// calculators.hpp: what a split needs to know of each calculator: its program, the table file it
// reads (none for calvorl), the break-point file it keeps, and how its work grows with the candidate.
#pragma once

#include <string_view>

namespace vorpane::split {

struct Calculator {
    const char* name;             // program name in bin/, e.g. "calvor"
    const char* program_file;     // the name its run header writes, e.g. "calvor.exe"
    const char* table_file;       // "prime32.dat", "prim32h.dat", or nullptr
    const char* breakpoint_file;  // its 64-bit run's break-point file
    // A prime near c costs about sqrt(c) / ln(c)^p divisions: p = 1 when every odd number up to the
    // root divides (calvorl), p = 1 with the factor table's few extra divisors (prim32h.dat holds about
    // a tenth of the odd numbers), p = 2 when only primes divide (prime32.dat, pi(x) ~ x / ln x).
    unsigned log_power;
    const char* memory;  // what one process holds at most, as Slurm's --mem takes it
};

inline constexpr Calculator kCalculators[] = {
    {"calvor", "calvor.exe", "prime32.dat", "calvor.chk", 2, "1G"},
    {"calvor_f", "calvor_f.exe", "prime32.dat", "calvorl.chk", 2, "256M"},
    {"calvorh", "calvorh.exe", "prim32h.dat", "calvorh.chk", 1, "2G"},
    {"calvorh_f", "calvorh_f.exe", "prim32h.dat", "calvorl.chk", 1, "256M"},
    {"calvorl", "calvorl.exe", nullptr, "calvorl.chk", 1, "64M"},
};

inline constexpr const char* kDefaultCalculator = "calvor";

// The calculator of that name, or nullptr.
const Calculator* find_calculator(std::string_view name);

// The calculator whose run header names `program_file` ("calvor.exe"), or nullptr.
const Calculator* find_by_program_file(std::string_view program_file);

}  // namespace vorpane::split
