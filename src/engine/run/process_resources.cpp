#include "run/process_resources.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

// v1 writes "unlimited" as the largest page-aligned long (9223372036854771712 with 4 KiB
// pages); nothing real comes near it.
constexpr std::uint64_t kNoMemoryLimitFrom = std::uint64_t{1} << 62;

// Where cgroups are mounted when mountinfo cannot be read: systemd's and Docker's places.
constexpr const char* kUsualMountPoint = "/sys/fs/cgroup";

// A cgroup file system of mountinfo: which hierarchy it is, and which cgroup of it is seen
// at `point`.
struct CgroupMount {
  bool v2 = false;
  std::vector<std::string> options;  // v1: the super block's, naming its controllers
  std::string root;                  // the cgroup mounted at `point`, "/" for the top
  std::string point;
};

// One line of /proc/self/cgroup: "ID:CONTROLLERS:PATH"; v2's is "0::PATH".
struct CgroupLine {
  std::string id;
  std::vector<std::string> controllers;
  std::string path;
};

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t begin = 0;;) {
    const std::size_t end = text.find(separator, begin);
    parts.emplace_back(text.substr(begin, end - begin));
    if (end == std::string_view::npos) return parts;
    begin = end + 1;
  }
}

bool Has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// The first line of a cgroup file, or nullopt.
std::optional<std::string> ReadValue(const fs::path& path) {
  std::optional<std::string> text = ReadText(path);
  if (!text) return std::nullopt;
  text->erase(std::min(text->find('\n'), text->size()));
  return text;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

// mountinfo writes a blank, tab, newline or backslash in a path as \040, \011, \012, \134.
std::string Unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// mountinfo: "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE SUPER_OPTIONS".
std::vector<CgroupMount> ReadCgroupMounts(const fs::path& root) {
  const std::optional<std::string> text = ReadText(root / "proc/self/mountinfo");
  if (!text) {
    const std::string top = kUsualMountPoint;
    return {{true, {}, "/", top},
            {false, {"cpu"}, "/", top + "/cpu"},
            {false, {"memory"}, "/", top + "/memory"}};
  }
  std::vector<CgroupMount> mounts;
  for (const std::string& line : Split(*text, '\n')) {
    const std::vector<std::string> fields = Split(line, ' ');
    const auto dash =
        std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
    if (fields.end() - dash < 4) continue;
    const std::string& type = dash[1];
    if (type != "cgroup2" && type != "cgroup") continue;
    mounts.push_back(
        {type == "cgroup2", Split(dash[3], ','), Unescape(fields[3]), Unescape(fields[4])});
  }
  return mounts;
}

std::vector<CgroupLine> ReadCgroupLines(const fs::path& root) {
  std::vector<CgroupLine> lines;
  const std::optional<std::string> text = ReadText(root / "proc/self/cgroup");
  if (!text) return lines;
  for (const std::string& line : Split(*text, '\n')) {
    const std::size_t first = line.find(':');
    if (first == std::string::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string::npos) continue;
    lines.push_back({line.substr(0, first), Split(line.substr(first + 1, second - first - 1), ','),
                     line.substr(second + 1)});
  }
  return lines;
}

// The folders from the mount point down to the cgroup at `path` (as /proc/self/cgroup
// names it), top first; none when that cgroup is not beneath the one mounted, whose limits
// then are not its ancestors'.
std::vector<fs::path> FoldersDownTo(const fs::path& root, const CgroupMount& mount,
                                    const std::string& path) {
  const std::string prefix = mount.root == "/" ? "" : mount.root;
  if (path.compare(0, prefix.size(), prefix) != 0 ||
      (path.size() > prefix.size() && path[prefix.size()] != '/')) {
    return {};
  }
  std::vector<fs::path> folders{root / fs::path(mount.point).relative_path()};
  for (const std::string& name : Split(std::string_view(path).substr(prefix.size()), '/')) {
    if (name == "..") return {};
    if (name.empty() || name == ".") continue;
    folders.push_back(folders.back() / name);
  }
  return folders;
}

void Tighten(std::optional<double>& held, double limit) {
  held = held ? std::min(*held, limit) : limit;
}

void Tighten(std::optional<std::uint64_t>& held, std::uint64_t limit) {
  if (limit == 0 || limit >= kNoMemoryLimitFrom) return;
  held = held ? std::min(*held, limit) : limit;
}

void TightenCpus(std::optional<double>& held, std::optional<std::int64_t> quota,
                 std::optional<std::int64_t> period) {
  if (quota && period && *quota > 0 && *period > 0) {
    Tighten(held, static_cast<double>(*quota) / static_cast<double>(*period));
  }
}

void ReadV2Folder(const fs::path& folder, CgroupLimits& limits) {
  if (const auto cpu = ReadValue(folder / "cpu.max")) {
    const std::vector<std::string> words = Split(*cpu, ' ');
    // "max PERIOD" is no quota: the parsing of "max" fails.
    if (words.size() == 2) {
      TightenCpus(limits.cpus, ParseNumber<std::int64_t>(words[0]),
                  ParseNumber<std::int64_t>(words[1]));
    }
  }
  if (const auto memory = ReadValue(folder / "memory.max")) {
    if (const auto bytes = ParseNumber<std::uint64_t>(*memory)) Tighten(limits.memory, *bytes);
  }
}

void ReadV1Folder(const fs::path& folder, std::string_view controller, CgroupLimits& limits) {
  if (controller == "cpu") {
    const auto quota = ReadValue(folder / "cpu.cfs_quota_us");
    const auto period = ReadValue(folder / "cpu.cfs_period_us");
    if (quota && period) {
      TightenCpus(limits.cpus, ParseNumber<std::int64_t>(*quota),
                  ParseNumber<std::int64_t>(*period));
    }
  } else if (const auto memory = ReadValue(folder / "memory.limit_in_bytes")) {
    if (const auto bytes = ParseNumber<std::uint64_t>(*memory)) Tighten(limits.memory, *bytes);
  }
}

void ReadMount(const fs::path& root, const CgroupMount& mount, const std::vector<CgroupLine>& lines,
               CgroupLimits& limits) {
  for (const CgroupLine& line : lines) {
    if (mount.v2) {
      if (line.id != "0") continue;
      for (const fs::path& folder : FoldersDownTo(root, mount, line.path)) {
        ReadV2Folder(folder, limits);
      }
      continue;
    }
    for (const char* controller : {"cpu", "memory"}) {
      if (!Has(mount.options, controller) || !Has(line.controllers, controller)) continue;
      for (const fs::path& folder : FoldersDownTo(root, mount, line.path)) {
        ReadV1Folder(folder, controller, limits);
      }
    }
  }
}

// The CPUs this process may run on; 0 when unknown.
int AffinityCpus() {
  for (int count = 1024; count <= (1 << 20); count *= 2) {
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(count),
                                                               [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set.get());
    if (::sched_getaffinity(0, size, set.get()) == 0) return CPU_COUNT_S(size, set.get());
    if (errno != EINVAL) return 0;  // EINVAL: the kernel's set is larger than `count`
  }
  return 0;
}

std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

CgroupLimits ReadCgroupLimits(const fs::path& root) {
  CgroupLimits limits;
  try {
    const std::vector<CgroupLine> lines = ReadCgroupLines(root);
    for (const CgroupMount& mount : ReadCgroupMounts(root)) ReadMount(root, mount, lines, limits);
  } catch (...) {
    // Out of memory while reading a few small files: no limit, as when none is set.
    return {};
  }
  return limits;
}

int UsableCpus(int affinity, const CgroupLimits& limits) {
  int cpus = std::max(affinity, 1);
  if (limits.cpus) {
    const double quota = std::ceil(*limits.cpus);
    if (quota < cpus) cpus = std::max(static_cast<int>(quota), 1);
  }
  return cpus;
}

std::uint64_t UsableMemory(std::uint64_t physical, const CgroupLimits& limits) {
  if (!limits.memory) return physical;
  return physical == 0 ? *limits.memory : std::min(physical, *limits.memory);
}

ProcessResources ReadProcessResources() {
  const CgroupLimits limits = ReadCgroupLimits("/");
  int affinity = AffinityCpus();
  if (affinity < 1) affinity = static_cast<int>(std::thread::hardware_concurrency());
  return {UsableCpus(affinity, limits), UsableMemory(PhysicalMemory(), limits)};
}

}  // namespace shrinkwell
