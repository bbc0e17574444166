// The lines of the run log, kept in sorted order for a list view. A line that is added takes
// its place among the lines already there (case-insensitive, by the collation of the
// desktop's locale), after any equal lines; it is not appended at the end. A few lines are
// inserted one by one (a binary search each); a larger batch is sorted and merged with the
// log in one pass, so that a log of tens of thousands of lines takes a batch of thousands in
// a few milliseconds.
// Failures stand out so that they are found among thousands of lines: the row of a photo
// that failed, and the row of a folder the walk could not open, are dark red and bold, and
// the folder's tooltip gives the reason. A row may carry a reason of its own (a photo passed
// by because its output cannot carry a part of it, or because no output fits the size
// limit): no failure, but its tooltip gives the reason too. What marks a row comes with it,
// or, for a folder, by the folder's path; never by reading its text.
#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QHash>
#include <QStringList>

namespace shrinkwell::app {

// One row of the log as the window holds it.
struct CLogRow {
  QString text;
  // A folder's row: the folder's path as the walk met it, by which its failure finds it.
  QString folder;
  bool bFailed = false;  // a photo that could not be read or saved
  QString reason;        // said in the tooltip
  // Where the path stands in `text` (a photo's or a folder's), so that a line too wide for
  // the log gives up the middle of its path rather than its sides and saving; -1: none.
  qsizetype pathStart = -1;
  qsizetype pathLength = 0;
};

class CRunLogModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The row's reason alone (a failed folder's, or the row's own), "" when it has none.
  static constexpr int kReasonRole = Qt::UserRole + 1;
  // The path's place in the line: a QPoint of (start, length), or none.
  static constexpr int kPathRole = Qt::UserRole + 2;

  explicit CRunLogModel(QObject* parent);

  // Adds `rows` one after the other, each to its sorted place by its text.
  void AddRows(const QList<CLogRow>& rows);
  void Clear();
  QStringList Lines() const;

  // Marks the row of the folder at `folder` (added before or after) as a failure, for
  // `reason`.
  void MarkFailedFolder(const QString& folder, const QString& reason);
  bool IsFailure(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  // The line for display, and again as its tooltip (with a failed folder's reason or a
  // pass reason), so that a line wider than the list can be read whole; failures in their
  // colour and weight.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // Batches of at least this many lines are merged rather than inserted line by line.
  static constexpr qsizetype kMergedBatch = 32;

  bool SortsBefore(const CLogRow& a, const CLogRow& b) const;
  void InsertRow(const CLogRow& row);
  void MergeRows(const QList<CLogRow>& rows);

  QList<CLogRow> m_rows;
  QCollator m_collator;
  QHash<QString, QString> m_failedFolders;  // folder path -> reason
};

}  // namespace shrinkwell::app
