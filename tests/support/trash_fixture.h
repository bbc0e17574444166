// Test helpers for the Trash: a home of the test's own (so that the user's real Trash is
// never touched), and the reading of a trash directory's files/ and info/.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture_images.h"

namespace shrinkwell::testing {

// Points HOME and XDG_DATA_HOME into `root` for the object's lifetime; the home trash is then
// root/data/Trash.
class TestHome {
 public:
  explicit TestHome(const std::filesystem::path& root);
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  std::filesystem::path trash() const { return data_ / "Trash"; }

 private:
  std::filesystem::path data_;
  std::optional<std::string> old_home_, old_data_;
};

// One .trashinfo, read as the Trash layout defines it.
struct TrashInfo {
  bool header = false;                 // the first line is "[Trash Info]"
  std::string path;                    // Path=, percent-decoded
  std::string raw_path;                // Path= as written
  std::optional<std::time_t> deleted;  // DeletionDate=, as local time
};
TrashInfo ReadTrashInfo(const std::filesystem::path& file);

// The entries of a trash directory: files/ names, each with its .trashinfo when there is one.
struct TrashEntry {
  std::string name;
  std::optional<TrashInfo> info;
};
std::vector<TrashEntry> TrashEntries(const std::filesystem::path& trash);
// info/ names with no file beside them in files/.
std::vector<std::string> OrphanInfos(const std::filesystem::path& trash);

}  // namespace shrinkwell::testing
