#include "shrink_settings.h"

#include <string_view>

#include "text_format.h"

namespace shrinkwell {
namespace {

// Whether the list names an extension whose overwritten photos are written losslessly.
bool NamesLosslessFormat(std::string_view list) {
  std::string lower;
  for (const char c : list) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  lower = "|" + lower + "|";
  for (const char* extension : {"|.png|", "|.tif|", "|.tiff|", "|.bmp|", "|.gif|"}) {
    if (lower.find(extension) != std::string::npos) return true;
  }
  return false;
}

std::string ByteSize(std::int64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes) + " 字节";
}

// Any choice of how a reduced output is made, away from its default.
bool ShapesPixels(const ShrinkSettings& settings) {
  return settings.m_fScale != 1.0f || settings.AsksSides() || settings.m_nMaxBytes > 0 ||
         settings.m_bMaxSizeShrink || settings.m_nQuality != 0 ||
         settings.m_eFormat != OutputFormat::kJpeg || settings.m_eEffort != EncodeEffort::kDefault;
}

}  // namespace

std::string WalkedExtensions(const ShrinkSettings& settings) {
  return settings.m_bRestoreJpeg ? ".jxl" : settings.m_strExtensions;
}

std::optional<ChoiceConflict> CheckOutputChoices(const ShrinkSettings& settings) {
  if (settings.m_bRestoreJpeg &&
      (ShapesPixels(settings) || settings.m_bLosslessJxl || settings.m_bOverwrite ||
       !settings.m_strOutputFolder.empty() || settings.m_bTrash || settings.m_bKeepMetadata ||
       settings.m_bStripGps || settings.m_bSkipLarger)) {
    return ChoiceConflict::kRestoreWithOutputChoices;
  }
  if (settings.m_bLosslessJxl && ShapesPixels(settings)) {
    return ChoiceConflict::kLosslessWithPixelChoices;
  }
  if (settings.m_nQuality < 0 || settings.m_nQuality > 100) {
    return ChoiceConflict::kQualityOutOfRange;
  }
  if (settings.m_bOverwrite && settings.m_eFormat != OutputFormat::kJpeg) {
    return ChoiceConflict::kFormatWithOverwrite;
  }
  if (settings.m_bOverwrite && !settings.m_strOutputFolder.empty()) {
    return ChoiceConflict::kOutputFolderWithOverwrite;
  }
  if (settings.m_bTrash && !settings.m_bOverwrite) return ChoiceConflict::kTrashWithoutOverwrite;
  if (settings.m_bStripGps && !settings.m_bKeepMetadata && !settings.m_bLosslessJxl) {
    return ChoiceConflict::kStripGpsWithoutMetadata;
  }
  if (settings.m_nLongSide < 0 || settings.m_nFitWidth < 0 || settings.m_nFitHeight < 0 ||
      settings.m_nMaxBytes < 0) {
    return ChoiceConflict::kNegativeSize;
  }
  if (settings.m_nLongSide > 0 && (settings.m_nFitWidth > 0 || settings.m_nFitHeight > 0)) {
    return ChoiceConflict::kLongSideAndFit;
  }
  if ((settings.m_nFitWidth > 0) != (settings.m_nFitHeight > 0)) {
    return ChoiceConflict::kFitWithoutBothSides;
  }
  if (settings.m_bMaxSizeShrink && settings.m_nMaxBytes == 0) {
    return ChoiceConflict::kShrinkWithoutSizeLimit;
  }
  if (settings.m_nMaxBytes > 0 && settings.m_bOverwrite &&
      NamesLosslessFormat(settings.m_strExtensions.empty() ? ".jpg" : settings.m_strExtensions)) {
    return ChoiceConflict::kSizeLimitOverLossless;
  }
  if (settings.m_nTargetScore != 0 &&
      (settings.m_nTargetScore < kMinTargetScore || settings.m_nTargetScore > 100)) {
    return ChoiceConflict::kTargetOutOfRange;
  }
  if (settings.m_nTargetScore != 0 && settings.m_nQuality != 0) {
    return ChoiceConflict::kTargetWithQuality;
  }
  if (settings.m_nTargetScore != 0 && settings.m_bOverwrite &&
      NamesLosslessFormat(settings.m_strExtensions.empty() ? ".jpg" : settings.m_strExtensions)) {
    return ChoiceConflict::kTargetOverLossless;
  }
  if (settings.m_nShardCount < 1 || settings.m_nShardIndex < 0 ||
      settings.m_nShardIndex >= settings.m_nShardCount) {
    return ChoiceConflict::kShardOutOfRange;
  }
  return std::nullopt;
}

