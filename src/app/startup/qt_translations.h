// Qt's own texts in Simplified Chinese: the standard buttons, the fields' context menus, the
// folder picker and the file list's headers read like the rest of the window, whatever the
// desktop's language is.
#pragma once

class QCoreApplication;

namespace shrinkwell::app {

// Installs Qt's Simplified-Chinese translations (qtbase_zh_CN.qm from Qt's translations
// folder) on `app` and makes Simplified Chinese (China) the default locale of Qt's widgets.
// Answers whether the translations were found; without them Qt's texts stay English.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace shrinkwell::app
