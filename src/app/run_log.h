// The run log: the run's lines in sorted order (CRunLogModel) in a list. The log is shown
// while a run is active; after a run, and after a refused Start, the window brings it back
// on request. Every line is as wide as the widest one, so the horizontal scroll bar reaches
// the end of each; hovering a line shows it whole as well.
#pragma once

#include <QFrame>

class QListView;

namespace shrinkwell::app {

class CLogLineDelegate;
class CRunLogModel;

class CRunLog final : public QFrame {
  Q_OBJECT

 public:
  explicit CRunLog(QWidget* parent);

  void AddLine(const QString& line);
  // Adds the lines one after the other, each to its sorted place.
  void AddLines(const QStringList& lines);
  void ClearLines();
  QStringList Lines() const;
  int LineCount() const;

  // Marks the line of a folder the walk could not open; `reason` is its tooltip.
  void MarkFailedFolder(const QString& line, const QString& reason);
  // Gives the line of a photo passed by because its output cannot carry a part of it, or
  // because no output fits the size limit, `reason` as its tooltip; the line is no failure.
  void MarkPassReason(const QString& line, const QString& reason);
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
