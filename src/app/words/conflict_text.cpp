#include "words/conflict_text.h"

namespace shrinkwell::app {

// No default: a conflict the engine adds does not build until it has its words here.
QString ConflictText(shrinkwell::ChoiceConflict conflict) {
  using shrinkwell::ChoiceConflict;
  switch (conflict) {
    case ChoiceConflict::kQualityOutOfRange:
      return QStringLiteral("质量请设为 1 到 100。");
    case ChoiceConflict::kFormatWithOverwrite:
    case ChoiceConflict::kOutputFolderWithOverwrite:
      return QStringLiteral(
          "覆盖原来文件时,新图片保持照片原来的格式和位置,不能另选输出格式或输出文件夹。\n"
          "请在\"选项...\"中改回,或者不勾选\"覆盖原来文件\"。");
    case ChoiceConflict::kTrashWithoutOverwrite:
      return QStringLiteral("只有勾选\"覆盖原来文件\"时才能把原来文件移到回收站。");
    case ChoiceConflict::kStripGpsWithoutMetadata:
      return QStringLiteral("只有保留照相机信息时才能去掉拍摄地点。");
    case ChoiceConflict::kNegativeSize:
      return QStringLiteral("长边、宽×高和文件大小上限都必须是正数。");
    case ChoiceConflict::kLongSideAndFit:
      return QStringLiteral("长边不超过和放入 宽×高 只能设一个。");
    case ChoiceConflict::kFitWithoutBothSides:
      return QStringLiteral("放入 宽×高 需要宽和高两个数。");
    case ChoiceConflict::kShrinkWithoutSizeLimit:
      return QStringLiteral("只有设了文件大小上限时才能允许缩小尺寸。");
    case ChoiceConflict::kSizeLimitOverLossless:
      return QStringLiteral(
          "覆盖原来文件时,PNG、TIFF、BMP、GIF 照片保持无损格式,没有质量可降,不能设文件大小上限。\n"
          "请从扩展名中去掉它们,或在\"选项...\"中清空文件大小上限,或者不勾选\"覆盖原来文件\"。");
    case ChoiceConflict::kTargetOutOfRange:
      return QStringLiteral("目标画质须在 30 到 100 之间。");
    case ChoiceConflict::kTargetWithQuality:
      return QStringLiteral("目标画质和质量不能同时设置,请只设其中一个。");
    case ChoiceConflict::kTargetOverLossless:
      return QStringLiteral(
          "覆盖原来文件时,PNG、TIFF、BMP、GIF 照片保持无损格式,没有质量可降,不能设目标画质。\n"
          "请从扩展名中去掉它们,或在\"选项...\"中清空目标画质,或者不勾选\"覆盖原来文件\"。");
    case ChoiceConflict::kShardOutOfRange:
      return QStringLiteral("分片 I/N 需要 0 <= I < N。");
    case ChoiceConflict::kLosslessWithPixelChoices:
      return QStringLiteral(
          "JPEG 无损转为 JPEG XL 时不改动任何像素:缩放比例须为 1.0,不能设尺寸、文件大小上限、质量或输出格式。");
    case ChoiceConflict::kRestoreWithOutputChoices:
      return QStringLiteral(
          "JPEG XL 还原为原来的 JPEG 时照片按原样还原,不能同时设置输出方式:缩放比例须为 1.0,"
          "不能勾选\"覆盖原来文件\",不能设尺寸、文件大小上限、质量、输出格式或输出文件夹,"
          "不能保留照相机信息、去掉拍摄地点或新图片不比原来小时不保存,也不能同时 JPEG 无损转为 "
          "JPEG XL。\n"
          "请在\"选项...\"中改回,或者不勾选\"JPEG XL 还原为原来的 JPEG\"。");
  }
  return QStringLiteral("这些选项不能同时使用。");
}

}  // namespace shrinkwell::app
