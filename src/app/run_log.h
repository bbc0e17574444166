// The run log: a list that keeps its lines in sorted order, with the run's progress bar at
// its foot. A line that is added takes its place among the lines already there
// (case-insensitive, by the collation of the desktop's locale), after any equal lines; it is
// not appended at the end. The log is shown only while a run is active (and hidden after),
// so its progress bar is too.
#pragma once

#include <QCollator>
#include <QFrame>

class QListWidget;

namespace shrinkwell::app {

class CRunProgress;

class CRunLog final : public QFrame {
  Q_OBJECT

 public:
  explicit CRunLog(QWidget* parent);

  void AddLine(const QString& line);
  // Removes the last line until none is left.
  void ClearLines();
  QStringList Lines() const;
  int LineCount() const;

  CRunProgress* Progress() const { return m_progress; }

 private:
  QListWidget* m_list;
  CRunProgress* m_progress;
  QCollator m_collator;
};

}  // namespace shrinkwell::app
