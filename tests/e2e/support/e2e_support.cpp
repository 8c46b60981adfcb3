// e2e_support.cpp: process running over fork/exec with a pipe for the output.
#include "tests/e2e/support/e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace vorpane::e2e {

std::string program_path(const std::string& name) { return std::string(VORPANE_HOME_BIN) + "/" + name; }

namespace {
RunResult run_with_deadline(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            std::chrono::milliseconds limit, bool kill_is_expected) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    bool open_pipe = true;
    while (open_pipe) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            break;
        }
        pollfd watch{pipe_fds[0], POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 200))) > 0) {
            const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                open_pipe = false;
            } else {
                result.output.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Drain what is left after a kill.
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(got));
    close(pipe_fds[0]);
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else {
        result.killed = true;
        if (!kill_is_expected) ADD_FAILURE() << argv[0] << " did not end within the time limit or crashed";
    }
    return result;
}
}  // namespace

RunResult run_program(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                      std::chrono::milliseconds limit) {
    return run_with_deadline(folder, argv, limit, false);
}

RunResult run_until_killed(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                           std::chrono::milliseconds after) {
    return run_with_deadline(folder, argv, after, true);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<PrimeLine> parse_prime_lines(const std::string& text, int* malformed) {
    std::vector<PrimeLine> lines;
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        } else if (!in.eof() || !line.empty()) {
            ++bad;  // every line on disk ends with CR LF
        }
        if (line.empty() || line.find(" >>> ") != std::string::npos) continue;
        PrimeLine p{};
        unsigned long long prime = 0;
        char tail = 0;
        const int got = std::sscanf(line.c_str(), "%llu ,  %u ms   ( thread %u ,  +%u ms %c", &prime, &p.elapsed_ms,
                                    &p.thread, &p.since_ms, &tail);
        if (got != 5 || tail != ')') {
            ++bad;
            continue;
        }
        p.prime = prime;
        lines.push_back(p);
    }
    if (malformed) *malformed = bad;
    return lines;
}

std::vector<uint64_t> oracle_primes(uint64_t low, uint64_t high) {
    std::vector<uint64_t> primes;
    const std::string command = "seq " + std::to_string(low) + " " + std::to_string(high) + " | factor";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return primes;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned long long n = 0, f = 0;
        int used = 0;
        if (std::sscanf(line, "%llu: %llu%n", &n, &f, &used) == 2 && n == f && line[used] == '\n') primes.push_back(n);
    }
    pclose(pipe);
    return primes;
}

void WorkFolder::SetUp() {
    std::random_device seed;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    dir = std::filesystem::temp_directory_path() / ("vorpane-" + name + "-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
}

void WorkFolder::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace vorpane::e2e
