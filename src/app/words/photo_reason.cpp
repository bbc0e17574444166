// A photo's reason in the window's words.
#include "words/photo_reason.h"

#include <string_view>

#include "size_text.h"

namespace shrinkwell::app {
namespace {

QString Words(const std::string& detail) { return QString::fromStdString(detail); }

// The C library's words for the write failures a choice of the window can help with
// (strerror's, at the end of the engine's reason), and that choice.
QString SaveRemedy(const std::string& detail, const shrinkwell::ShrinkSettings& settings) {
  const auto says = [&detail](std::string_view words) {
    return detail.find(words) != std::string::npos;
  };
  if (says("Permission denied") || says("Read-only file system")) {
    return settings.m_bOverwrite || !settings.m_strOutputFolder.empty()
               ? QStringLiteral("请确认对这个文件夹有写入权限。")
               : QStringLiteral("这个文件夹不能写入：可在“选项”中选一个输出文件夹。");
  }
  if (says("No space left on device") || says("Disk quota exceeded")) {
    return QStringLiteral("磁盘空间不足：腾出空间后再转换。");
  }
  return {};
}

QString WithRemedy(const QString& reason, const QString& remedy) {
  return remedy.isEmpty() ? reason : reason + u'\n' + remedy;
}

QString UncarriedText(const shrinkwell::PhotoOutcome& outcome,
                      const shrinkwell::ShrinkSettings& settings) {
  const QString kept = QStringLiteral("，照片保持原样。");
  switch (outcome.uncarried) {
    case shrinkwell::UncarriedPart::kMotionVideo:
      return WithRemedy(
          QStringLiteral("这是一张动态照片，新图片的格式装不下它的视频") + kept,
          settings.m_bDropMotion
              ? QString()
              : QStringLiteral("可在“选项”中勾选“去掉动态照片的视频”（视频不再保留），"
                               "或选 JPEG 输出格式保留视频。"));
    case shrinkwell::UncarriedPart::kGainMap:
      return WithRemedy(QStringLiteral("这是一张 Ultra HDR 照片，新图片装不下它的 HDR 增益图") + kept,
                        settings.m_bDropHdr
                            ? QString()
                            : QStringLiteral("可在“选项”中勾选“去掉 HDR 增益图”（新图片显示为"
                                             "普通 SDR）。"));
    case shrinkwell::UncarriedPart::kUnknownTrailing:
      return WithRemedy(QStringLiteral("照片的图像数据之后附有本程序无法识别的数据") + kept,
                        settings.m_bDropTrailing
                            ? QString()
                            : QStringLiteral("可在“选项”中勾选“去掉图像之后无法识别的数据”。"));
    case shrinkwell::UncarriedPart::kStereoPair:
      // No option drops the other eye: only the output format decides.
      return QStringLiteral("这是一张立体照片（左右眼各一幅画面），新图片的格式只装得下一幅画面") +
             kept + u'\n' + QStringLiteral("可在“选项”中选 JPEG 输出格式，两幅画面一同缩小保留。");
    case shrinkwell::UncarriedPart::kOther:
      break;
  }
  // Depth maps, a maker's trailer, parts nobody knows: no choice of ours drops them.
  return QStringLiteral("照片在画面之外还带有新图片装不下的部分") + kept +
         (outcome.detail.empty() ? QString() : QStringLiteral("\n（") + Words(outcome.detail) + u'）');
}

QString OverLimitText(const shrinkwell::ShrinkSettings& settings) {
  const QString limit = QString::fromStdString(shrinkwell::FormatByteSize(settings.m_nMaxBytes));
  const QString reason =
      QStringLiteral("质量降到 %1 仍做不到文件大小上限 %2 以内，照片保持原样。")
          .arg(shrinkwell::kMinLimitQuality)
          .arg(limit);
  return WithRemedy(reason, settings.m_bMaxSizeShrink
                                ? QStringLiteral("尺寸已缩小到最小仍放不下：可在“选项”中放宽文件大小上限。")
                                : QStringLiteral("可在“选项”中勾选“达不到上限时允许缩小尺寸”，"
                                                 "或放宽文件大小上限。"));
}

}  // namespace

QString PhotoReasonText(const shrinkwell::PhotoOutcome& outcome,
                        const shrinkwell::ShrinkSettings& settings) {
  switch (outcome.status) {
    case shrinkwell::PhotoStatus::kReadFailed:
      return outcome.detail.empty()
                 ? QStringLiteral("无法读取这张照片。")
                 : QStringLiteral("无法读取这张照片：") + Words(outcome.detail);
    case shrinkwell::PhotoStatus::kSaveFailed:
      return WithRemedy(outcome.detail.empty()
                            ? QStringLiteral("无法保存新图片。")
                            : QStringLiteral("无法保存新图片：") + Words(outcome.detail),
                        SaveRemedy(outcome.detail, settings));
    case shrinkwell::PhotoStatus::kPassed:
      if (outcome.pass_reason == shrinkwell::PassReason::kCannotCarry) {
        return QStringLiteral("跳过：") + UncarriedText(outcome, settings);
      }
      if (outcome.pass_reason == shrinkwell::PassReason::kOverSizeLimit) {
        return QStringLiteral("跳过：") + OverLimitText(settings);
      }
      // A JPEG that JPEG XL cannot hold exactly stays as it is, for the reason given.
      if (outcome.pass_reason == shrinkwell::PassReason::kNotReversible) {
        return QStringLiteral("跳过，照片保持原样：") + Words(outcome.detail);
      }
      if (outcome.pass_reason == shrinkwell::PassReason::kUnderTarget) {
        return QStringLiteral("跳过，照片保持原样：") + Words(outcome.detail) +
               QStringLiteral("\n可在“选项...”中降低目标画质。");
      }
      return {};
    case shrinkwell::PhotoStatus::kDone:
      return {};
  }
  return {};
}

}  // namespace shrinkwell::app
