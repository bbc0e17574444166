// The lines of the run log, kept in sorted order for a list view. A line that is added takes
// its place among the lines already there (case-insensitive, by the collation of the
// desktop's locale), after any equal lines; it is not appended at the end. A few lines are
// inserted one by one (a binary search each); a larger batch is sorted and merged with the
// log in one pass, so that a log of tens of thousands of lines takes a batch of thousands in
// a few milliseconds.
#pragma once

#include <QAbstractListModel>
#include <QCollator>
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

  int rowCount(const QModelIndex& parent = {}) const override;
  // The line for display, and again as its tooltip, so that a line wider than the list can
  // be read whole.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // Batches of at least this many lines are merged rather than inserted line by line.
  static constexpr qsizetype kMergedBatch = 32;

  bool SortsBefore(const QString& a, const QString& b) const;
  void InsertLine(const QString& line);
  void MergeLines(const QStringList& lines);

  QStringList m_lines;
  QCollator m_collator;
};

}  // namespace shrinkwell::app
