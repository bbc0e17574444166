// The link button.
#include "widgets/link_button.h"

#include <QDesktopServices>

namespace shrinkwell::app {

CLinkButton::CLinkButton(const QString& text, const QUrl& url, QWidget* parent)
    : QPushButton(text, parent), m_url(url) {
  setFlat(true);
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(
      QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none;"
                     " text-align: left; padding: 0px; }"));
  connect(this, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
}

}  // namespace shrinkwell::app
