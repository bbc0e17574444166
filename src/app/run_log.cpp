// The run log.
#include "run_log.h"

#include <QApplication>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "run_log_model.h"

namespace shrinkwell::app {

// Gives every line the size of the widest line, with room to spare for lines of as many
// characters whose letters are wider: the list's rows are uniform, so the list asks one row
// for the size of all.
class CLogLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void SetWidestLine(const QString& line) { m_strWidest = line; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    sample.text = m_strWidest + QStringLiteral("MM");
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget);
  }

 private:
  QString m_strWidest;
};

CRunLog::CRunLog(QWidget* parent)
    : QFrame(parent),
      m_model(new CRunLogModel(this)),
      m_view(new QListView(this)),
      m_delegate(new CLogLineDelegate(m_view)) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_view->setFrameStyle(QFrame::NoFrame);
  m_view->setModel(m_model);
  m_view->setItemDelegate(m_delegate);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setUniformItemSizes(true);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusProxy(m_view);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);
  layout->addWidget(m_view, 1);
}

void CRunLog::AddLine(const QString& line) { AddLines(QStringList{line}); }

// The width of a line in columns: a Chinese character takes two. Cheap enough for every line,
// unlike measuring its pixels.
int CRunLog::Columns(const QString& line) {
  int columns = 0;
  for (const QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
  return columns;
}

void CRunLog::AddLines(const QStringList& lines) {
  QList<CLogRow> rows;
  rows.reserve(lines.size());
  for (const QString& line : lines) {
    CLogRow row;
    row.text = line;
    rows.append(row);
  }
  AddRows(rows);
}

void CRunLog::AddRows(const QList<CLogRow>& rows) {
  for (const CLogRow& row : rows) {
    const int columns = Columns(row.text);
    if (columns > m_nWidestLine) {
      m_nWidestLine = columns;
      m_delegate->SetWidestLine(row.text);
    }
  }
  // The list lays its rows out again after the insertions, asking the delegate anew.
  m_model->AddRows(rows);
}

void CRunLog::ClearLines() {
  m_model->Clear();
  m_nWidestLine = 0;
  m_delegate->SetWidestLine({});
}

QStringList CRunLog::Lines() const { return m_model->Lines(); }

int CRunLog::LineCount() const { return m_model->rowCount(); }

void CRunLog::MarkFailedFolder(const QString& folder, const QString& reason) {
  m_model->MarkFailedFolder(folder, reason);
}

QStringList CRunLog::FailedLines() const {
  QStringList failed;
  const QStringList lines = m_model->Lines();
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (m_model->IsFailure(row)) failed.append(lines.at(row));
  }
  return failed;
}

bool CRunLog::GoToFirstFailure() {
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (!m_model->IsFailure(row)) continue;
    const QModelIndex line = m_model->index(row);
    m_view->setCurrentIndex(line);
    m_view->scrollTo(line, QAbstractItemView::PositionAtTop);
    return true;
  }
  return false;
}

}  // namespace shrinkwell::app
