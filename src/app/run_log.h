// The run log: the run's lines in sorted order (CRunLogModel) in a list. The log is shown
// while a run is active; after a run, and after a refused Start, the window brings it back
// on request. Every line is as wide as the widest one, so the horizontal scroll bar reaches
// the end of each; hovering a line shows it whole as well.
#pragma once

#include <QFrame>
#include <QList>

#include "run_log_model.h"

class QListView;

namespace shrinkwell::app {

class CLogLineDelegate;

class CRunLog final : public QFrame {
  Q_OBJECT

 public:
  explicit CRunLog(QWidget* parent);

  // Adds the rows one after the other, each to its sorted place.
  void AddRows(const QList<CLogRow>& rows);
  // The same for rows that are lines only, unmarked.
  void AddLine(const QString& line);
  void AddLines(const QStringList& lines);
  void ClearLines();
  QStringList Lines() const;
  int LineCount() const;

  // Marks the row of the folder at `folder`, which the walk could not open; `reason` is its
  // tooltip.
  void MarkFailedFolder(const QString& folder, const QString& reason);
  // The failed lines (photos and folders), in the log's order.
  QStringList FailedLines() const;
  // Makes the first failed line the current one, in view; false when there is none.
  bool GoToFirstFailure();

  QListView* View() const { return m_view; }

 private:
  CRunLogModel* m_model;
  QListView* m_view;
  CLogLineDelegate* m_delegate;
  static int Columns(const QString& line);

  int m_nWidestLine = 0;  // columns
};

}  // namespace shrinkwell::app
