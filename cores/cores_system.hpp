// cores_system.hpp: what vorpane-cores needs of the system, one file per system (posix/, windows/)
// chosen by CMake: a calculator run started in its folder with its output read through a pipe and
// stopped at once when its time is up (the calculators resume from their break points, so a kill is
// safe), and a turn's folder reaching the working folder's table file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorpane::cores {

struct ProcessEnd {
    bool by_signal = false;  // a signal (POSIX) or an exception code (Windows) ended it
    int code = 0;            // the exit status, or the signal number or exception code
};

// One calculator run. It dies with vorpane-cores (a cut-off of vorpane-cores leaves no calculator
// behind to hold the break point of the turn that starts again).
class CalculatorProcess {
public:
    CalculatorProcess() = default;
    ~CalculatorProcess();
    CalculatorProcess(const CalculatorProcess&) = delete;
    CalculatorProcess& operator=(const CalculatorProcess&) = delete;

    // Starts `program -f config` in `folder`, its standard output and error into one pipe.
    [[nodiscard]] bool start(const std::string& program, const std::string& config, const std::string& folder);
    // Waits at most `milliseconds` for output and appends what came to `out`; false once the output
    // has ended (the process closed it, as it does when it ends).
    bool read(std::string& out, uint32_t milliseconds);
    // Ends the process at once (SIGKILL, TerminateProcess).
    void stop();
    // Waits for the process to end.
    ProcessEnd wait();

private:
    intptr_t process_ = -1;
    intptr_t output_ = -1;
    intptr_t job_ = -1;  // Windows: the job object that ends the calculator with vorpane-cores
};

// Lets `folder` (a turn's folder under the working folder) reach the working folder's file `name`;
// false when it could not be made. A folder that reaches it already is left as it is.
[[nodiscard]] bool reach_working_file(const std::filesystem::path& working, const std::filesystem::path& folder,
                                      const std::string& name);

}  // namespace vorpane::cores
