// The cost of one --report line, alone: builds and writes N photo objects through the
// tool's own report file and prints the time per line, for a path in UTF-8 and for one that
// is not (which also carries its base64 form).
//
//   report_probe [N] [FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "report_file.h"

namespace {

double NanosecondsPerLine(shrinkwell::cli::ReportFile& file, const std::string& folder, long n) {
  shrinkwell::PhotoOutcome outcome;
  outcome.status = shrinkwell::PhotoStatus::kDone;
  outcome.width = 4000;
  outcome.height = 3000;
  outcome.new_width = 2000;
  outcome.new_height = 1500;
  outcome.old_kb = 4321.5;
  outcome.new_kb = 987.25;
  outcome.milliseconds = 73.25;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    outcome.path = folder + "/IMG_" + std::to_string(i) + ".jpg";
    outcome.output_path = outcome.path + ".small.jpg";
    file.WritePhoto(outcome);
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 200000;
  const std::string path = argc > 2 ? argv[2] : "/tmp/report_probe.jsonl";
  std::string error;
  auto file = shrinkwell::cli::ReportFile::Open(path, error);
  if (!file) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double utf8 = NanosecondsPerLine(*file, "/home/me/Pictures/2019/假期", n);
  const double other = NanosecondsPerLine(*file, "/home/me/Pictures/caf\xe9", n);
  std::printf("%ld lines each: %.2f us a line (UTF-8 path), %.2f us (not UTF-8, with base64)\n", n,
              utf8 / 1000.0, other / 1000.0);
  std::remove(path.c_str());
  return 0;
}
