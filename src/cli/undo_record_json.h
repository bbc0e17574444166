// The "undo" object of a photo's report line: what the run wrote for it, so that
// `--undo REPORT` can tell its files from anything that stands there later. A line has it
// only where the photo's output was put in place; reports written before it existed stay
// readable, their photos then left by the undo with a line saying why.
//
//   "undo":{"root":"/home/me/Pictures","at":"2024-05-01T10:00:00Z",
//           "output":{"dev":2049,"ino":1234,"bytes":384000,"mtime_s":1700000000,"mtime_ns":5},
//           "trash":"/home/me/.local/share/Trash","trash_entry":"a.jpg","original":{...},
//           "made_folders":["/out/2019"]}
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "undo/write_record.h"

namespace shrinkwell::cli {

nlohmann::ordered_json UndoRecordJson(const WriteRecord& record);

// The record an "undo" object holds; none when it lacks a part or a part is not of its type.
std::optional<WriteRecord> UndoRecordFromJson(const nlohmann::json& undo);

// "2024-05-01T10:00:00Z" for seconds since the epoch, and back (none for other text).
std::string UtcTimeText(std::int64_t seconds);
std::optional<std::int64_t> ParseUtcTimeText(const std::string& text);

}  // namespace shrinkwell::cli
