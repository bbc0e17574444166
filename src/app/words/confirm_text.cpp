#include "words/confirm_text.h"

#include <QStringList>

#include "words/field_text.h"
#include "output_quality.h"
#include "size_text.h"

namespace shrinkwell::app {
namespace {

// The described text, in its pieces: the first clause of the opening only when the originals
// are replaced, the scale's sentence only at scale 1; they would be false otherwise.
const QString kConfirmQuestion = QStringLiteral("确定要进行图片的缩放吗?\n");
const QString kConfirmIrreversible = QStringLiteral(
    "照片缩放后将不可恢复原样,同时该程序处理后的照片质量和分辨率将下降,请确定前考虑清楚。\n");
const QString kConfirmQualityDrops =
    QStringLiteral("该程序处理后的照片质量和分辨率将下降,请确定前考虑清楚。\n");
// Said only when the camera information is not kept: it would be false otherwise.
const QString kConfirmCameraInformation = QStringLiteral("新图片将清除原有照相机信息。\n");
// Said only for the choices made in the options: the sides asked for instead of the scale,
// and the size limit.
const QString kConfirmLongSide = QStringLiteral("新图片的长边不超过 %1 像素，不使用比例。\n");
const QString kConfirmFit = QStringLiteral("新图片放入 %1×%2 像素以内，不使用比例。\n");
const QString kConfirmMaxSize =
    QStringLiteral("每个新图片不超过 %1，质量最低降到 %2；仍超出的照片%3。\n");
// Said only when overwriting: whether the run can be undone afterwards.
const QString kConfirmUndoable =
    QStringLiteral("原来文件将移到回收站,处理完后可在本窗口点\"撤销\"放回原处。\n");
const QString kConfirmNotUndoable = QStringLiteral("原来文件不移到回收站,覆盖后无法撤销。\n");
const QString kConfirmScaleOne = QStringLiteral("比例为1时将清除照片多余信息。\n");
const QString kConfirmBackup =
    QStringLiteral("\n请务必在处理前做好备份工作和认真核对目录.\n\n当前目录:  ");

// "500 KB", "1.5 MB", or bytes: the limit as the options field writes it, in words.
QString SizeInWords(std::int64_t bytes) {
  const QString text = QString::fromStdString(FormatByteSize(bytes));
  if (text.endsWith(u'K') || text.endsWith(u'M')) {
    return text.chopped(1) + u' ' + text.back() + u'B';
  }
  return QStringLiteral("%1 字节").arg(text);
}

// The lines the confirmation gives the options' sizes, or "" when none is chosen.
QString ConfirmSizes(const ShrinkSettings& settings) {
  QString text;
  if (settings.m_nLongSide > 0) text += kConfirmLongSide.arg(settings.m_nLongSide);
  if (settings.m_nFitWidth > 0) {
    text += kConfirmFit.arg(settings.m_nFitWidth).arg(settings.m_nFitHeight);
  }
  if (settings.m_nMaxBytes > 0) {
    text += kConfirmMaxSize.arg(SizeInWords(settings.m_nMaxBytes))
                .arg(kMinLimitQuality)
                .arg(settings.m_bMaxSizeShrink ? QStringLiteral("缩小尺寸直到放得下")
                                               : QStringLiteral("保持原样"));
  }
  return text;
}

struct FormatWords {
  QString name;
  QString extension;
  int quality;
};

FormatWords WordsOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::kWebp:
      return {QStringLiteral("WebP"), QStringLiteral(".small.webp"), kWebpDefaultQuality};
    case OutputFormat::kAvif:
      return {QStringLiteral("AVIF"), QStringLiteral(".small.avif"), kAvifDefaultQuality};
    case OutputFormat::kJxl:
      return {QStringLiteral("JPEG XL"), QStringLiteral(".small.jxl"), kJxlDefaultQuality};
    case OutputFormat::kJpeg:
      break;
  }
  return {QStringLiteral("JPEG"), QStringLiteral(".small.jpg"), kJpegQuality};
}

