// The CPUs and memory a process is given: cgroup limits read from fixture trees shaped like
// /proc and /sys/fs/cgroup of real systems (cgroup v2, v1 as Docker mounts it, hybrid,
// nested, unlimited, missing and garbled files), and the figures the defaults take from them.
#include "run/process_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1 << 20;

const std::string kRootLine = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
const std::string kV2Mount =
    "30 22 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n";
// Docker's v1 mounts: the container's own cgroup seen at each controller's mount point.
const std::string kV1Mounts =
    "36 22 0:32 / /sys/fs/cgroup ro,nosuid,nodev,noexec - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid,nodev,noexec,relatime "
    "master:11 - cgroup cgroup rw,cpu,cpuacct\n"
    "38 36 0:34 /docker/abc /sys/fs/cgroup/memory ro,nosuid,nodev,noexec,relatime master:15 "
    "- cgroup cgroup rw,memory\n";
const std::string kV1Lines = "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n1:name=systemd:/\n";
const std::string kV2Leaf = "sys/fs/cgroup/user.slice/app.scope/";

using Files = std::vector<std::pair<std::string, std::string>>;

struct CgroupCase {
  const char* name;
  Files files;  // path under the root, content
  std::optional<double> cpus;
  std::optional<std::uint64_t> memory;
};

void PrintTo(const CgroupCase& c, std::ostream* out) { *out << c.name; }

Files V2(Files limits) {
  limits.push_back({"proc/self/cgroup", "0::/user.slice/app.scope\n"});
  limits.push_back({"proc/self/mountinfo", kRootLine + kV2Mount});
  return limits;
}

