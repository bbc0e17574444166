#include "undo_report.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "json_text.h"
#include "undo_record_json.h"

namespace shrinkwell::cli {
namespace {

// The photos of the part of the report that a summary ends, once it is known to be no dry
// run; a part without a summary (a run killed) is taken as it stands.
struct ReportPart {
  std::vector<UndoEntry> entries;
  int outside = 0;
};

bool InSpan(const UndoEntry& entry, const UndoSpan& span) {
  if (!span.since && !span.until) return true;
  if (!entry.record) return false;
  const std::int64_t at = entry.record->written_at;
  return (!span.since || at >= *span.since) && (!span.until || at < *span.until);
}

void AddPhoto(const nlohmann::json& line, const UndoSpan& span, ReportPart& part) {
  if (line.value("outcome", std::string()) != "DONE") return;
  UndoEntry entry;
  const auto path = GetFileText(line, "path");
  const auto output = GetFileText(line, "output_path");
  if (!path || !output) return;
  entry.photo_path = *path;
  entry.output_path = *output;
  if (const auto undo = line.find("undo"); undo != line.end()) {
    entry.record = UndoRecordFromJson(*undo);
  }
  if (InSpan(entry, span)) {
    part.entries.push_back(std::move(entry));
  } else {
    ++part.outside;
  }
}

void EndPart(const nlohmann::json& summary, ReportPart& part, UndoReport& report) {
  const nlohmann::json settings = summary.value("settings", nlohmann::json::object());
  const bool dry_run = settings.is_object() && settings.value("dry_run", false);
  if (!dry_run) {
    for (UndoEntry& entry : part.entries) report.entries.push_back(std::move(entry));
    report.photos_outside += part.outside;
  }
  part = ReportPart{};
}

}  // namespace

bool ReadUndoReport(const std::string& path, const UndoSpan& span, UndoReport& report,
                    std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the report " + path + ": " + std::strerror(errno);
    return false;
  }
  ReportPart part;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty()) continue;
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object()) {
      ++report.unreadable_lines;
      continue;
    }
    const std::string type = line.value("type", std::string());
    if (type == "photo") AddPhoto(line, span, part);
    if (type == "summary") EndPart(line, part, report);
  }
  if (in.bad()) {
    error = "cannot read the report " + path + ": " + std::strerror(errno);
    return false;
  }
  EndPart(nlohmann::json::object(), part, report);
  return true;
}

std::optional<std::int64_t> ParseUndoTime(const std::string& text) {
  if (text.starts_with("@")) {
    std::int64_t seconds = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data() + 1, end, seconds);
    if (parsed.ec != std::errc() || parsed.ptr != end || text.size() == 1) return std::nullopt;
    return seconds;
  }
  const bool utc = text.ends_with("Z");
  const std::string local = utc ? text.substr(0, text.size() - 1) : text;
  for (const char* form : {"%Y-%m-%d", "%Y-%m-%d %H:%M", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M:%S",
                           "%Y-%m-%dT%H:%M:%S"}) {
    std::tm time{};
    const char* end = ::strptime(local.c_str(), form, &time);
    if (end == nullptr || *end != '\0') continue;
    time.tm_isdst = -1;
    return static_cast<std::int64_t>(utc ? ::timegm(&time) : std::mktime(&time));
  }
  return std::nullopt;
}

}  // namespace shrinkwell::cli