QString WhereLine(const ShrinkSettings& settings) {
  if (settings.m_bOverwrite) {
    if (settings.m_bTrash) return QStringLiteral("结果：覆盖原照片；原照片先移入回收站，可从回收站找回。");
    return QStringLiteral("【注意】结果：直接覆盖原照片，原照片不进回收站，将永久丢失、无法找回！");
  }
  if (!settings.m_strOutputFolder.empty()) {
    return QStringLiteral("结果：写入 %1，保持子文件夹结构%2；原照片保持不变。")
        .arg(QString::fromStdString(settings.m_strOutputFolder),
             settings.m_bReducedOnly ? QStringLiteral("，只放入缩小的照片")
                                     : QStringLiteral("，未缩小的照片原样放入"));
  }
  return QStringLiteral("结果：在每张照片旁另存为“原文件名%1”，原照片保持不变。")
      .arg(WordsOf(settings.m_eFormat).extension);
}

QString ReductionLine(const ShrinkSettings& settings) {
  QString how;
  if (settings.m_nLongSide > 0) {
    how = QStringLiteral("长边不超过 %1 像素").arg(settings.m_nLongSide);
  } else if (settings.m_nFitWidth > 0) {
    how = QStringLiteral("放入 %1×%2 像素以内").arg(settings.m_nFitWidth).arg(settings.m_nFitHeight);
  } else {
    how = QStringLiteral("比例 %1").arg(QString::fromStdString(FormatScale(settings.m_fScale)));
  }
  if (settings.m_nMaxBytes > 0) {
    how += QStringLiteral("，每个不超过 %1").arg(SizeInWords(settings.m_nMaxBytes));
  }
  if (settings.m_nSideThreshold > 0) {
    how += QStringLiteral("；只处理宽或高大于 %1 像素的照片").arg(settings.m_nSideThreshold);
  }
  return QStringLiteral("缩小：") + how + QStringLiteral("。");
}

// With a target score the quality is chosen photo by photo, and under a size limit the
// limit wins: no default quality is said then, it would be false.
QString FormatLine(const ShrinkSettings& settings) {
  const FormatWords words = WordsOf(settings.m_eFormat);
  const QString format =
      settings.m_bOverwrite ? QStringLiteral("保持原照片的格式") : words.name;
  if (settings.m_nTargetScore > 0) {
    return QStringLiteral("格式：%1，质量按目标画质逐张选定（SSIMULACRA2 至少 %2）%3。")
        .arg(format)
        .arg(settings.m_nTargetScore)
        .arg(settings.m_nMaxBytes > 0 ? QStringLiteral("；超出大小上限时以大小上限为准")
                                      : QString());
  }
  const QString quality =
      settings.m_nQuality > 0
          ? QString::number(settings.m_nQuality)
          : (settings.m_bOverwrite ? QStringLiteral("默认")
                                   : QStringLiteral("%1（默认）").arg(words.quality));
  return QStringLiteral("格式：%1，质量 %2。").arg(format, quality);
}

QString CameraLine(const ShrinkSettings& settings) {
  if (!settings.m_bKeepMetadata) {
    return QStringLiteral("照相机信息（拍摄时间、相机、地点、关键词、图片注释）：不保留。");
  }
  return settings.m_bStripGps ? QStringLiteral("照相机信息：保留，但去除拍摄地点。")
                              : QStringLiteral("照相机信息：保留。");
}

