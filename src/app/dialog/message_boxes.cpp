// Real message boxes for the window.
#include "dialog/message_boxes.h"

#include <QMessageBox>

namespace shrinkwell::app {

BoxAnswer CQtMessageBoxes::Show(QWidget* owner, const QString& caption, const QString& text,
                                BoxButtons buttons, BoxIcon icon) {
  QMessageBox box(icon == BoxIcon::kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  caption, text, QMessageBox::NoButton, owner);
  if (buttons == BoxButtons::kOk) {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  } else {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  }
  const int result = box.exec();
  if (buttons == BoxButtons::kOk) return BoxAnswer::kOk;
  return result == QMessageBox::Yes ? BoxAnswer::kYes : BoxAnswer::kNo;
}

}  // namespace shrinkwell::app
