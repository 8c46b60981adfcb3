// slurm_cluster.hpp: a single-node Slurm cluster on this machine for one test: a private munged, and
// slurmctld and slurmd started as root on localhost with a minimal configuration in a folder of its
// own. Every daemon runs under `timeout`, so none outlives a test that dies; stop() ends them all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/split/split_run.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

class SlurmCluster {
  public:
    // A partition where each CPU takes 8 tasks at once. The scheduler starts tasks about once a second,
    // as many as CPUs are free: 2 a second on two cores, a quarter of an hour for 2048 short tasks.
    static constexpr const char* kManyTasksPartition = "many";

    // Starts the daemons in `folder` and waits for the node to be idle; on failure returns the reason
    // with the daemons' own output, and stops whatever it started.
    std::string start(const std::filesystem::path& folder);
    void stop();
    ~SlurmCluster() { stop(); }

    // Runs a Slurm command (sbatch, squeue, scontrol) against this cluster.
    RunResult command(const std::filesystem::path& folder, std::vector<std::string> argv) const;

  private:
    std::string daemon_output() const;
    std::filesystem::path folder_;
    std::vector<Background> daemons_;
};

// A split folder with a cluster of its own, stopped before the folder goes.
class SlurmFolder : public SplitFolder {
  protected:
    void TearDown() override {
        cluster.stop();
        SplitFolder::TearDown();
    }
    SlurmCluster cluster;
};

}  // namespace vorpane::e2e
