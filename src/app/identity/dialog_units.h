// Dialog templates: controls placed in dialog units, converted to pixels with the dialog
// font's average character width and height (x * width / 4, y * height / 8).
#pragma once

#include <QRect>

class QFont;

namespace shrinkwell::app {

class DialogUnits {
 public:
  DialogUnits(int baseWidth, int baseHeight) : m_nBaseWidth(baseWidth), m_nBaseHeight(baseHeight) {}

  // Base units of `font`: the rounded half of the average width of the 52 Latin letters,
  // and the font's line height.
  static DialogUnits FromFont(const QFont& font);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(const QRect& units) const;

  int BaseWidth() const { return m_nBaseWidth; }
  int BaseHeight() const { return m_nBaseHeight; }

 private:
  int m_nBaseWidth;
  int m_nBaseHeight;
};

enum class ControlKind {
  kListBox,
  kEdit,
  kLabel,
  kFolderTree,
  kCheckBox,
  kPushButton,
  kLink,
  kFileList,
  kIcon,
};

inline constexpr int kNoControlId = -1;

// One control of a template: its number (kNoControlId for labels and pictures), kind, text,
// rectangle in dialog units and its initial state.
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, w, h;
  bool visible = true;
  bool enabled = true;
};

}  // namespace shrinkwell::app
