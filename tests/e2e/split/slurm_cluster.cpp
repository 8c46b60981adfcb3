// slurm_cluster.cpp: munged gets a socket of its own and slurm.conf names it, so a munged or a Slurm
// already running on the machine is neither used nor disturbed; the ports depend on the test's pid.
#include "tests/e2e/split/slurm_cluster.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <tuple>

namespace vorpane::e2e {

namespace fs = std::filesystem;

namespace {
// No daemon outlives this, whatever becomes of the test.
const std::string kDaemonLifetime = "600";

// Returns the host name cut at its first dot, so a name such as "node7.example.org" gives "node7",
// and a name with no dot is returned whole. The buffer is zeroed and gethostname is given one byte
// less than its size, so the string always ends in a terminator even when the name is truncated.
std::string host_name() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

// Polls `ready` every 200 ms until it returns true, and returns false once `limit` has passed. The
// clock is checked before each call, so with a zero limit `ready` is never called.
bool wait_until(const std::function<bool()>& ready, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}
}  // namespace

// Returns an empty string on success. The steps run in order: check the tools, check for root,
// make the folders, start munged, wait for its socket, write slurm.conf, start slurmctld and then
// slurmd, and wait for the node to be idle. Each daemon is pushed into daemons_ as soon as it
// starts, so stop() ends it even if a later step returns early.
std::string SlurmCluster::start(const fs::path& folder) {
    folder_ = folder;
    for (const char* tool : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd", "/usr/bin/sbatch",
                             "/usr/bin/setpriv", "/usr/bin/timeout"}) {
        if (!fs::exists(tool)) return std::string(tool) + " is not installed (scripts/setup.sh installs it)";
    }
    if (geteuid() != 0) return "the daemons are started as root";
    const fs::path munge = folder / "munge";
    fs::create_directories(munge);
    fs::create_directories(folder / "state");
    fs::create_directories(folder / "spool");
    // munged wants its socket folder its own and reachable by every user.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    if (chown(munge.c_str(), 0, 0) != 0) return "cannot prepare " + munge.string();
    // Hands the socket folder to the munge user by name; a failing status means that user does not
    // exist.
    const RunResult owner =
        run_program(folder, {"/bin/chown", "munge:munge", munge.string()}, std::chrono::seconds(10));
    if (owner.status != 0) return "no munge user: " + owner.output;
    const fs::path socket = munge / "munge.socket";
    // timeout caps munged at kDaemonLifetime seconds, setpriv drops it to the munge user and group
    // with no supplementary groups, and -F keeps it in the foreground so the pid held belongs to
    // the timeout wrapping it.
    daemons_.push_back(start_program(
        folder,
        {"/usr/bin/timeout", kDaemonLifetime, "/usr/bin/setpriv", "--reuid=munge", "--regid=munge",
         "--clear-groups", "/usr/sbin/munged", "-F", "--socket=" + socket.string(),
         "--pid-file=" + (munge / "munged.pid").string(), "--log-file=" + (munge / "munged.log").string(),
         "--seed-file=" + (munge / "munged.seed").string()},
        folder / "munged.out"));
    // The socket file appearing is taken as the sign that munged is ready for Slurm.
    if (!wait_until([&] { return fs::exists(socket); }, std::chrono::seconds(15))) {
        return "munged did not start:\n" + daemon_output();
    }

