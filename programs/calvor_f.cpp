// calvor_f.cpp: the standard low-memory calculator: the 32-bit prime table file streamed slice by slice.
#include "framework/settings.hpp"
#include "framework/startup.hpp"
#include "standard/profile.hpp"
#include "standard/calculators.hpp"
#include "tables/table_file.hpp"

int main(int argc, char** argv) {
    using namespace vorpane;
    constexpr const auto& profile = standard::kStandardLowMemory;
    start_up(argc, argv, profile.run.program_name);
    tables::build_table(*profile.layout);
    percent_scale() = 100.0 / profile.layout->memory_entries();
    return standard::run_low_memory(profile);
}
