// The sorted run log and its progress bar.
#include "run_log.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

#include "run_progress.h"

namespace shrinkwell::app {

CRunLog::CRunLog(QWidget* parent)
    : QFrame(parent),
      m_list(new QListWidget(this)),
      m_progress(new CRunProgress(this)),
      m_collator(QLocale::system()) {
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
  // One border around the lines and the bar, like the list box's own.
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_list->setFrameStyle(QFrame::NoFrame);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setUniformItemSizes(true);
  setFocusProxy(m_list);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_progress);
}

void CRunLog::AddLine(const QString& line) {
  // Binary search for the first line that sorts after the new one.
  int low = 0;
  int high = m_list->count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (m_collator.compare(m_list->item(middle)->text(), line) <= 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  m_list->insertItem(low, line);
}

void CRunLog::ClearLines() {
  // takeItem hands the item over to the caller.
  while (m_list->count() > 0) {
    const std::unique_ptr<QListWidgetItem> taken(m_list->takeItem(m_list->count() - 1));
  }
}

QStringList CRunLog::Lines() const {
  QStringList lines;
  lines.reserve(m_list->count());
  for (int i = 0; i < m_list->count(); ++i) lines.append(m_list->item(i)->text());
  return lines;
}

int CRunLog::LineCount() const { return m_list->count(); }

}  // namespace shrinkwell::app
