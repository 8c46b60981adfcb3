// cores_system.cpp (POSIX): a calculator run by fork and exec with its output in a pipe, killed with
// SIGKILL and asked to die with its parent; table files reached through relative symbolic links.
#include "cores/cores_system.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vorpane::cores {

namespace fs = std::filesystem;

CalculatorProcess::~CalculatorProcess() {
    if (process_ > 0) {
        stop();
        static_cast<void>(wait());
    }
    if (output_ >= 0) close(static_cast<int>(output_));
}

bool CalculatorProcess::start(const std::string& program, const std::string& config, const std::string& folder) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return false;
    }
    if (pid == 0) {
        // Only calls safe after fork from here on. A calculator left running by a cut-off vorpane-cores
        // would hold the turn's break point against the one the restart begins.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (dup2(pipe_ends[1], 1) < 0 || dup2(pipe_ends[1], 2) < 0 || chdir(folder.c_str()) != 0) _exit(127);
        const char* argv[] = {program.c_str(), "-f", config.c_str(), nullptr};
        execv(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    close(pipe_ends[1]);
    process_ = pid;
    output_ = pipe_ends[0];
    return true;
}

bool CalculatorProcess::read(std::string& out, uint32_t milliseconds) {
    if (output_ < 0) return false;
    pollfd wanted{static_cast<int>(output_), POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(milliseconds));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[65536];
    const ssize_t got = ::read(static_cast<int>(output_), buffer, sizeof buffer);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) {
        close(static_cast<int>(output_));
        output_ = -1;
        return false;
    }
    out.append(buffer, static_cast<size_t>(got));
    return true;
}

void CalculatorProcess::stop() {
    if (process_ > 0) kill(static_cast<pid_t>(process_), SIGKILL);
}

ProcessEnd CalculatorProcess::wait() {
    ProcessEnd end;
    if (process_ <= 0) return end;
    int status = 0;
    while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
    }
    process_ = -1;
    if (output_ >= 0) {
        close(static_cast<int>(output_));
        output_ = -1;
    }
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : 1};
}

bool reach_working_file(const fs::path& working, const fs::path& folder, const std::string& name) {
    std::error_code error;
    const fs::path link = folder / name;
    if (fs::is_symlink(fs::symlink_status(link, error))) return true;
    if (fs::exists(fs::symlink_status(link, error))) return true;  // a file of its own: the calculator's to judge
    // Relative, so the working folder can be moved or reached under another name.
    const fs::path target = fs::relative(working / name, folder, error);
    if (error) return false;
    fs::create_symlink(target, link, error);
    return !error;
}

}  // namespace vorpane::cores
