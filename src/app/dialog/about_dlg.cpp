// The about box, built from template IDD_ABOUT.
#include "dialog/about_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "identity/app_icon.h"
#include "identity/app_identity.h"
#include "identity/dialog_units.h"
#include "widgets/link_button.h"
#include "identity/resource_ids.h"

namespace shrinkwell::app {
namespace {

constexpr int kAboutWidthDu = 170;
constexpr int kAboutHeightDu = 62;
constexpr int kIconPixels = 32;

// Template order, which is also the tab order: the OK button is the first tab stop.
const std::array<ControlTemplate, 5> kAboutTemplate{{
    {kNoControlId, ControlKind::kIcon, "", 14, 14, 20, 20},
    {kNoControlId, ControlKind::kLabel, kProductLine, 42, 14, 114, 8},
    {kNoControlId, ControlKind::kLabel, "", 42, 26, 114, 8},
    {IDOK, ControlKind::kPushButton, "确定", 113, 41, 50, 14},
    {IDC_SITE_LINK, ControlKind::kLink, "", 15, 41, 91, 14},
}};

QString MakerLine() {
  return QString::fromUtf8(kMakerShortName) + u' ' + QString::fromUtf8(kLegalNotice);
}

QString LinkText() {
  return QString::fromUtf8(kMakerShortName) + QStringLiteral(": ") +
         QString::fromUtf8(kMakerDomain);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(kAboutCaption));
  const DialogUnits units = DialogUnits::FromFont(QApplication::font());
  setFixedSize(units.ToPixelsX(kAboutWidthDu), units.ToPixelsY(kAboutHeightDu));
  for (const ControlTemplate& control : kAboutTemplate) {
    const QRect place = units.ToPixels(QRect(control.x, control.y, control.w, control.h));
    QWidget* widget = nullptr;
    if (control.kind == ControlKind::kIcon) {
      auto* icon = new QLabel(this);
      icon->setPixmap(AppIcon().pixmap(kIconPixels));
      widget = icon;
    } else if (control.kind == ControlKind::kLabel) {
      const QString text = control.text[0] != '\0' ? QString::fromUtf8(control.text) : MakerLine();
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);
      widget = label;
    } else if (control.kind == ControlKind::kPushButton) {
      auto* ok = new QPushButton(QString::fromUtf8(control.text), this);
      ok->setDefault(true);
      connect(ok, &QPushButton::clicked, this, &QDialog::accept);
      widget = ok;
    } else {
      widget = new CLinkButton(LinkText(), QUrl(QString::fromUtf8(kMakerUrl)), this);
    }
    if (control.id == IDOK) widget->setObjectName(QStringLiteral("IDOK"));
    if (control.id == IDC_SITE_LINK) widget->setObjectName(QStringLiteral("IDC_SITE_LINK"));
    widget->setGeometry(place);
  }
  // The keyboard focus lands on the OK button, the first control with a tab stop.
  findChild<QPushButton*>(QStringLiteral("IDOK"))->setFocus();
}

}  // namespace shrinkwell::app
