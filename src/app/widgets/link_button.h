// A button that looks like a hyperlink and opens its web address with the desktop's default
// handler; nothing is shown when that fails.
#pragma once

#include <QPushButton>
#include <QUrl>

namespace shrinkwell::app {

class CLinkButton final : public QPushButton {
  Q_OBJECT

 public:
  CLinkButton(const QString& text, const QUrl& url, QWidget* parent);
  QUrl Url() const { return m_url; }

 private:
  QUrl m_url;
};

}  // namespace shrinkwell::app
