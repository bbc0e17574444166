// What this process is given to work with: the CPUs it may run on and the memory it may
// hold, as its CPU affinity, the machine and the limits of its control groups (cgroup v2 or
// v1) say. A run's default jobs and memory budget come from here, so that a run under
// taskset, in a Slurm job or in a container stays within what it was given instead of
// sizing itself to the whole machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace shrinkwell {

// The limits of the cgroups a process is in: for each, the tightest of the limits set on
// its cgroup and on every cgroup above it up to the top of the mounted hierarchy (a cgroup
// never gets more than its parent). nullopt: no limit set, or none could be read.
struct CgroupLimits {
  std::optional<double> cpus;           // CPU time per wall time: quota / period
  std::optional<std::uint64_t> memory;  // bytes
};

// Reads the cgroups of the process from `root`/proc/self/cgroup, finds where their
// hierarchies are mounted from `root`/proc/self/mountinfo (without it, the usual places
// under /sys/fs/cgroup), and reads there, each path taken under `root`:
//   v2: cpu.max ("max 100000" or "QUOTA PERIOD"), memory.max ("max" or bytes);
//   v1: cpu.cfs_quota_us (-1: none) with cpu.cfs_period_us, memory.limit_in_bytes (from
//       2^62 up: none, the kernel's "unlimited" being the largest page-aligned long).
// `root` is "/" for this system; tests give a fixture tree. A file missing, unreadable or
// holding anything else (a limit of 0 included, which no running process can have) sets no
// limit: the default then is the machine's, as without cgroups. Never throws.
CgroupLimits ReadCgroupLimits(const std::filesystem::path& root);

// The CPUs a process may keep busy: `affinity` (the CPUs it may run on; < 1: unknown, 1),
// lowered to the cgroup's CPU quota rounded up; at least 1.
int UsableCpus(int affinity, const CgroupLimits& limits);

// The memory a process may hold: the smaller of `physical` (0: unknown) and the cgroup's
// limit; 0 when neither is known.
std::uint64_t UsableMemory(std::uint64_t physical, const CgroupLimits& limits);

// This process's share of this machine: its affinity (sched_getaffinity), the physical
// memory (sysconf) and its cgroups' limits, read anew at every call.
struct ProcessResources {
  int cpus = 1;
  std::uint64_t memory = 0;  // 0: unknown
};
ProcessResources ReadProcessResources();

}  // namespace shrinkwell
