#include "log_row.h"

#include <utility>

#include "text_format.h"

namespace shrinkwell {

LogRow LogRow::Check(std::string text) {
  LogRow row;
  row.text = std::move(text);
  return row;
}

LogRow LogRow::Folder(std::string path) {
  LogRow row;
  row.kind = LogRowKind::kFolder;
  row.path = std::move(path);
  return row;
}

LogRow LogRow::Photo(PhotoOutcome outcome) {
  LogRow row;
  row.kind = LogRowKind::kPhoto;
  row.photo = std::move(outcome);
  return row;
}

std::string FormatLogLine(const LogRow& row) {
  switch (row.kind) {
    case LogRowKind::kCheck:
      return row.text;
    case LogRowKind::kFolder:
      return EscapeControls(row.path);
    case LogRowKind::kPhoto:
      return FormatOutcomeLine(row.photo);
  }
  return {};
}

}  // namespace shrinkwell
