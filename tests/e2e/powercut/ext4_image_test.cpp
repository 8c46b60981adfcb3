// ext4_image_test.cpp: calvorl run on a real ext4 file system in a loop-mounted image file, the image
// copied every so often while it runs. The image holds only what the kernel wrote back to the loop
// device, so each copy is what a power cut at that moment leaves. Each copy is mounted (the mount
// replays the journal) and the job started again there with the same settings; the finished result
// file must list every prime of the interval (coreutils factor) once and nothing else, and no restart
// may be refused. One line per copy says what the disk held and what the restart found.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/powercut_mount.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Dense enough near 10^9 that the run writes some 45 MB of prime lines over several seconds, so that
// the kernel writes back part of it while the run goes on.
constexpr uint64_t kLow = 1000000000ull, kHigh = kLow + 20000000;
constexpr auto kImageBytes = 128u << 20;
// At most this long between copies; shorter when the uncut run shows the copies would be too few.
constexpr auto kLongestGap = std::chrono::milliseconds(700);
constexpr unsigned kCopiesWanted = 12;
// A slow machine gives more copies and slower restarts: past this many, an even spread of them is checked.
constexpr size_t kMostChecked = 14;
const fs::path kFailureFolder = "/tmp/ext4-failures";

struct Tool {
    int status = -1;  // -1 when it could not start or did not exit normally
    std::string output;
};

// Runs a system tool (found on PATH) with its output and errors collected.
Tool run_tool(const std::vector<std::string>& argv) {
    Tool result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (child == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string describe(const std::vector<std::string>& argv, const Tool& tool) {
    std::string text;
    for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
    return text + " ended with status " + std::to_string(tool.status) + ": " + tool.output;
}

// Empty when `argv` ended with status 0; else what went wrong.
std::string must_run(const std::vector<std::string>& argv) {
    const Tool tool = run_tool(argv);
    return tool.status == 0 ? "" : describe(argv, tool);
}

// The image is the disk: a sparse copy of it is the disk as it is now.
std::string copy_image(const fs::path& from, const fs::path& to) {
    return must_run({"cp", "--sparse=always", from.string(), to.string()});
}

std::string make_image(const fs::path& image) {
    std::error_code error;
    if (std::ofstream(image, std::ios::binary).fail()) return "cannot create " + image.string();
    fs::resize_file(image, kImageBytes, error);
    if (error) return "cannot size " + image.string() + ": " + error.message();
    return must_run({"mkfs.ext4", "-q", "-F", image.string()});
}

// An image file attached to a loop device of its own and mounted with default options; the destructor
// never leaves a mount or a loop device behind (a lazy unmount when a clean one fails).
class LoopMount {
public:
    LoopMount(const fs::path& image, const fs::path& point) : point_(fs::absolute(point)) {
        fs::create_directories(point_);
        const std::vector<std::string> attach{"losetup", "--find", "--show", fs::absolute(image).string()};
        const Tool device = run_tool(attach);
        if (device.status != 0) {
            error_ = describe(attach, device);
            return;
        }
        device_ = device.output.substr(0, device.output.find('\n'));
        if (const std::string why = must_run({"mount", "-t", "ext4", device_, point_.string()}); !why.empty()) {
            error_ = why;
            return;
        }
        mounted_ = true;
    }
    ~LoopMount() {
        if (unmount()) return;
        if (mounted_) run_tool({"umount", "-l", point_.string()});
        mounted_ = false;
        // On a device still busy this only marks it to go once its last user does.
        if (!device_.empty()) run_tool({"losetup", "-d", device_});
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Clean unmount and detach; false (with `error()`) when either failed.
    bool unmount() {
        // umount says busy for a moment after a program working there ended.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (mounted_) {
            const std::string why = must_run({"umount", point_.string()});
            if (why.empty()) {
                mounted_ = false;
            } else if (Clock::now() >= deadline) {
                error_ = why;
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (device_.empty()) return true;
        const std::string why = must_run({"losetup", "-d", device_});
        if (!why.empty()) {
            error_ = why;
            return false;
        }
        device_.clear();
        return true;
    }

private:
    fs::path point_;
    std::string device_;
    bool mounted_ = false;
    std::string error_;
};

// Why loop mounts of ext4 cannot be made here; empty when a probe image mounted and unmounted.
std::string loop_unavailable_reason(const fs::path& work) {
    if (geteuid() != 0) return "loop mounts need root";
    if (access("/dev/loop-control", F_OK) != 0) return "/dev/loop-control is missing";
    const fs::path probe = work / "probe.img";
    if (const std::string why = make_image(probe); !why.empty()) return why;
    {
        LoopMount mount(probe, work / "probe");
        if (!mount.mounted()) return "cannot loop-mount an ext4 image: " + mount.error();
        if (!mount.unmount()) return "cannot unmount a loop-mounted ext4 image: " + mount.error();
    }
    fs::remove(probe);
    return "";
}

// Writes the settings and makes them durable: they are on the disk before the job starts.
void write_durably(const fs::path& file, const std::string& text) {
    write_file(file, text);
    for (const fs::path& path : {file, file.parent_path()}) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(fsync(fd), 0) << path;
        close(fd);
    }
}

// Whether the background program ended, leaving it to be reaped by wait_program.
bool has_ended(const Background& program) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// The messages of a calculator's output, without its prime and progress lines (which it starts with CR
// to write over each other), trimmed to fit a report.
std::string messages_of(const std::string& output) {
    std::vector<std::string> kept;
    for (size_t at = 0; at < output.size();) {
        const size_t end = std::min(output.find('\n', at), output.find('\r', at));
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find("( thread") == std::string::npos && line.find_first_not_of(' ') != std::string::npos) kept.push_back(line);
        at = end == std::string::npos ? output.size() : end + 1;
    }
    std::string text;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept.size() > 80 && i == 40) text += "...\n";
        if (kept.size() > 80 && i >= 40 && i < kept.size() - 40) continue;
        text += kept[i] + "\n";
    }
    return text;
}

