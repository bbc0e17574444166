// The original and the result over the same place: the original left of a dividing line,
// the result right of it, the result drawn at the original's extent so that the two line
// up. Zoom 1 shows one pixel of the original per screen pixel (100 %); the wheel zooms
// around the pointer, a drag pans, and the divider is set from 0 (all result) to 1 (all
// original).
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace shrinkwell::app {

class CCompareView final : public QWidget {
  Q_OBJECT

 public:
  explicit CCompareView(QWidget* parent);

  void SetImages(const QImage& original, const QImage& result);
  void SetDivider(double share);
  // 100 %, centred on the picture's middle; and the whole picture in view.
  void ShowActualSize();
  void FitToView();
  double Zoom() const { return m_dZoom; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QRectF PictureRect() const;

  QImage m_original;
  QImage m_result;
  double m_dZoom = 1.0;
  QPointF m_centre;  // the original's point at the view's centre
  double m_dDivider = 0.5;
  QPoint m_lastDrag;
};

}  // namespace shrinkwell::app
