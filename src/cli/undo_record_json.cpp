#include "undo_record_json.h"

#include <ctime>

#include "json_text.h"

namespace shrinkwell::cli {
namespace {

nlohmann::ordered_json IdentityJson(const FileIdentity& file) {
  return {{"dev", file.device},
          {"ino", file.inode},
          {"bytes", file.bytes},
          {"mtime_s", file.mtime_sec},
          {"mtime_ns", file.mtime_nsec}};
}

template <typename T>
bool Take(const nlohmann::json& object, const char* key, T& value) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  value = found->get<T>();
  return true;
}

std::optional<FileIdentity> IdentityFromJson(const nlohmann::json& object) {
  FileIdentity file;
  if (!object.is_object() || !Take(object, "dev", file.device) ||
      !Take(object, "ino", file.inode) || !Take(object, "bytes", file.bytes) ||
      !Take(object, "mtime_s", file.mtime_sec) || !Take(object, "mtime_ns", file.mtime_nsec)) {
    return std::nullopt;
  }
  return file;
}

}  // namespace

std::string UtcTimeText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<std::int64_t> ParseUtcTimeText(const std::string& text) {
  std::tm utc{};
  const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return static_cast<std::int64_t>(::timegm(&utc));
}

nlohmann::ordered_json UndoRecordJson(const WriteRecord& record) {
  nlohmann::ordered_json undo = nlohmann::ordered_json::object();
  PutFileText(undo, "root", record.root);
  undo["at"] = UtcTimeText(record.written_at);
  undo["output"] = IdentityJson(record.output);
  if (record.trashed) {
    PutFileText(undo, "trash", record.trashed->trash);
    PutFileText(undo, "trash_entry", record.trashed->entry);
    undo["original"] = IdentityJson(record.trashed->file);
  }
  if (!record.made_folders.empty()) {
    nlohmann::ordered_json folders = nlohmann::ordered_json::array();
    for (const std::string& folder : record.made_folders) {
      nlohmann::ordered_json one = nlohmann::ordered_json::object();
      PutFileText(one, "path", folder);
      folders.push_back(one.size() == 1 ? one["path"] : one);
    }
    undo["made_folders"] = folders;
  }
  return undo;
}

std::optional<WriteRecord> UndoRecordFromJson(const nlohmann::json& undo) {
  if (!undo.is_object()) return std::nullopt;
  WriteRecord record;
  const auto root = GetFileText(undo, "root");
  const auto output = IdentityFromJson(undo.value("output", nlohmann::json()));
  const auto at = ParseUtcTimeText(undo.value("at", std::string()));
  if (!root || !output || !at) return std::nullopt;
  record.root = *root;
  record.output = *output;
  record.written_at = *at;
  if (undo.contains("trash")) {
    const auto trash = GetFileText(undo, "trash");
    const auto entry = GetFileText(undo, "trash_entry");
    const auto original = IdentityFromJson(undo.value("original", nlohmann::json()));
    if (!trash || !entry || !original || entry->empty() || entry->find('/') != std::string::npos) {
      return std::nullopt;
    }
    record.trashed = TrashedOriginal{*trash, *entry, *original};
  }
  for (const nlohmann::json& folder : undo.value("made_folders", nlohmann::json::array())) {
    // A folder whose name is not UTF-8 is {"path": ..., "path_base64": ...}.
    const auto path = folder.is_string() ? std::optional(folder.get<std::string>())
                                         : GetFileText(folder, "path");
    if (!path) return std::nullopt;
    record.made_folders.push_back(*path);
  }
  return record;
}

}  // namespace shrinkwell::cli