std::string recovery_notes(const std::string& output) {
    std::string notes;
    for (const char* note : {"is damaged", "is ahead of", "were blanked or removed", "they are not listed again"}) {
        if (output.find(note) != std::string::npos)
            notes += std::string(notes.empty() ? "" : "; ") + "\"" + note + "\"";
    }
    return notes.empty() ? "none" : notes;
}

struct Findings {
    size_t lines = 0;
    unsigned blanked = 0, lost = 0, repeated = 0, wrong = 0;
    int malformed = 0;
    uint64_t a_lost = 0, a_repeated = 0, a_wrong = 0;  // one of each, to look up in the file
    bool bad() const { return lost != 0 || repeated != 0 || wrong != 0 || malformed != 0; }
    std::string text() const {
        return std::to_string(lines) + " lines, " + std::to_string(blanked) + " blanked, " + std::to_string(lost) +
               " lost, " + std::to_string(repeated) + " repeated, " + std::to_string(wrong) + " wrong" +
               (malformed != 0 ? ", " + std::to_string(malformed) + " malformed" : "") +
               (a_lost != 0 ? ", e.g. lost " + std::to_string(a_lost) : "") +
               (a_repeated != 0 ? ", e.g. repeated " + std::to_string(a_repeated) : "") +
               (a_wrong != 0 ? ", e.g. wrong " + std::to_string(a_wrong) : "");
    }
};

// The result file held to the oracle. A restart blanks with spaces the lines a cut left damaged: they
// stay as lines of spaces, and everything else must be whole lines.
Findings check_result(const fs::path& result, const std::set<uint64_t>& want) {
    Findings found;
    const std::string text = fs::exists(result) ? read_file(result) : "";
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, next - at);
        std::string body = line;
        if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
        if (!body.empty() && body.find_first_not_of(' ') == std::string::npos) {
            ++found.blanked;
        } else {
            kept += line;
        }
        at = next;
    }
    const std::vector<PrimeLine> lines = parse_prime_lines(kept, &found.malformed);
    found.lines = lines.size();
    std::map<uint64_t, unsigned> times;
    for (const PrimeLine& line : lines) ++times[line.prime];
    for (const uint64_t p : want) {
        if (times.count(p) != 0) continue;
        ++found.lost;
        found.a_lost = p;
    }
    for (const auto& [p, n] : times) {
        found.repeated += n - 1;
        if (n > 1) found.a_repeated = p;
        if (want.count(p) != 0) continue;
        ++found.wrong;
        found.a_wrong = p;
    }
    return found;
}

std::string seconds(Clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
    return text;
}

struct ImageCopy {
    fs::path image;
    Clock::duration taken;  // since the run started
    bool after_end = false;
};

