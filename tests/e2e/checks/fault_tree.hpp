// fault_tree.hpp: running a program of the fault-injection tree, whose kernels lie as VORPANE_FAULT
// says, in a test's work folder with its configuration "c.ini".
#pragma once

#include <filesystem>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

inline std::string fault_program(const std::string& name) { return std::string(VORPANE_FAULT_HOME_BIN) + "/" + name; }

// An empty fault runs the program honestly.
inline RunResult run_with_fault(const std::filesystem::path& folder, const std::string& program,
                                const std::string& fault) {
    return run_program(folder, {"/usr/bin/env", "VORPANE_FAULT=" + fault, fault_program(program), "-f", "c.ini"});
}

}  // namespace vorpane::e2e