void DropIdleChoices(ShrinkSettings& settings) {
  settings.m_bTrash = settings.m_bTrash && settings.m_bOverwrite != 0;
  settings.m_bStripGps =
      settings.m_bStripGps && (settings.m_bKeepMetadata || settings.m_bLosslessJxl);
  settings.m_bMaxSizeShrink = settings.m_bMaxSizeShrink && settings.m_nMaxBytes > 0;
}

bool CheckShrinkSettings(const ShrinkSettings& settings, RunReport& log) {
  if (settings.m_strFolder.empty()) {
    log.AddRow(LogRow::Check("没有选择文件夹将不进行处理."));
    return false;
  }
  log.AddRow(LogRow::Check(
      EscapeControls(settings.m_strFolder)));  // a name's control bytes would split it
  log.AddRow(LogRow::Check(WalkedExtensions(settings)));
  // Neither way between JPEG and JPEG XL touches a pixel: no scale, sizes or threshold.
  if (settings.m_bRestoreJpeg) {
    log.AddRow(LogRow::Check("本程序无损转成的 JPEG XL 文件还原为原来的 JPEG, 逐字节相同."));
    return true;
  }
  if (settings.m_bLosslessJxl) {
    log.AddRow(LogRow::Check(
        "JPEG 无损转为 JPEG XL, 覆盖: " + std::to_string(settings.m_bOverwrite != 0 ? 1 : 0) +
        ", 递归处理子目录: " + std::to_string(settings.m_bRecursive != 0 ? 1 : 0)));
    log.AddRow(LogRow::Check("每个 JPEG XL 文件先还原比对, 与原图逐字节相同才写入."));
    return true;
  }

  // The scale is held as a float and widened for every use; the float nearest 0.05 lies
  // just above the double 0.05, so an entered 0.05 passes.
  const double scale = static_cast<double>(settings.m_fScale);
  log.AddRow(
      LogRow::Check("缩放比例: " + FormatFixed(scale, 2) +
                    ", 最小宽_高: " + std::to_string(settings.m_nSideThreshold) +
                    ", 覆盖: " + std::to_string(settings.m_bOverwrite != 0 ? 1 : 0) +
                    ", 递归处理子目录: " + std::to_string(settings.m_bRecursive != 0 ? 1 : 0)));
  if (settings.m_nLongSide > 0)
    log.AddRow(LogRow::Check("长边不超过: " + std::to_string(settings.m_nLongSide)));
  if (settings.m_nFitWidth > 0) {
    log.AddRow(LogRow::Check("放入: " + std::to_string(settings.m_nFitWidth) + "x" +
                             std::to_string(settings.m_nFitHeight)));
  }
  if (settings.m_nMaxBytes > 0) {
    log.AddRow(LogRow::Check("文件大小上限: " + ByteSize(settings.m_nMaxBytes) +
                             (settings.m_bMaxSizeShrink ? ", 达不到时缩小尺寸" : "")));
  }
  if (settings.m_nTargetScore > 0) {
    log.AddRow(LogRow::Check("目标画质 (SSIMULACRA2): " + std::to_string(settings.m_nTargetScore) +
                             (settings.m_nMaxBytes > 0 ? ", 超出文件大小上限时以上限为准" : "")));
  }
  if (scale < kMinScale || scale > kMaxScale) {
    log.AddRow(LogRow::Check("比例为: " + FormatFixed(scale, 6) +
                             ", 比例不能小于0.05, 同时也不能大于1.0."));
    return false;
  }
  if (settings.AsksSides() && settings.m_nSideThreshold == 0) {
    log.AddRow(LogRow::Check("大于所求尺寸的图片将进行处理."));
    return true;
  }
  if (settings.m_nSideThreshold < kMinSideThreshold) {
    log.AddRow(LogRow::Check("宽度或高度小于1000, 为" + std::to_string(settings.m_nSideThreshold) +
                             ", 不进行转换."));
    return false;
  }
  log.AddRow(LogRow::Check("宽度或高度大于" + std::to_string(settings.m_nSideThreshold) +
                           ", 将进行处理."));
  return true;
}

}  // namespace shrinkwell