class Ext4ImageCut : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        if (const std::string why = loop_unavailable_reason(dir); !why.empty()) {
            if (PowercutMount::absence_allowed()) GTEST_SKIP() << why;
            FAIL() << why << " (VORPANE_ALLOW_NO_FUSE=1 skips the power-cut tests instead)";
        }
        config_ = "language=2\nminimal=" + std::to_string(kLow) + "\nmaximum=" + std::to_string(kHigh) +
                  "\nthreads=2\ngroup=64\n";
    }

    static std::vector<std::string> argv() { return {program_path("calvorl"), "-f", "c.ini"}; }

    // Keeps the copy as it was taken, and what its restart printed, for a look after the test.
    void keep_aside(const ImageCopy& copy, const std::string& what) {
        std::error_code error;
        fs::create_directories(kFailureFolder, error);
        const std::string name = "calvorl-" + std::to_string(std::time(nullptr)) + "-" + copy.image.stem().string();
        fs::copy_file(copy.image, kFailureFolder / (name + ".img"), fs::copy_options::overwrite_existing, error);
        write_file(kFailureFolder / (name + ".txt"), what);
        std::printf("  kept aside as %s (.img, .txt)%s\n", (kFailureFolder / name).c_str(),
                    error ? (": " + error.message()).c_str() : "");
    }

    std::string config_;
};

