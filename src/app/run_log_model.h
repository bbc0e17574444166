// The lines of the run log, kept in sorted order for a list view. A line that is added takes
// its place among the lines already there (case-insensitive, by the collation of the
// desktop's locale), after any equal lines; it is not appended at the end. A few lines are
// inserted one by one (a binary search each); a larger batch is sorted and merged with the
// log in one pass, so that a log of tens of thousands of lines takes a batch of thousands in
// a few milliseconds.
// Failures stand out so that they are found among thousands of lines: a photo's "[ERROR]"
// line, and the line of a folder the walk could not open, are dark red and bold, and the
// folder's tooltip gives the reason. A photo passed by because its output cannot carry a
// part of it, or because no output fits the size limit, is no failure, but its tooltip gives
// the reason too.
#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QHash>
#include <QStringList>

namespace shrinkwell::app {

class CRunLogModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit CRunLogModel(QObject* parent);

  // Adds `lines` one after the other, each to its sorted place.
  void AddLines(const QStringList& lines);
  void Clear();
  const QStringList& Lines() const { return m_lines; }

  // Marks the folder line `line` (added before or after) as a failure, for `reason`.
  void MarkFailedFolder(const QString& line, const QString& reason);
  // Gives the photo line `line` (added before or after) the reason it was passed by.
  void MarkPassReason(const QString& line, const QString& reason);
  bool IsFailure(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  // The line for display, and again as its tooltip (with a failed folder's reason or a
  // pass reason), so that a line wider than the list can be read whole; failures in their
  // colour and weight.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // Batches of at least this many lines are merged rather than inserted line by line.
  static constexpr qsizetype kMergedBatch = 32;

  bool SortsBefore(const QString& a, const QString& b) const;
  void LineChanged(const QString& line);
  void InsertLine(const QString& line);
  void MergeLines(const QStringList& lines);

  QStringList m_lines;
  QCollator m_collator;
  QHash<QString, QString> m_failedFolders;  // folder line -> reason
  QHash<QString, QString> m_passReasons;    // photo line -> reason
};

}  // namespace shrinkwell::app
