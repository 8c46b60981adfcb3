// e2e_support.hpp: what end-to-end tests need to run a real calculator in a folder of its own and read
// back what it wrote: a temporary working folder, running a program with a time limit, files as text,
// prime lines parsed, and the outside oracle (coreutils factor) for the primes of an interval.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorpane::e2e {

// Path of a program in the home folder's bin/ (e.g. "calvorl").
std::string program_path(const std::string& name);

struct RunResult {
    int status = -1;       // exit status; -1 when killed or timed out
    bool killed = false;   // ended by a signal (including the kill of `run_until_killed`)
    std::string output;    // standard output and standard error
};

// Runs `argv` in `folder`, waiting at most `limit`; a program still running then is killed.
RunResult run_program(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                      std::chrono::milliseconds limit = std::chrono::minutes(10));

// Starts `argv` in `folder` and sends SIGKILL after `after` unless it ended before.
RunResult run_until_killed(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                           std::chrono::milliseconds after);

// A program started in the background; its standard output and error go to a file outside its folder
// as a rule, so that the files it shares with others are not disturbed.
struct Background {
    int pid = -1;
    std::filesystem::path output;
};

Background start_program(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                         const std::filesystem::path& output);

// Waits for a background program to end, killing it after `limit`, and collects its status and output.
RunResult wait_program(Background& program, std::chrono::milliseconds limit = std::chrono::minutes(10));

// Waits until process `pid` holds an flock on `file` (as /proc/locks shows it); false when the process
// ended first or `limit` passed.
bool wait_for_lock(int pid, const std::filesystem::path& file,
                   std::chrono::milliseconds limit = std::chrono::minutes(2));

// The first process whose working folder is `folder` and that `is_it` takes, given its /proc entry
// ("/proc/1234"); -1 when there is none.
int process_in_folder(const std::filesystem::path& folder,
                      const std::function<bool(const std::filesystem::path& proc)>& is_it);

// Stops process `pid` with SIGSTOP and returns once every thread of it has stopped (the signal itself
// returns before that); false when the process ended first.
bool stop_program(int pid);

// The same, with `after` counted from the moment the output first shows `marker`; a program that
// never shows it is killed at `limit`.
RunResult run_until_killed_after(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                                 const std::string& marker, std::chrono::milliseconds after,
                                 std::chrono::milliseconds limit = std::chrono::minutes(10));

// Whether strace can run programs here and inject signals: the cuts at chosen file operations need it.
bool syscall_cuts_available();

// Runs `argv` in `folder` under strace, which sends SIGKILL as the program enters its `nth` call of
// `syscall` (e.g. "ftruncate"), before that call takes effect; the count is per thread. A program
// that makes fewer calls runs to its end.
RunResult run_until_syscall(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                            const std::string& syscall, unsigned nth,
                            std::chrono::milliseconds limit = std::chrono::minutes(10));

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

struct PrimeLine {
    uint64_t prime;
    uint32_t elapsed_ms;
    unsigned thread;
    uint32_t since_ms;
};

// Every prime line of a result file's text (lines ending with CR LF); lines that are neither prime
// lines, run headers nor empty are counted in `malformed`.
std::vector<PrimeLine> parse_prime_lines(const std::string& text, int* malformed = nullptr);

// The primes of `lines`, each once, in increasing order: what a run listed, however often a cut-off
// made it list a prime again.
std::vector<uint64_t> distinct_primes(const std::vector<PrimeLine>& lines);

struct RunHeader {
    std::string program;
    unsigned group;
    unsigned threads;
};

// The run headers of a result file's text. A header is an empty line followed by
// "<program> (group=G, threads=T) >>> <ctime text>"; lines with " >>> " that do not fit, or a header
// line without the empty line before it, are counted in `malformed`.
std::vector<RunHeader> parse_run_headers(const std::string& text, int* malformed = nullptr);

// The texts of a log written with language 2: records of a ctime line and one " == " line each.
// Lines that fit neither are counted in `malformed`.
std::vector<std::string> parse_log_texts(const std::string& text, int* malformed = nullptr);

// The primes of [low, high] by coreutils factor (odd and even alike), ascending.
std::vector<uint64_t> oracle_primes(uint64_t low, uint64_t high);

// The seed of the cut-off campaign, one for all its tests: VORPANE_CAMPAIGN_SEED when set; else the
// one the campaign_seed test picked for this CTest run (the file VORPANE_CAMPAIGN_SEED_FILE names);
// else a fresh random one.
uint64_t campaign_seed();

// The seconds the campaign may spend on cut runs: VORPANE_CAMPAIGN_SECONDS when it is a positive
// number, else `fallback`.
double campaign_seconds(double fallback);

// A fresh temporary folder per test, removed afterwards.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir;
};

}  // namespace vorpane::e2e