    const std::string host = host_name();
    // % and * bind left to right, so this is (pid % 20000) * 2: an even port from 20000 to 59998
    // for slurmctld, and the odd one after it for slurmd. For pid 12345 that gives 44690 and
    // 44691.
    const unsigned port = 20000 + static_cast<unsigned>(getpid()) % 20000 * 2;
    // AuthInfo=socket points Slurm at this test's munged, and the node declares as many CPUs as
    // hardware_concurrency reports.
    write_file(folder / "slurm.conf",
               "ClusterName=vorpanetest\nSlurmctldHost=" + host +
                   "\nSlurmUser=root\nSlurmdUser=root\n"
                   "SlurmctldPort=" +
                   std::to_string(port) + "\nSlurmdPort=" + std::to_string(port + 1) +
                   "\n"
                   "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" +
                   socket.string() +
                   "\n"
                   "StateSaveLocation=" +
                   (folder / "state").string() + "\nSlurmdSpoolDir=" + (folder / "spool").string() +
                   "\nSlurmctldPidFile=" + (folder / "slurmctld.pid").string() +
                   "\nSlurmdPidFile=" + (folder / "slurmd.pid").string() +
                   "\nSlurmctldLogFile=" + (folder / "slurmctld.log").string() +
                   "\nSlurmdLogFile=" + (folder / "slurmd.log").string() +
                   "\n"
                   "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\nSelectType=select/cons_tres\n"
                   "SelectTypeParameters=CR_CPU\nSchedulerType=sched/"
                   "builtin\nSchedulerParameters=sched_interval=1\nJobAcctGatherType=jobacct_gather/none\n"
                   "AccountingStorageType=accounting_storage/none\nMpiDefault=none\nReturnToService=2\n"
                   "NodeName=" +
                   host + " CPUs=" + std::to_string(std::thread::hardware_concurrency()) +
                   " State=UNKNOWN\nPartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP\n"
                   "PartitionName=" +
                   kManyTasksPartition + " Nodes=ALL MaxTime=INFINITE State=UP OverSubscribe=FORCE:8\n");
    const std::string conf = (folder / "slurm.conf").string();
    // -D keeps each Slurm daemon in the foreground under timeout; slurmctld is started first so
    // slurmd has a controller to register with.
    daemons_.push_back(
        start_program(folder, {"/usr/bin/timeout", kDaemonLifetime, "/usr/sbin/slurmctld", "-D", "-f", conf},
                      folder / "slurmctld.out"));
    daemons_.push_back(
        start_program(folder, {"/usr/bin/timeout", kDaemonLifetime, "/usr/sbin/slurmd", "-D", "-f", conf},
                      folder / "slurmd.out"));
    // sinfo's %T prints the node state; the node is ready once "idle" appears, which may take up
    // to 30 seconds.
    const bool idle = wait_until(
        [&] {
            const RunResult state = command(folder, {"/usr/bin/sinfo", "-h", "-o", "%T"});
            return state.status == 0 && state.output.find("idle") != std::string::npos;
        },
        std::chrono::seconds(30));
    if (!idle) return "the node did not come up:\n" + daemon_output();
    return "";
}

// argv is taken by value, so the env prefix does not change the caller's vector. SLURM_CONF makes
// the client tools read this cluster's configuration. folder_ is set by start(), so that must run
// first.
RunResult SlurmCluster::command(const fs::path& folder, std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/bin/env", "SLURM_CONF=" + (folder_ / "slurm.conf").string()});
    return run_program(folder, argv, std::chrono::seconds(30));
}

std::string SlurmCluster::daemon_output() const {
    std::string text;
    // Files that do not exist yet are skipped; each file present is preceded by a "--- name" line.
    for (const char* name : {"munged.out", "slurmctld.out", "slurmd.out", "slurmctld.log", "slurmd.log"}) {
        if (fs::exists(folder_ / name)) text += "--- " + std::string(name) + "\n" + read_file(folder_ / name);
    }
    return text;
}

// SIGTERM goes to every daemon first and the waits come after, so the shutdowns overlap. Clearing
// daemons_ makes a second call, such as the destructor after TearDown, do nothing.
void SlurmCluster::stop() {
    // timeout hands the signal to the daemon it runs; slurmd first, so it does not wait for slurmctld.
    for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it) {
        if (it->pid > 0) kill(it->pid, SIGTERM);
    }
    for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it) {
        if (it->pid > 0) std::ignore = wait_program(*it, std::chrono::seconds(30));
    }
    daemons_.clear();
}

}  // namespace vorpane::e2e
