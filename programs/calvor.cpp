// calvor.cpp: the standard calculator: the 32-bit prime table in memory.
#include "framework/settings.hpp"
#include "framework/startup.hpp"
#include "standard/profile.hpp"
#include "standard/calculators.hpp"
#include "tables/table_file.hpp"

// Each calculator program differs only in the profile it takes and the run it calls; this one
// keeps the whole table in memory.
int main(int argc, char** argv) {
    using namespace vorpane;
    constexpr const auto& profile = standard::kStandard;
    start_up(argc, argv, profile.run.program_name);
    tables::build_table(*profile.layout);
    // A progress value times this scale reads as a percentage, with the layout's memory entry
    // count reading as 100.
    percent_scale() = 100.0 / profile.layout->memory_entries();
    return standard::run_full_memory(profile);
}
