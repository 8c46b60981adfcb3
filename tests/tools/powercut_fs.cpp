// powercut_fs.cpp: a FUSE file system for tests that shows a disk folder and every change clients make,
// keeps on that disk only what was synced, and at a chosen op fails the power: kills the process that
// made it and leaves on the disk what the chosen model says a real disk would keep.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/powercut/daemon.hpp"

namespace {

std::string mount_options() {
    // Root mounts for tests whose clients may run as anyone; the kernel checks the modes we report.
    std::string options = "fsname=powercut,subtype=powercut,default_permissions";
    if (geteuid() == 0) options += ",allow_other";
    return options;
}

std::string header(const powercut::Options& options) {
    std::string line = "powercut_fs: mount " + options.mount + ", disk " + options.disk + ", ";
    line += options.cut_at == 0 ? "no cut" : "cut at op " + std::to_string(options.cut_at);
    return line + ", mode " + powercut::mode_name(options.mode) + ", seed " + std::to_string(options.seed);
}

void write_report(const powercut::Options& options, const std::vector<std::string>& lines) {
    if (options.report.empty()) return;
    std::string block;
    for (const std::string& line : lines) block += line + "\n";
    std::ofstream report(options.report, std::ios::app);
    report << block;
    if (!report.flush()) std::fprintf(stderr, "powercut_fs: cannot write the report %s\n", options.report.c_str());
}

// One scratch file per changed file and one bytes log per file with pending changes stay open.
void allow_many_open_files() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<powercut::Options> options = powercut::parse_options(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "powercut_fs: %s\n%s", error.c_str(), powercut::kUsage);
        return 2;
    }
    umask(0);  // the kernel already applied each client's umask to the modes it sends
    allow_many_open_files();
    std::unique_ptr<powercut::Daemon> daemon;
    try {
        daemon = std::make_unique<powercut::Daemon>(*options);
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "powercut_fs: %s\n", failure.what());
        return 2;
    }
    const std::string fuse_options = mount_options();
    std::vector<const char*> fuse_argv{argv[0], "-o", fuse_options.c_str()};
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(fuse_argv.size()), const_cast<char**>(fuse_argv.data()));
    fuse_session* session =
        fuse_session_new(&args, &powercut::request_handlers(), sizeof(fuse_lowlevel_ops), daemon.get());
    if (session == nullptr) return 2;
    daemon->session = session;
    if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, options->mount.c_str()) != 0) {
        std::fprintf(stderr, "powercut_fs: cannot mount %s\n", options->mount.c_str());
        fuse_session_destroy(session);
        return 2;
    }
    // One request at a time: the op numbers and the order of changes are exactly the arrival order.
    const int loop_status = fuse_session_loop(session);
    std::vector<std::string> report{header(*options)};
    if (daemon->cut_done) {
        report.insert(report.end(), daemon->cut_lines.begin(), daemon->cut_lines.end());
    } else {
        daemon->volume.sync_everything();
        report.push_back("clean unmount: every pending change made durable");
    }
    report.push_back("ops counted: " + std::to_string(daemon->ops));
    write_report(*options, report);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    fuse_opt_free_args(&args);
    return loop_status == 0 ? 0 : 1;
}
