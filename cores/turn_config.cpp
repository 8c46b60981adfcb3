// turn_config.cpp: turn folders and configurations. The keys are matched by the calculators' own key
// match, so a line the calculators take for threads= is the line dropped here.
#include "cores/turn_config.hpp"

#include "cores/options.hpp"
#include "framework/text_parsers.hpp"
#include "split/job_report.hpp"

namespace vorpane::cores {

std::string turn_folder_name(const std::vector<uint32_t>& cpus, bool all_at_once) {
    if (all_at_once) return "all-" + std::to_string(cpus.size());
    std::string name = "cpu";
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        if (i > 0) name += '+';
        name += std::to_string(cpus[i]);
    }
    return name;
}

std::vector<std::string> kept_config_lines(std::string_view config_text) {
    std::vector<std::string> kept;
    for (const std::string_view line : split::split_lines(config_text)) {
        const std::string text(line);
        if (match_key(text.c_str(), "threads=") != nullptr || match_key(text.c_str(), "cpus=") != nullptr) continue;
        kept.push_back(text);
    }
    return kept;
}

std::vector<std::string> own_config_lines() {
    return {"# vorpane-cores' own interval: the 2^32 numbers below 2^64, single mode.", "group=1",
            "minimal=" + std::to_string(kOwnMinimal), "maximum=" + std::to_string(kOwnMaximum)};
}

std::string turn_config_text(const std::vector<std::string>& kept, const std::vector<uint32_t>& cpus) {
    std::string text = "# Written by vorpane-cores for one turn: the configuration it was given, on these CPUs.\n";
    for (const std::string& line : kept) text += line + "\n";
    return text + "cpus=" + cpu_list_text(cpus) + "\n";
}

}  // namespace vorpane::cores
