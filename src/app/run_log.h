// The run log: the run's lines in sorted order (CRunLogModel) in a list, with the run's
// progress bar at its foot. The log is shown only while a run is active (and hidden after),
// so its progress bar is too. Every line is as wide as the widest one, so the horizontal
// scroll bar reaches the end of each; hovering a line shows it whole as well.
#pragma once

#include <QFrame>

class QListView;

namespace shrinkwell::app {

class CLogLineDelegate;
class CRunLogModel;
class CRunProgress;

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

  CRunProgress* Progress() const { return m_progress; }
  QListView* View() const { return m_view; }

 private:
  CRunLogModel* m_model;
  QListView* m_view;
  CLogLineDelegate* m_delegate;
  CRunProgress* m_progress;
  static int Columns(const QString& line);

  int m_nWidestLine = 0;  // columns
};

}  // namespace shrinkwell::app
