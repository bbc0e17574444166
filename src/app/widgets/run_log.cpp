// The run log.
#include "widgets/run_log.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "widgets/run_log_model.h"

namespace shrinkwell::app {

// Lines as wide as the log: a line that does not fit gives up the middle of its path (its
// folders), so that its tag, the photo's name as far as room allows, its sides and its saving
// stay in view; the tooltip has it whole. Lines without a path lose their end.
class CLogLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
      size.setWidth(view->viewport()->width());
    }
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant path = index.data(CRunLogModel::kPathRole);
    if (!path.isValid() || option->rect.width() <= 0) return;
    const QWidget* widget = option->widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
    const QPoint span = path.toPoint();
    option->text = CRunLog::ElidedLine(option->text, span.x(), span.y(), option->fontMetrics,
                                       option->rect.width() - margins);
    option->textElideMode = Qt::ElideNone;
  }
};

QString CRunLog::ElidedLine(const QString& line, qsizetype pathStart, qsizetype pathLength,
                            const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line) <= width || pathStart < 0) return line;
  const QString head = line.left(pathStart);
  const QString path = line.mid(pathStart, pathLength);
  const QString tail = line.mid(pathStart + pathLength);
  const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
  const QString elided = metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 0));
  return head + (elided.isEmpty() ? QStringLiteral("…") : elided) + tail;
}

CRunLog::CRunLog(QWidget* parent)
    : QFrame(parent),
      m_model(new CRunLogModel(this)),
      m_view(new QListView(this)),
      m_delegate(new CLogLineDelegate(m_view)),
      m_labelDetail(new QLabel(this)) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_view->setFrameStyle(QFrame::NoFrame);
  m_view->setModel(m_model);
  m_view->setItemDelegate(m_delegate);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setUniformItemSizes(true);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setResizeMode(QListView::Adjust);
  setFocusProxy(m_view);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);
  layout->addWidget(m_view, 1);
  m_labelDetail->setObjectName(QStringLiteral("detail"));
  m_labelDetail->setWordWrap(true);
  m_labelDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_labelDetail->setContentsMargins(6, 4, 6, 4);
  m_labelDetail->setAutoFillBackground(true);
  m_labelDetail->setBackgroundRole(QPalette::ToolTipBase);
  m_labelDetail->setForegroundRole(QPalette::ToolTipText);
  m_labelDetail->hide();
  layout->addWidget(m_labelDetail);
  connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { ShowDetail(current); });
  // A reason that comes after its line (a folder's failure) shows when that line is current.
  connect(m_model, &QAbstractItemModel::dataChanged, this,
          [this] { ShowDetail(m_view->currentIndex()); });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ShowDetail({}); });
  connect(m_model, &QAbstractItemModel::rowsRemoved, this,
          [this] { ShowDetail(m_view->currentIndex()); });
}

void CRunLog::ShowDetail(const QModelIndex& current) {
  const QString reason = current.isValid() ? current.data(CRunLogModel::kReasonRole).toString()
                                           : QString();
  m_labelDetail->setText(reason);
  m_labelDetail->setVisible(!reason.isEmpty());
}

void CRunLog::AddLine(const QString& line) { AddLines(QStringList{line}); }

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

void CRunLog::AddRows(const QList<CLogRow>& rows) { m_model->AddRows(rows); }

void CRunLog::ClearLines() { m_model->Clear(); }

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