const CgroupCase kCgroupCases[] = {
    {"V2Limits",
     V2({{kV2Leaf + "cpu.max", "200000 100000\n"}, {kV2Leaf + "memory.max", "1073741824\n"}}), 2.0,
     1024 * kMiB},
    {"V2Max", V2({{kV2Leaf + "cpu.max", "max 100000\n"}, {kV2Leaf + "memory.max", "max\n"}}),
     std::nullopt, std::nullopt},
    // The tightest along the path counts, wherever it is set; the top cgroup has no files.
    {"V2Nested",
     V2({{"sys/fs/cgroup/user.slice/cpu.max", "150000 100000\n"},
         {"sys/fs/cgroup/user.slice/memory.max", "536870912\n"},
         {kV2Leaf + "cpu.max", "300000 100000\n"},
         {kV2Leaf + "memory.max", "max\n"}}),
     1.5, 512 * kMiB},
    {"V2ChildTighter",
     V2({{"sys/fs/cgroup/user.slice/memory.max", "max\n"},
         {kV2Leaf + "memory.max", "268435456\n"}}),
     std::nullopt, 256 * kMiB},
    {"V1Docker",
     {{"proc/self/cgroup", kV1Lines},
      {"proc/self/mountinfo", kRootLine + kV1Mounts},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "250000\n"},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "268435456\n"}},
     2.5,
     256 * kMiB},
    {"V1Unlimited",
     {{"proc/self/cgroup", kV1Lines},
      {"proc/self/mountinfo", kRootLine + kV1Mounts},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
     std::nullopt,
     std::nullopt},
    // systemd's hybrid layout: v2 mounted without controllers beside the v1 controllers.
    {"V1BesideEmptyV2",
     {{"proc/self/cgroup", "9:memory:/user.slice/job\n0::/user.slice/job\n"},
      {"proc/self/mountinfo",
       kRootLine + "40 22 0:36 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                   "46 22 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
      {"sys/fs/cgroup/memory/user.slice/memory.limit_in_bytes", "9223372036854771712\n"},
      {"sys/fs/cgroup/memory/user.slice/job/memory.limit_in_bytes", "104857600\n"},
      {"sys/fs/cgroup/unified/user.slice/job/cgroup.procs", "1\n"}},
     std::nullopt,
     100 * kMiB},
    {"MountPointWithBlank",
     {{"proc/self/cgroup", "0::/job\n"},
      {"proc/self/mountinfo",
       kRootLine + "30 22 0:26 / /run/my\\040cgroups rw - cgroup2 none rw\n"},
      {"run/my cgroups/job/memory.max", "4194304\n"}},
     std::nullopt,
     4 * kMiB},
    {"NoMountinfoUsualPlace",
     {{"proc/self/cgroup", "0::/job\n"}, {"sys/fs/cgroup/job/cpu.max", "100000 100000\n"}},
     1.0,
     std::nullopt},
    {"NoLimitFiles", V2({}), std::nullopt, std::nullopt},
    {"NoProc", {}, std::nullopt, std::nullopt},
    // A cgroup outside the one mounted (another namespace's) is not beneath its limits.
    {"OutsideTheMount",
     {{"proc/self/cgroup", "0::/../other\n"},
      {"proc/self/mountinfo", kRootLine + kV2Mount},
      {"sys/fs/cgroup/memory.max", "4194304\n"},
      {"sys/fs/cgroup/other/memory.max", "4194304\n"}},
     std::nullopt,
     std::nullopt},
    {"Garbage",
     V2({{"sys/fs/cgroup/user.slice/cpu.max", "200000\n"},
         {"sys/fs/cgroup/user.slice/memory.max", "lots\n"},
         {kV2Leaf + "cpu.max", "abc 100000\n"},
         {kV2Leaf + "memory.max", "-5\n"}}),
     std::nullopt, std::nullopt},
    {"ZeroAndNoPeriod",
     V2({{"sys/fs/cgroup/user.slice/cpu.max", "200000 0\n"},
         {"sys/fs/cgroup/user.slice/memory.max", "0\n"},
         {kV2Leaf + "cpu.max", "0 100000\n"},
         {kV2Leaf + "memory.max", "12M\n"}}),
     std::nullopt, std::nullopt},
    {"GarbledProcFiles",
     {{"proc/self/cgroup", "nonsense\n\n0:\n"},
      {"proc/self/mountinfo", "- cgroup2\n30 22 0:26 / /sys/fs/cgroup rw -\n"},
      {"sys/fs/cgroup/memory.max", "4194304\n"}},
     std::nullopt,
     std::nullopt},
};

class CgroupLimitsTest : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(CgroupLimitsTest, ReadsTheTightestLimit) {
  const CgroupCase& c = GetParam();
  testing::TempDir root;
  for (const auto& [path, content] : c.files) {
    const fs::path file = root.path() / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }
  const CgroupLimits limits = ReadCgroupLimits(root.path());
  EXPECT_EQ(limits.cpus, c.cpus);
  EXPECT_EQ(limits.memory, c.memory);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CgroupLimitsTest, ::testing::ValuesIn(kCgroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessResources, CpusAreTheAffinityLoweredToTheQuotaRoundedUp) {
  struct Case {
    int affinity;
    std::optional<double> quota;
    int cpus;
  };
  for (const Case& c :
       {Case{4, std::nullopt, 4}, Case{4, 2.0, 2}, Case{4, 1.5, 2}, Case{4, 0.5, 1},
        Case{2, 8.0, 2}, Case{0, std::nullopt, 1}, Case{-1, 0.01, 1}, Case{16, 15.000001, 16}}) {
    CgroupLimits limits;
    limits.cpus = c.quota;
    EXPECT_EQ(UsableCpus(c.affinity, limits), c.cpus)
        << c.affinity << " CPUs, quota " << c.quota.value_or(-1);
  }
}

TEST(ProcessResources, MemoryIsTheSmallerOfMachineAndCgroup) {
  struct Case {
    std::uint64_t physical;
    std::optional<std::uint64_t> limit;
    std::uint64_t memory;
  };
  for (const Case& c :
       {Case{8192 * kMiB, std::nullopt, 8192 * kMiB}, Case{8192 * kMiB, 1024 * kMiB, 1024 * kMiB},
        Case{1024 * kMiB, 8192 * kMiB, 1024 * kMiB}, Case{0, 1024 * kMiB, 1024 * kMiB},
        Case{0, std::nullopt, 0}}) {
    CgroupLimits limits;
    limits.memory = c.limit;
    EXPECT_EQ(UsableMemory(c.physical, limits), c.memory)
        << c.physical << " bytes, limit " << c.limit.value_or(0);
  }
}

}  // namespace
}  // namespace shrinkwell
