// The run log: the run's lines in sorted order (CRunLogModel) in a list. The log is shown
// while a run is active; after a run, and after a refused Start, the window brings it back
// on request. The reason of the current line (why a photo failed or was passed by, why a
// folder could not be opened) shows in a line under the list. Every line is as wide as the
// log: one that does not fit gives up the middle of its path, keeping its sides and saving
// in view; hovering a line shows it whole.
#pragma once

#include <QFrame>
#include <QList>

#include "widgets/run_log_model.h"

class QFontMetrics;
class QLabel;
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

  // `line` as it fits `width` pixels: whole, or with the middle of its path (`pathLength`
  // characters from `pathStart`; -1: none) elided, the rest kept.
  static QString ElidedLine(const QString& line, qsizetype pathStart, qsizetype pathLength,
                            const QFontMetrics& metrics, int width);
  // The line under the list: the reason of the current line, hidden when it has none.
  QLabel* Detail() const { return m_labelDetail; }

 private:
  CRunLogModel* m_model;
  QListView* m_view;
  CLogLineDelegate* m_delegate;
  QLabel* m_labelDetail;
  void ShowDetail(const QModelIndex& current);
};

}  // namespace shrinkwell::app
