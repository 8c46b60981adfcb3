// e2e_support.cpp: process running over fork/exec with a pipe for the output.
#include "tests/e2e/support/e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace vorpane::e2e {

// VORPANE_HOME_BIN is a build-time string. The name is appended after a slash without any check
// that the file exists.
std::string program_path(const std::string& name) { return std::string(VORPANE_HOME_BIN) + "/" + name; }

namespace {
// Kills the program at `limit`, or `after` the output first shows `marker` when one is given.
RunResult run_with_deadline(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            std::chrono::milliseconds limit, bool kill_is_expected, const std::string& marker = "",
                            std::chrono::milliseconds after = {}) {
    int pipe_fds[2];
    // When no pipe can be made, the result is the default: status -1, not killed, and empty
    // output.
    if (pipe(pipe_fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        // Standard output and standard error both go to the write end. The child then closes both
        // original descriptors, so only fds 1 and 2 hold the pipe through exec.
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        // A failed chdir or exec ends the child with 127, which reads the same as a program that
        // itself returns 127.
        if (chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        // execv takes non-const char pointers. The strings in `argv` live until exec replaces the
        // process image.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must close its own write end; otherwise read would never return 0 and the loop
    // would run until the deadline.
    close(pipe_fds[1]);
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + limit;
    // An empty marker counts as already seen, so only `limit` applies.
    bool marker_seen = marker.empty();
    char buffer[4096];
    bool open_pipe = true;
    while (open_pipe) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // On timeout the child is killed and the loop is left with the pipe still open; the
            // drain below collects whatever it wrote last.
            kill(child, SIGKILL);
            break;
        }
        pollfd watch{pipe_fds[0], POLLIN, 0};
        // Each poll waits at most 200 ms, so the deadline is checked again at least that often
        // even when the program is silent.
        if (poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 200))) > 0) {
            const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
            // 0 means every writer has closed; an error also ends the loop.
            if (got <= 0) {
                open_pipe = false;
            } else {
                result.output.append(buffer, static_cast<size_t>(got));
                // The marker is searched in all the output gathered so far, so it is found even
                // when it arrives split across two reads. The deadline is then replaced by now +
                // `after`, once.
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
    // Any end other than a normal exit, such as a signal or the kill above, marks the run killed
    // and leaves status at -1.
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
    // `after` serves as the whole limit, with no marker. The kill is expected, so reaching it adds
    // no failure.
    return run_with_deadline(folder, argv, after, true);
}

Background start_program(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                         const std::filesystem::path& output) {
    Background program;
    program.output = output;
    const pid_t child = fork();
    if (child == 0) {
        // The output file is opened before chdir, so a relative `output` is taken from the test's
        // folder. O_CLOEXEC applies only to `out`; its dup2 copies on fds 1 and 2 stay open
        // through exec.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // A failed fork stores -1, and wait_program then returns the default result at once.
    program.pid = child;
    return program;
}

RunResult wait_program(Background& program, std::chrono::milliseconds limit) {
    RunResult result;
    // A program not started, or already waited for, yields status -1, not killed and no output.
    if (program.pid <= 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended;
    // waitpid with WNOHANG is checked every 10 ms until the child ends or the deadline passes.
    while ((ended = waitpid(program.pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(program.pid, SIGKILL);
            waitpid(program.pid, &status, 0);
            ended = program.pid;
            ADD_FAILURE() << "a background program did not end within the time limit";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The pid is reset so that a second wait returns the default at once instead of waiting on a
    // reaped pid.
    program.pid = -1;
    result.output = read_file(program.output);
    // When waitpid itself failed, `ended` is -1 and the run counts as killed.
    if (ended > 0 && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else {
        result.killed = true;
    }
    return result;
}

namespace {
// Whether the process exists and has not ended (a zombie has ended).
bool running(pid_t pid) {
    // A stat line reads "pid (comm) state ...". The command name may itself contain ')', so the
    // last one is taken, and the state letter sits two characters after it. An unreadable file
    // gives an empty string and the answer false.
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t close_paren = stat.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < stat.size() && stat[close_paren + 2] != 'Z';
}

// Whether /proc/locks shows a granted flock of `pid` on inode `inode`.
bool flock_listed(pid_t pid, ino_t inode) {
    std::istringstream locks(read_file("/proc/locks"));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, advisory, mode, owner, device;
        fields >> id >> kind;
        // Fields are id, kind, advisory, mode, pid and major:minor:inode. Only FLOCK lines are
        // considered.
        if (kind == "->" || kind != "FLOCK") continue;  // a waiter, or another kind of lock
        fields >> advisory >> mode >> owner >> device;
        const size_t colon = device.rfind(':');
        if (colon == std::string::npos || owner != std::to_string(pid)) continue;
        // Only the inode after the last colon is compared, as decimal text: "08:02:131" matches
        // inode 131 whatever the device.
        if (device.substr(colon + 1) == std::to_string(inode)) return true;
    }
    return false;
}
}  // namespace

int process_in_folder(const std::filesystem::path& folder,
                      const std::function<bool(const std::filesystem::path& proc)>& is_it) {
    std::error_code error;
    // The folder is made canonical because /proc/<pid>/cwd shows the resolved path, and a
    // temporary folder may sit behind a symlink.
    const std::filesystem::path wanted = std::filesystem::canonical(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::error_code gone;
        // Reading cwd fails for processes that have ended or belong to others; those are skipped.
        const std::filesystem::path cwd = std::filesystem::read_symlink(entry.path() / "cwd", gone);
        // The first match in directory order wins, which is not necessarily the lowest pid.
        if (!gone && cwd == wanted && is_it(entry.path())) return std::stoi(name);
    }
    return -1;
}

bool wait_for_lock(int pid, const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat info{};
        // The file is stat'ed on each round, so a file replaced under the same name is matched by
        // its new inode. A lock already seen counts even if the process ends right after.
        if (stat(file.c_str(), &info) == 0 && flock_listed(pid, info.st_ino)) return true;
        if (!running(pid)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool stop_program(int pid) {
    // SIGSTOP arrives asynchronously, so each thread's state is polled until it is T or t, Z or X,
    // or unreadable. The loop has no time limit of its own and ends only when every thread has
    // stopped or the process is gone.
    kill(pid, SIGSTOP);
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (;;) {
        if (!running(pid)) return false;
        bool all_stopped = true;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            const std::string stat = read_file(task.path() / "stat");
            const size_t close_paren = stat.rfind(')');
            const bool known = close_paren != std::string::npos && close_paren + 2 < stat.size();
            const char state = known ? stat[close_paren + 2] : '?';  // '?': the thread is gone
            all_stopped = all_stopped && std::strchr("TtZX?", state) != nullptr;
        }
        // A failed listing of the task folder leads to another round, not to success.
        if (!error && all_stopped) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    // The probe runs once per test process; the static local is initialised a single time, even
    // when several threads ask.
    static const bool available = [] {
        if (access(kStrace, X_OK) != 0) return false;
        // Tracing may be forbidden (ptrace limits in containers): then strace fails on its first program.
        const RunResult probe = run_with_deadline(std::filesystem::current_path(),
                                                  {kStrace, "-f", "-qq", "-o", "/dev/null", "/bin/true"},
                                                  std::chrono::seconds(30), true);
        // A killed probe or a nonzero status means tracing is unavailable.
        return !probe.killed && probe.status == 0;
    }();
    return available;
}

RunResult run_until_syscall(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            const std::string& syscall, unsigned nth, std::chrono::milliseconds limit) {
    // `-f` follows every thread and child, and `-qq` plus `-o /dev/null` keep strace's own
    // messages out of the captured output. The inject rule sends SIGKILL at the nth matching call.
    std::vector<std::string> traced{kStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + syscall,
                                    "-e", "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(nth)};
    traced.insert(traced.end(), argv.begin(), argv.end());
    // strace ends itself with the signal that ended the program, so a cut shows as a kill.
    return run_with_deadline(folder, traced, limit, true);
}

std::string read_file(const std::filesystem::path& path) {
    // A missing or unreadable file yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    // The file is truncated first; write errors are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

namespace {
// "<program> (group=G, threads=T) >>> Www Mmm dd hh:mm:ss yyyy"
bool read_run_header(const std::string& line, RunHeader* header) {
    // The regex is compiled once. The program name must be lowercase letters or underscores
    // followed by ".exe", and the date must fit the ctime form.
    static const std::regex kHeader(
        R"(([a-z_]+\.exe) \(group=(\d+), threads=(\d+)\) >>> [A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4})");
    std::smatch match;
    // regex_match requires the whole line to fit, so trailing text makes the header malformed.
    if (!std::regex_match(line, match, kHeader)) return false;
    if (header) {
        *header = RunHeader{match[1], static_cast<unsigned>(std::stoul(match[2])),
                            static_cast<unsigned>(std::stoul(match[3]))};
    }
    return true;
}
}  // namespace

std::vector<RunHeader> parse_run_headers(const std::string& text, int* malformed) {
    std::vector<RunHeader> headers;
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    bool after_empty = false;
    while (std::getline(in, line, '\n')) {
        // The CR is stripped when present, so both CR LF and bare LF lines are accepted here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(" >>> ") != std::string::npos) {
            RunHeader header;
            // A header must follow an empty line. A header on the very first line has none before
            // it and is counted as malformed.
            if (!read_run_header(line, &header) || !after_empty) {
                ++bad;
            } else {
                headers.push_back(header);
            }
        }
        // This is set after the CR strip, so a line holding only "\r" counts as empty.
        after_empty = line.empty();
    }
    if (malformed) *malformed = bad;
    return headers;
}

std::vector<std::string> parse_log_texts(const std::string& text, int* malformed) {
    static const std::regex kDate(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4})");
    std::vector<std::string> texts;
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    bool after_date = false;
    while (std::getline(in, line, '\n')) {
        if (line.empty() || line.back() != '\r') {
            // A line with no CR is malformed, except an empty one at the end of the text.
            if (!line.empty() || !in.eof()) ++bad;  // every line on disk ends with CR LF
        } else {
            line.pop_back();
        }
        if (std::regex_match(line, kDate)) {
            // Two date lines in a row mean the first had no text.
            if (after_date) ++bad;  // a date line without its text
            after_date = true;
        } else if (line.rfind(" == ", 0) == 0 && after_date) {
            texts.push_back(line.substr(4));
            after_date = false;
        } else if (!line.empty() || !in.eof()) {
            ++bad;
        }
    }
    // A text that ends on a date line is missing its last record.
    if (after_date) ++bad;
    if (malformed) *malformed = bad;
    return texts;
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
        if (line.empty()) continue;
        if (line.find(" >>> ") != std::string::npos) {
            if (!read_run_header(line, nullptr)) ++bad;
            continue;
        }
        PrimeLine p{};
        unsigned long long prime = 0;
        int used = 0;
        // Spaces in the format match any run of whitespace, including none, and %n records how
        // many characters were used. "18446744073709551557 ,  12 ms   ( thread 2 ,  +3 ms )" gives
        // prime 2^64 - 59, 12 ms, thread 2 and 3 ms.
        const int got = std::sscanf(line.c_str(), "%llu ,  %u ms   ( thread %u ,  +%u ms )%n", &prime, &p.elapsed_ms,
                                    &p.thread, &p.since_ms, &used);
        // The whole line and nothing after it: two lines run together are not one prime line.
        if (got != 4 || static_cast<size_t>(used) != line.size() || line[0] < '0' || line[0] > '9') {
            ++bad;
            continue;
        }
        p.prime = prime;
        lines.push_back(p);
    }
    if (malformed) *malformed = bad;
    return lines;
}

std::vector<uint64_t> distinct_primes(const std::vector<PrimeLine>& lines) {
    std::vector<uint64_t> primes;
    for (const PrimeLine& line : lines) primes.push_back(line.prime);
    std::sort(primes.begin(), primes.end());
    // Duplicates are removed only after sorting, since unique removes adjacent repeats only.
    primes.erase(std::unique(primes.begin(), primes.end()), primes.end());
    return primes;
}

std::vector<uint64_t> oracle_primes(uint64_t low, uint64_t high) {
    std::vector<uint64_t> primes;
    // factor prints "n: factors"; a prime prints itself alone. For example "7: 7\n" is kept, while
    // "6: 2 3\n" fails because a space follows the first factor. 0 and 1 print no factor and are
    // skipped.
    const std::string command = "seq " + std::to_string(low) + " " + std::to_string(high) + " | factor";
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell pipe cannot start, the list is empty.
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
    // Text with no digits gives no seed. Leading whitespace and trailing text are accepted, so a
    // file holding "42\n" gives 42.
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
    // Two draws are combined, the first shifted into the upper 32 bits.
    return (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
}

double campaign_seconds(double fallback) {
    const char* text = std::getenv("VORPANE_CAMPAIGN_SECONDS");
    // atof gives 0 for text that is not a number, so such text, zero and negative values all fall
    // back.
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : fallback;
}

void WorkFolder::SetUp() {
    std::random_device seed;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        // Parameterised test names contain '/', which would otherwise make nested folders.
        if (c == '/') c = '_';
    }
    // The random suffix keeps concurrent runs of the same test in separate folders.
    dir = std::filesystem::temp_directory_path() / ("vorpane-" + name + "-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
}

void WorkFolder::TearDown() {
    std::error_code ignored;
    // The error_code keeps a missing folder, or a failed removal, from throwing during teardown.
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace vorpane::e2e
