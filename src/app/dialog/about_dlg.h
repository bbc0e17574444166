// CAboutDlg: the about box. The application icon, the product name and version, the maker's
// name and legal notice, an OK button and a link to the maker's web site. It changes
// nothing; a new one is made for every opening.
#pragma once

#include <QDialog>

namespace shrinkwell::app {

class CAboutDlg final : public QDialog {
  Q_OBJECT

 public:
  // `owner` is the window the box is shown over; it is disabled while the box is open.
  explicit CAboutDlg(QWidget* owner);
};

}  // namespace shrinkwell::app
