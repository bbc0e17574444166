// The sorted run log.
#include "run_log.h"

#include <memory>

namespace shrinkwell::app {

CRunLog::CRunLog(QWidget* parent) : QListWidget(parent), m_collator(QLocale::system()) {
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void CRunLog::AddLine(const QString& line) {
  // Binary search for the first line that sorts after the new one.
  int low = 0;
  int high = count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (m_collator.compare(item(middle)->text(), line) <= 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  insertItem(low, line);
}

void CRunLog::ClearLines() {
  // takeItem hands the item over to the caller.
  while (count() > 0) {
    const std::unique_ptr<QListWidgetItem> taken(takeItem(count() - 1));
  }
}

QStringList CRunLog::Lines() const {
  QStringList lines;
  lines.reserve(count());
  for (int i = 0; i < count(); ++i) lines.append(item(i)->text());
  return lines;
}

}  // namespace shrinkwell::app