// JPEGs kept whole in JPEG XL: nothing is reduced and nothing of the picture or its camera
// information goes (but the location, when asked).
QString ConfirmLosslessText(const ShrinkSettings& settings) {
  QString where;
  if (settings.m_bOverwrite) {
    where = settings.m_bTrash
                ? QStringLiteral("结果：“文件名.jxl”取代原照片；原照片先移入回收站，可从回收站找回。")
                : QStringLiteral("【注意】结果：“文件名.jxl”取代原照片，原照片不进回收站，"
                                 "只能用 djxl 或“还原 JPEG”从 .jxl 还原。");
  } else if (!settings.m_strOutputFolder.empty()) {
    where = QStringLiteral("结果：写入 %1，保持子文件夹结构；原照片保持不变。")
                .arg(QString::fromStdString(settings.m_strOutputFolder));
  } else {
    where = QStringLiteral("结果：在每张照片旁另存为“原文件名.jxl”，原照片保持不变。");
  }
  const QStringList lines{
      where,
      settings.m_bRecursive ? QStringLiteral("子文件夹：一并处理。")
                            : QStringLiteral("子文件夹：不处理。"),
      settings.m_bStripGps ? QStringLiteral("照相机信息：保留，但先从 JPEG 去除拍摄地点。")
                           : QStringLiteral("照相机信息：原样保留。")};
  return QStringLiteral("确定要把 JPEG 无损转为 JPEG XL 吗?\n"
                        "不缩放，每个 .jxl 先在内存中还原，与原照片逐字节相同才写入。\n") +
         kConfirmBackup + QString::fromStdString(settings.m_strFolder) +
         QStringLiteral("\n\n本次将：\n") + lines.join(u'\n');
}

// This program's JPEG XL files given back as their JPEGs: nothing is reduced, every other
// file is left as it is, and each .jxl goes only once its JPEG is on disk.
QString ConfirmRestoreText(const ShrinkSettings& settings) {
  const QStringList lines{
      QStringLiteral("结果：“文件名.jxl”还原为“文件名.jpg”，“照片.jpg.jxl”还原为“照片.jpg”，"
                     "JPEG 写入磁盘后删除 .jxl；同名的其他文件不会被替换。"),
      settings.m_bRecursive ? QStringLiteral("子文件夹：一并处理。")
                            : QStringLiteral("子文件夹：不处理。"),
      QStringLiteral("照相机信息：随 JPEG 原样还原。")};
  return QStringLiteral(
             "确定要把 JPEG XL 还原为原来的 JPEG 吗?\n"
             "只处理本程序无损转成的 .jxl 文件，还原的 JPEG 与原照片逐字节相同，"
             "时间也还原；其他 JPEG XL 文件保持原样。\n") +
         kConfirmBackup + QString::fromStdString(settings.m_strFolder) +
         QStringLiteral("\n\n本次将：\n") + lines.join(u'\n');
}

}  // namespace

bool ConfirmReplacesForGood(const ShrinkSettings& settings) {
  return settings.m_bOverwrite && !settings.m_bTrash;
}

QString ConfirmStartText(const ShrinkSettings& settings) {
  if (settings.m_bRestoreJpeg) return ConfirmRestoreText(settings);
  if (settings.m_bLosslessJxl) return ConfirmLosslessText(settings);
  const bool scale_one = !settings.AsksSides() && settings.m_fScale == 1.0f;
  QString text = kConfirmQuestion +
                 (settings.m_bOverwrite ? kConfirmIrreversible : kConfirmQualityDrops) +
                 (settings.m_bKeepMetadata ? QString() : kConfirmCameraInformation) +
                 ConfirmSizes(settings) +
                 (settings.m_bOverwrite
                      ? (settings.m_bTrash ? kConfirmUndoable : kConfirmNotUndoable)
                      : QString()) +
                 (scale_one ? kConfirmScaleOne : QString()) +
                 kConfirmBackup + QString::fromStdString(settings.m_strFolder);
  const QStringList lines{WhereLine(settings), ReductionLine(settings),
                          settings.m_bRecursive ? QStringLiteral("子文件夹：一并处理。")
                                                : QStringLiteral("子文件夹：不处理。"),
                          FormatLine(settings), CameraLine(settings)};
  return text + QStringLiteral("\n\n本次将：\n") + lines.join(u'\n');
}

}  // namespace shrinkwell::app
