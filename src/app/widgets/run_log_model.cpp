// The sorted lines of the run log.
#include "widgets/run_log_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <algorithm>
#include <vector>

namespace shrinkwell::app {

CRunLogModel::CRunLogModel(QObject* parent)
    : QAbstractListModel(parent), m_collator(QLocale::system()) {
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void CRunLogModel::AddRows(const QList<CLogRow>& rows) {
  if (rows.size() < kMergedBatch) {
    for (const CLogRow& row : rows) InsertRow(row);
  } else {
    MergeRows(rows);
  }
}

bool CRunLogModel::SortsBefore(const CLogRow& a, const CLogRow& b) const {
  return m_collator.compare(a.text, b.text) < 0;
}

void CRunLogModel::InsertRow(const CLogRow& added) {
  // The first row that sorts after the new one: equal lines keep their order.
  const auto place =
      std::upper_bound(m_rows.cbegin(), m_rows.cend(), added,
                       [this](const CLogRow& a, const CLogRow& b) { return SortsBefore(a, b); });
  const int row = static_cast<int>(place - m_rows.cbegin());
  beginInsertRows({}, row, row);
  m_rows.insert(row, added);
  endInsertRows();
}

QStringList CRunLogModel::Lines() const {
  QStringList lines;
  lines.reserve(m_rows.size());
  for (const CLogRow& row : m_rows) lines.append(row.text);
  return lines;
}

// The same order as adding the lines one by one: the batch sorted stably, then merged with
// the lines there, a batch line after the equal lines already there. One pass over the log
// instead of one insertion into it per line; the views are told once, with the rows they
// hold on to (the current and the selected lines) moved to their new places.
void CRunLogModel::MergeRows(const QList<CLogRow>& rows) {
  QList<CLogRow> batch = rows;
  const auto before = [this](const CLogRow& a, const CLogRow& b) { return SortsBefore(a, b); };
  std::stable_sort(batch.begin(), batch.end(), before);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  QList<CLogRow> merged;
  merged.reserve(m_rows.size() + batch.size());
  std::vector<int> newRowOf(static_cast<std::size_t>(m_rows.size()));
  const auto keepUpTo = [&](qsizetype& row, qsizetype end) {
    for (; row < end; ++row) {
      newRowOf[static_cast<std::size_t>(row)] = static_cast<int>(merged.size());
      merged.append(std::move(m_rows[row]));
    }
  };
  qsizetype row = 0;
  for (CLogRow& added : batch) {
    // Where the row goes among the rows not yet taken over: a binary search each.
    const auto place = std::upper_bound(m_rows.cbegin() + row, m_rows.cend(), added, before);
    keepUpTo(row, place - m_rows.cbegin());
    merged.append(std::move(added));
  }
  keepUpTo(row, m_rows.size());
  m_rows = std::move(merged);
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

// A folder's row already there (it comes before the walk reads the folder) is shown anew.
void CRunLogModel::MarkFailedFolder(const QString& folder, const QString& reason) {
  m_failedFolders.insert(folder, reason);
  for (qsizetype row = 0; row < m_rows.size(); ++row) {
    if (m_rows.at(row).folder == folder) emit dataChanged(index(int(row)), index(int(row)));
  }
}

bool CRunLogModel::IsFailure(int row) const {
  const CLogRow& shown = m_rows.at(row);
  return shown.bFailed || (!shown.folder.isEmpty() && m_failedFolders.contains(shown.folder));
}

void CRunLogModel::Clear() {
  m_failedFolders.clear();
  if (m_rows.isEmpty()) return;
  beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
  m_rows.clear();
  endRemoveRows();
}

int CRunLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CRunLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const CLogRow& shown = m_rows.at(index.row());
  const QString& line = shown.text;
  if (role == Qt::DisplayRole) return line;
  if (role == kPathRole) {
    if (shown.pathStart < 0) return {};
    return QPoint(int(shown.pathStart), int(shown.pathLength));
  }
  if (role == Qt::ToolTipRole || role == kReasonRole) {
    const QString reason =
        shown.folder.isEmpty() ? shown.reason : m_failedFolders.value(shown.folder, shown.reason);
    if (role == kReasonRole) return reason;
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
