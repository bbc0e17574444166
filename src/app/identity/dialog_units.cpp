// Conversion of dialog units to pixels.
#include "identity/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <cmath>

namespace shrinkwell::app {
namespace {

// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

DialogUnits DialogUnits::FromFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits((letters / 26 + 1) / 2, metrics.height());
}

int DialogUnits::ToPixelsX(int units) const { return MulDiv(units, m_nBaseWidth, 4); }
int DialogUnits::ToPixelsY(int units) const { return MulDiv(units, m_nBaseHeight, 8); }

QRect DialogUnits::ToPixels(const QRect& units) const {
  // The far edges are converted, not the sizes, so that adjacent controls stay adjacent.
  const int left = ToPixelsX(units.x());
  const int top = ToPixelsY(units.y());
  const int right = ToPixelsX(units.x() + units.width());
  const int bottom = ToPixelsY(units.y() + units.height());
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace shrinkwell::app
