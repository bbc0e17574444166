// The original and the result, line by line.
#include "widgets/compare_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace shrinkwell::app {

CCompareView::CCompareView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 240);
  setCursor(Qt::OpenHandCursor);
}

void CCompareView::SetImages(const QImage& original, const QImage& result) {
  const bool same = !m_original.isNull() && original.size() == m_original.size();
  m_original = original;
  m_result = result;
  if (!same) FitToView();  // another photo: the whole of it; the same one keeps its view
  update();
}

void CCompareView::SetDivider(double share) {
  m_dDivider = std::clamp(share, 0.0, 1.0);
  update();
}

void CCompareView::ShowActualSize() {
  m_dZoom = 1.0;
  m_centre = QPointF(m_original.width() / 2.0, m_original.height() / 2.0);
  update();
}

void CCompareView::FitToView() {
  if (m_original.isNull()) return;
  m_dZoom = std::min({1.0, double(width()) / m_original.width(),
                      double(height()) / m_original.height()});
  m_centre = QPointF(m_original.width() / 2.0, m_original.height() / 2.0);
  update();
}

QRectF CCompareView::PictureRect() const {
  const QSizeF size(m_original.width() * m_dZoom, m_original.height() * m_dZoom);
  const QPointF topLeft = QPointF(width() / 2.0, height() / 2.0) - m_centre * m_dZoom;
  return {topLeft, size};
}

void CCompareView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  if (m_original.isNull()) return;
  // Smoothing only when shrunk for the view: at 100 % and above every pixel shows as it is.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, m_dZoom < 1.0);
  const QRectF picture = PictureRect();
  const double split = width() * m_dDivider;
  painter.save();
  painter.setClipRect(QRectF(0, 0, split, height()));
  painter.drawImage(picture, m_original);
  painter.restore();
  if (!m_result.isNull()) {
    painter.save();
    painter.setClipRect(QRectF(split, 0, width() - split, height()));
    painter.drawImage(picture, m_result);
    painter.restore();
  }
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(QPointF(split, 0), QPointF(split, height()));
  painter.setPen(Qt::white);
  painter.drawText(QRectF(8, 8, split - 16, 20), Qt::AlignLeft, QStringLiteral("原图"));
  painter.drawText(QRectF(split + 8, 8, width() - split - 16, 20), Qt::AlignRight,
                   QStringLiteral("新图片  %1%").arg(std::lround(m_dZoom * 100)));
}

void CCompareView::wheelEvent(QWheelEvent* event) {
  if (m_original.isNull()) return;
  const QPointF at = event->position();
  const QPointF under = m_centre + (at - QPointF(width() / 2.0, height() / 2.0)) / m_dZoom;
  const double step = std::pow(1.25, event->angleDelta().y() / 120.0);
  m_dZoom = std::clamp(m_dZoom * step, 0.02, 16.0);
  m_centre = under - (at - QPointF(width() / 2.0, height() / 2.0)) / m_dZoom;
  update();
}

void CCompareView::mousePressEvent(QMouseEvent* event) { m_lastDrag = event->pos(); }

void CCompareView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  m_centre -= QPointF(event->pos() - m_lastDrag) / m_dZoom;
  m_lastDrag = event->pos();
  update();
}

}  // namespace shrinkwell::app