TEST_F(Ext4ImageCut, RestartFromAnyCopyOfTheDiskListsEveryPrimeOnce) {
    const std::vector<uint64_t> oracle = oracle_primes(kLow, kHigh);
    ASSERT_FALSE(oracle.empty()) << "coreutils factor gave no primes";
    const std::set<uint64_t> want(oracle.begin(), oracle.end());

    // The run with nothing cut, on an image of its own: its result is held to the oracle like any
    // other, and its length sets the gap between copies.
    Clock::duration uncut{};
    {
        const fs::path image = dir / "uncut.img";
        ASSERT_EQ(make_image(image), "");
        LoopMount mount(image, dir / "uncut");
        ASSERT_TRUE(mount.mounted()) << mount.error();
        write_durably(dir / "uncut" / "c.ini", config_);
        // Its output goes to a file, as that of the copied run: a pipe read slowly would slow it down.
        Background run = start_program(dir / "uncut", argv(), dir / "uncut-output.txt");
        ASSERT_GT(run.pid, 0);
        const auto start = Clock::now();
        while (!has_ended(run) && Clock::now() - start < std::chrono::minutes(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        uncut = Clock::now() - start;
        const RunResult ended = wait_program(run, std::chrono::minutes(5));
        ASSERT_EQ(ended.status, 0) << messages_of(read_file(run.output));
        const Findings found = check_result(dir / "uncut" / "calvor.txt", want);
        EXPECT_FALSE(found.bad()) << "uncut run: " << found.text();
        EXPECT_FALSE(fs::exists(dir / "uncut" / "calvorl.chk"));
        ASSERT_TRUE(mount.unmount()) << mount.error();
        fs::remove(image);
        fs::remove(dir / "uncut-output.txt");
        std::printf("uncut run: %s, %s\n", seconds(uncut).c_str(), found.text().c_str());
    }
    const auto gap = std::min<Clock::duration>(kLongestGap, uncut / kCopiesWanted);

    // The run that is copied while it goes.
    const fs::path image = dir / "disk.img", disk = dir / "disk";
    ASSERT_EQ(make_image(image), "");
    std::vector<ImageCopy> copies;
    {
        LoopMount mount(image, disk);
        ASSERT_TRUE(mount.mounted()) << mount.error();
        write_durably(disk / "c.ini", config_);
        Background run = start_program(disk, argv(), dir / "run-output.txt");
        ASSERT_GT(run.pid, 0);
        const auto start = Clock::now();
        auto next = start + gap / 2;
        std::string copy_error;
        while (!has_ended(run) && Clock::now() - start < std::chrono::minutes(5)) {
            if (Clock::now() < next) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const ImageCopy copy{dir / ("copy-" + std::to_string(copies.size() + 1) + ".img"), Clock::now() - start};
            copy_error = copy_image(image, copy.image);
            if (!copy_error.empty()) break;
            copies.push_back(copy);
            next += gap;
        }
        const auto ended_at = Clock::now() - start;
        // Just after the end, before the unmount writes everything back.
        if (copy_error.empty()) {
            const ImageCopy copy{dir / ("copy-" + std::to_string(copies.size() + 1) + ".img"), Clock::now() - start,
                                 true};
            copy_error = copy_image(image, copy.image);
            if (copy_error.empty()) copies.push_back(copy);
        }
        const RunResult ended = wait_program(run, std::chrono::minutes(5));
        ASSERT_EQ(copy_error, "");
        EXPECT_EQ(ended.status, 0) << messages_of(read_file(run.output));
        const Findings found = check_result(disk / "calvor.txt", want);
        EXPECT_FALSE(found.bad()) << "copied run: " << found.text();
        ASSERT_TRUE(mount.unmount()) << mount.error();
        std::printf("copied run: ended at %s, %zu copies, %s apart: %s\n", seconds(ended_at).c_str(), copies.size(),
                    seconds(gap).c_str(), found.text().c_str());
    }
    fs::remove(image);
    fs::remove(dir / "run-output.txt");
    EXPECT_GE(copies.size(), 6u) << "the run ended before enough copies were taken";
    if (copies.size() > kMostChecked) {
        // The first and the last (after the end) stay.
        std::vector<ImageCopy> spread;
        for (size_t i = 0, k = 0; i < copies.size(); ++i) {
            if (k < kMostChecked && i == k * (copies.size() - 1) / (kMostChecked - 1)) {
                spread.push_back(copies[i]);
                ++k;
            } else {
                fs::remove(copies[i].image);
            }
        }
        std::printf("checking %zu of the %zu copies\n", spread.size(), copies.size());
        copies = spread;
    }

    for (const ImageCopy& copy : copies) {
        const std::string when =
            copy.after_end ? "copy at " + seconds(copy.taken) + " (after the end)" : "copy at " + seconds(copy.taken);
        SCOPED_TRACE(when);
        // The copy itself stays as taken, in case it has to be kept aside.
        const fs::path restart_image = dir / "restart.img", restart = dir / "restart";
        ASSERT_EQ(copy_image(copy.image, restart_image), "");
        std::string line, details;
        bool bad = false;
        {
            LoopMount mount(restart_image, restart);
            // A copy that does not mount is a disk the power cut spoilt: a finding, not the end of the test.
            if (!mount.mounted()) {
                line = when + ": does not mount: " + mount.error();
                std::printf("%s\n", line.c_str());
                ADD_FAILURE() << line;
                keep_aside(copy, line + "\n");
                fs::remove(restart_image);
                fs::remove(copy.image);
                continue;
            }
            const fs::path result = restart / "calvor.txt";
            const bool had_result = fs::exists(result);
            const uintmax_t had_bytes = had_result ? fs::file_size(result) : 0;
            const bool had_chk = fs::exists(restart / "calvorl.chk"), had_ch_ = fs::exists(restart / "calvorl.ch_");
            const size_t had_lines = had_result ? parse_prime_lines(read_file(result)).size() : 0;
            line = when + ": disk held calvor.txt " +
                   (had_result ? std::to_string(had_bytes) + " bytes (" + std::to_string(had_lines) + " prime lines)"
                               : "absent") +
                   ", calvorl.chk " + (had_chk ? "yes" : "no") + ", calvorl.ch_ " + (had_ch_ ? "yes" : "no");
            // Lines are written only once the break-point file is on the disk, and it goes only when the
            // job is done: lines without it are a finished job, which a start would redo from scratch.
            if (had_lines != 0 && !had_chk) {
                const Findings found = check_result(result, want);
                bad = found.bad();
                line += "; the job had finished: " + found.text();
                details = line + "\n";
            } else {
                const RunResult again = run_program(restart, argv(), std::chrono::minutes(5));
                const Findings found = check_result(result, want);
                const bool chk_left = fs::exists(restart / "calvorl.chk");
                bad = found.bad() || again.status != 0 || chk_left;
                EXPECT_EQ(again.status, 0) << messages_of(again.output);
                EXPECT_FALSE(chk_left);
                line += "; restart status " + std::to_string(again.status) + ": " + found.text() + ", restart said " +
                        recovery_notes(again.output) + (chk_left ? ", calvorl.chk left" : "");
                details = line + "\n\nrestart output (without prime lines):\n" + messages_of(again.output);
            }
            std::printf("%s\n", line.c_str());
            EXPECT_FALSE(bad) << "the result file does not list every prime once, and nothing else";
            EXPECT_TRUE(mount.unmount()) << mount.error();
        }
        if (bad) keep_aside(copy, details);
        std::fflush(stdout);
        fs::remove(restart_image);
        fs::remove(copy.image);
    }
}

}  // namespace
}  // namespace vorpane::e2e
