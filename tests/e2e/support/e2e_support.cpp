// e2e_support.cpp: process running over fork/exec with a pipe for the output.
#include "tests/e2e/support/e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

namespace vorpane::e2e {

std::string program_path(const std::string& name) { return std::string(VORPANE_HOME_BIN) + "/" + name; }

namespace {
// Kills the program at `limit`, or `after` the output first shows `marker` when one is given.
RunResult run_with_deadline(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            std::chrono::milliseconds limit, bool kill_is_expected, const std::string& marker = "",
                            std::chrono::milliseconds after = {}) {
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
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool marker_seen = marker.empty();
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
                if (!marker_seen && result.output.find(marker) != std::string::npos) {
                    marker_seen = true;
                    deadline = std::chrono::steady_clock::now() + after;
                }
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

RunResult run_until_killed_after(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                                 const std::string& marker, std::chrono::milliseconds after,
                                 std::chrono::milliseconds limit) {
    return run_with_deadline(folder, argv, limit, true, marker, after);
}

namespace {
constexpr const char* kStrace = "/usr/bin/strace";
}  // namespace

bool syscall_cuts_available() {
    static const bool available = [] {
        if (access(kStrace, X_OK) != 0) return false;
        // Tracing may be forbidden (ptrace limits in containers): then strace fails on its first program.
        const RunResult probe = run_with_deadline(std::filesystem::current_path(),
                                                  {kStrace, "-f", "-qq", "-o", "/dev/null", "/bin/true"},
                                                  std::chrono::seconds(30), true);
        return !probe.killed && probe.status == 0;
    }();
    return available;
}

RunResult run_until_syscall(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            const std::string& syscall, unsigned nth, std::chrono::milliseconds limit) {
    std::vector<std::string> traced{kStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + syscall,
                                    "-e", "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(nth)};
    traced.insert(traced.end(), argv.begin(), argv.end());
    // strace ends itself with the signal that ended the program, so a cut shows as a kill.
    return run_with_deadline(folder, traced, limit, true);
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

namespace {
std::optional<uint64_t> seed_of(const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return value;
}
}  // namespace

uint64_t campaign_seed() {
    if (const char* text = std::getenv("VORPANE_CAMPAIGN_SEED")) {
        if (const auto seed = seed_of(text)) return *seed;
    }
    if (const char* file = std::getenv("VORPANE_CAMPAIGN_SEED_FILE")) {
        if (const auto seed = seed_of(read_file(file))) return *seed;
    }
    return (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
}

double campaign_seconds(double fallback) {
    const char* text = std::getenv("VORPANE_CAMPAIGN_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : fallback;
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
