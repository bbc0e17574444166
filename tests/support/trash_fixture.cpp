#include "trash_fixture.h"

#include <cstdlib>
#include <fstream>

namespace shrinkwell::testing {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::optional<std::time_t> ParseLocalTime(const std::string& text) {
  std::tm local{};
  const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
  if (end == nullptr || *end != '\0') return std::nullopt;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

TestHome::TestHome(const fs::path& root)
    : data_(root / "data"), old_home_(Variable("HOME")), old_data_(Variable("XDG_DATA_HOME")) {
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
}

TestHome::~TestHome() {
  Restore("HOME", old_home_);
  Restore("XDG_DATA_HOME", old_data_);
}

TrashInfo ReadTrashInfo(const fs::path& file) {
  TrashInfo info;
  std::ifstream in(file);
  std::string line;
  info.header = std::getline(in, line) && line == "[Trash Info]";
  bool have_path = false;
  while (std::getline(in, line)) {
    if (!have_path && line.starts_with("Path=")) {
      info.raw_path = line.substr(5);
      info.path = PercentDecode(info.raw_path);
      have_path = true;
    } else if (!info.deleted && line.starts_with("DeletionDate=")) {
      info.deleted = ParseLocalTime(line.substr(13));
    }
  }
  return info;
}

std::vector<TrashEntry> TrashEntries(const fs::path& trash) {
  std::vector<TrashEntry> entries;
  if (!fs::is_directory(trash / "files")) return entries;
  for (const auto& file : fs::directory_iterator(trash / "files")) {
    TrashEntry entry{file.path().filename(), std::nullopt};
    const fs::path info = trash / "info" / (entry.name + ".trashinfo");
    if (fs::exists(info)) entry.info = ReadTrashInfo(info);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> OrphanInfos(const fs::path& trash) {
  std::vector<std::string> orphans;
  if (!fs::is_directory(trash / "info")) return orphans;
  for (const auto& info : fs::directory_iterator(trash / "info")) {
    const std::string name = info.path().filename();
    const std::size_t suffix = std::string(".trashinfo").size();
    if (!name.ends_with(".trashinfo") ||
        !fs::exists(fs::symlink_status(trash / "files" / name.substr(0, name.size() - suffix)))) {
      orphans.push_back(name);
    }
  }
  return orphans;
}

}  // namespace shrinkwell::testing
