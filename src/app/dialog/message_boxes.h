// The seam through which the window asks the user something or tells them something in a
// message box. The program shows real boxes; tests answer them.
#pragma once

#include <QString>

class QWidget;

namespace shrinkwell::app {

enum class BoxButtons { kOk, kYesNo };
enum class BoxIcon { kNone, kExclamation };
enum class BoxAnswer { kOk, kYes, kNo };

class CMessageBoxes {
 public:
  virtual ~CMessageBoxes() = default;

  // Shows a modal box owned by `owner` and returns when the user has answered. The window
  // thread keeps serving the run's control operations while the box is open.
  virtual BoxAnswer Show(QWidget* owner, const QString& caption, const QString& text,
                         BoxButtons buttons, BoxIcon icon) = 0;
};

// Real boxes (QMessageBox). Closing a Yes/No box by its close box answers No.
class CQtMessageBoxes final : public CMessageBoxes {
 public:
  BoxAnswer Show(QWidget* owner, const QString& caption, const QString& text, BoxButtons buttons,
                 BoxIcon icon) override;
};

}  // namespace shrinkwell::app
