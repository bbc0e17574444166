// The sorted lines of the run log.
#include "run_log_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <vector>

namespace shrinkwell::app {

CRunLogModel::CRunLogModel(QObject* parent)
    : QAbstractListModel(parent), m_collator(QLocale::system()) {
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void CRunLogModel::AddLines(const QStringList& lines) {
  if (lines.size() < kMergedBatch) {
    for (const QString& line : lines) InsertLine(line);
  } else {
    MergeLines(lines);
  }
}

bool CRunLogModel::SortsBefore(const QString& a, const QString& b) const {
  return m_collator.compare(a, b) < 0;
}

void CRunLogModel::InsertLine(const QString& line) {
  // The first line that sorts after the new one: equal lines keep their order.
  const auto place =
      std::upper_bound(m_lines.cbegin(), m_lines.cend(), line,
                       [this](const QString& a, const QString& b) { return SortsBefore(a, b); });
  const int row = static_cast<int>(place - m_lines.cbegin());
  beginInsertRows({}, row, row);
  m_lines.insert(row, line);
  endInsertRows();
}

// The same order as adding the lines one by one: the batch sorted stably, then merged with
// the lines there, a batch line after the equal lines already there. One pass over the log
// instead of one insertion into it per line; the views are told once, with the rows they
// hold on to (the current and the selected lines) moved to their new places.
void CRunLogModel::MergeLines(const QStringList& lines) {
  QStringList batch = lines;
  std::stable_sort(batch.begin(), batch.end(),
                   [this](const QString& a, const QString& b) { return SortsBefore(a, b); });
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  QStringList merged;
  merged.reserve(m_lines.size() + batch.size());
  std::vector<int> newRowOf(static_cast<std::size_t>(m_lines.size()));
  const auto keepUpTo = [&](qsizetype& row, qsizetype end) {
    for (; row < end; ++row) {
      newRowOf[static_cast<std::size_t>(row)] = static_cast<int>(merged.size());
      merged.append(std::move(m_lines[row]));
    }
  };
  qsizetype row = 0;
  for (QString& line : batch) {
    // Where the line goes among the lines not yet taken over: a binary search each.
    const auto place =
        std::upper_bound(m_lines.cbegin() + row, m_lines.cend(), line,
                         [this](const QString& a, const QString& b) { return SortsBefore(a, b); });
    keepUpTo(row, place - m_lines.cbegin());
    merged.append(std::move(line));
  }
  keepUpTo(row, m_lines.size());
  m_lines = std::move(merged);
  const QModelIndexList held = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(held.size());
  for (const QModelIndex& index : held) {
    moved.append(index.isValid()
                     ? createIndex(newRowOf[static_cast<std::size_t>(index.row())], index.column())
                     : index);
  }
  changePersistentIndexList(held, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CRunLogModel::MarkFailedFolder(const QString& line, const QString& reason) {
  m_failedFolders.insert(line, reason);
  LineChanged(line);
}

void CRunLogModel::MarkPassReason(const QString& line, const QString& reason) {
  m_passReasons.insert(line, reason);
  LineChanged(line);
}

// A line already there (a folder's line comes before the walk reads it) is shown anew.
void CRunLogModel::LineChanged(const QString& line) {
  for (qsizetype row = 0; row < m_lines.size(); ++row) {
    if (m_lines.at(row) == line) emit dataChanged(index(int(row)), index(int(row)));
  }
}

bool CRunLogModel::IsFailure(int row) const {
  const QString& line = m_lines.at(row);
  return line.startsWith(QStringLiteral("[ERROR]")) || m_failedFolders.contains(line);
}

void CRunLogModel::Clear() {
  m_failedFolders.clear();
  m_passReasons.clear();
  if (m_lines.isEmpty()) return;
  beginRemoveRows({}, 0, static_cast<int>(m_lines.size()) - 1);
  m_lines.clear();
  endRemoveRows();
}

int CRunLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant CRunLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_lines.size()) return {};
  const QString& line = m_lines.at(index.row());
  if (role == Qt::DisplayRole) return line;
  if (role == Qt::ToolTipRole) {
    const QString reason = m_failedFolders.value(line, m_passReasons.value(line));
    return reason.isEmpty() ? line : line + QStringLiteral("\n") + reason;
  }
  if (role == Qt::ForegroundRole && IsFailure(index.row())) return QBrush(QColor(0xa0, 0, 0));
  if (role == Qt::FontRole && IsFailure(index.row())) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

}  // namespace shrinkwell::app
