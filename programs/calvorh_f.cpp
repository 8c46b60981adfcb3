// calvorh_f.cpp: the large-data low-memory calculator: the factor table file streamed slice by slice.
#include "framework/settings.hpp"
#include "framework/startup.hpp"
#include "largedata/profile.hpp"
#include "standard/calculators.hpp"
#include "tables/table_file.hpp"

int main(int argc, char** argv) {
    using namespace vorpane;
    constexpr const auto& profile = largedata::kLargeDataLowMemory;
    start_up(argc, argv, profile.run.program_name);
    tables::build_table(*profile.layout);
    percent_scale() = 100.0 / profile.layout->memory_entries();
    return standard::run_low_memory(profile);
}
