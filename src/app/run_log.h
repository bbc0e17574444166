// The run log: a list that keeps its lines in sorted order. A line that is added takes its
// place among the lines already there (case-insensitive, by the collation of the desktop's
// locale), after any equal lines; it is not appended at the end.
#pragma once

#include <QCollator>
#include <QListWidget>

namespace shrinkwell::app {

class CRunLog final : public QListWidget {
  Q_OBJECT

 public:
  explicit CRunLog(QWidget* parent);

  void AddLine(const QString& line);
  // Removes the last line until none is left.
  void ClearLines();
  QStringList Lines() const;

 private:
  QCollator m_collator;
};

}  // namespace shrinkwell::app
