// client_script.cpp: the child reports through a shared page rather than its exit status, because a
// cut kills it with SIGKILL partway and the test still needs to know which step it was in.
#include "tests/e2e/powercut/client_script.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <new>
#include <thread>

namespace vorpane::e2e {

// Each kind maps to the text powercut_fs's report uses, so a step can be matched to the daemon's
// line for it.
std::string Step::op_text() const {
    switch (kind) {
        case Kind::create: return "create " + name;
        case Kind::open_trunc: return "open-trunc " + name;
        // Append shares the "write" text with write, so both kinds show up in the report under the
        // same name.
        case Kind::write:
        case Kind::append: return "write " + name;
        case Kind::truncate: return "truncate " + name;
        case Kind::unlink: return "unlink " + name;
        case Kind::rename: return "rename " + name + " -> " + new_name;
        case Kind::fsync: return "fsync " + name;
        case Kind::fdatasync: return "fdatasync " + name;
        case Kind::fsyncdir: return "fsyncdir .";
    }
    // Only reached when kind holds a value outside the enum.
    return "";
}

namespace {
// Lives in a MAP_SHARED page, so the parent reads what the child stored even after a SIGKILL. The
// fields are volatile so that each store is made to memory as written. started counts the steps
// begun, counting from 1. failed_step stays -1 when no step failed.
struct Progress {
    volatile uint32_t started;
    volatile int32_t failed_step;
    volatile int32_t failed_errno;
};

// The client's open handles by name: read-write ones, and O_APPEND ones apart.
class Handles {
public:
    explicit Handles(const std::filesystem::path& mount) : mount_(mount) {}

    std::string path(const std::string& name) const { return (mount_ / name).string(); }
    // Prefers a read-write handle, then an O_APPEND one, and only then opens the file read-write.
    // The result is stored even when open returns -1, so later steps on that name reuse it without
    // trying again.
    int any(const std::string& name) {
        if (read_write_.count(name)) return read_write_[name];
        if (appending_.count(name)) return appending_[name];
        return read_write_[name] = ::open(path(name).c_str(), O_RDWR | O_CLOEXEC);
    }
    // Opens the O_APPEND handle once per name and reuses it after that.
    int appending(const std::string& name) {
        if (!appending_.count(name)) appending_[name] = ::open(path(name).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        return appending_[name];
    }
    // Closes any earlier read-write handle of the name before storing fd, which may be -1.
    // O_APPEND handles are left open.
    void replace(const std::string& name, int fd) {
        if (read_write_.count(name)) close(read_write_[name]);
        read_write_[name] = fd;
    }
    // Mirrors a successful rename in both maps. A handle filed under `to` is closed, because the
    // rename replaced that file. Handles under `from` move to `to` and still refer to the same
    // open file.
    void move(const std::string& from, const std::string& to) {
        for (auto* handles : {&read_write_, &appending_}) {
            if (handles->count(to)) close((*handles)[to]);
            handles->erase(to);
            if (handles->count(from)) {
                (*handles)[to] = (*handles)[from];
                handles->erase(from);
            }
        }
    }
    int folder() {
        if (folder_ < 0) folder_ = ::open(mount_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return folder_;
    }

private:
    std::filesystem::path mount_;
    std::map<std::string, int> read_write_, appending_;
    int folder_ = -1;
};

// A short write counts as failure, e.g. 3 bytes written of 5.
bool wrote_all(ssize_t done, const std::string& data) {
    return done == static_cast<ssize_t>(data.size());
}

// Returns whether the step's call succeeded. On false, errno is still whatever the failing call
// left, for the caller to record.
bool run_step(Handles& handles, const Step& step) {
    switch (step.kind) {
        case Step::Kind::create: {
            // O_EXCL makes the step fail when the name already exists.
            const int fd = ::open(handles.path(step.name).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
            handles.replace(step.name, fd);
            return fd >= 0;
        }
        case Step::Kind::open_trunc: {
            const int fd = ::open(handles.path(step.name).c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
            handles.replace(step.name, fd);
            return fd >= 0;
        }
        case Step::Kind::write:
            return wrote_all(
                pwrite(handles.any(step.name), step.data.data(), step.data.size(), static_cast<off_t>(step.number)),
                step.data);
        case Step::Kind::append:
            return wrote_all(::write(handles.appending(step.name), step.data.data(), step.data.size()), step.data);
        case Step::Kind::truncate: return ftruncate(handles.any(step.name), static_cast<off_t>(step.number)) == 0;
        case Step::Kind::unlink: return ::unlink(handles.path(step.name).c_str()) == 0;
        case Step::Kind::rename:
            if (::rename(handles.path(step.name).c_str(), handles.path(step.new_name).c_str()) != 0) return false;
            handles.move(step.name, step.new_name);
            return true;
        case Step::Kind::fsync: return ::fsync(handles.any(step.name)) == 0;
        case Step::Kind::fdatasync: return ::fdatasync(handles.any(step.name)) == 0;
        case Step::Kind::fsyncdir: return ::fsync(handles.folder()) == 0;
    }
    return false;
}
}  // namespace

ClientRun run_client(const std::filesystem::path& mount, const Script& script) {
    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "no shared page for the client";
        return {};
    }
    // Sets started to 0, failed_step to -1 (none) and failed_errno to 0 before the child can write
    // any of them.
    auto* progress = new (shared) Progress{0, -1, 0};
    // If fork fails, child is -1. The wait loop is then skipped and status stays 0, so the run
    // reads as not killed.
    const pid_t child = fork();
    if (child == 0) {
        Handles handles(mount);
        for (size_t i = 0; i < script.size(); ++i) {
            // Stored before the step runs, so a kill inside a step still names it. For example, a
            // kill during step index 2 leaves started at 3.
            progress->started = static_cast<uint32_t>(i + 1);
            if (!run_step(handles, script[i])) {
                // errno is read first, before any other call could change it.
                progress->failed_errno = errno;
                progress->failed_step = static_cast<int32_t>(i);
                // _exit skips the destructors and atexit handlers the child inherited from the
                // test process. The kernel closes its handles.
                _exit(1);
            }
        }
        _exit(0);
    }
    ClientRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every millisecond so a kill or an exit is reaped soon after it happens. After 30 s the
    // child is killed and reaped.
    while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the client did not end within 30 s";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set only for SIGKILL. A normal exit or any other signal leaves killed false.
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.failed_step = progress->failed_step;
    run.failed_errno = progress->failed_errno;
    run.steps_started = progress->started;
    munmap(shared, sizeof(Progress));
    return run;
}

}  // namespace vorpane::e2e
