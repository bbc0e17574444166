// The box that asks before a run says what this run will do: a table of settings and the
// text each gives, the described sentences only where they hold.
#include <QTest>

#include "words/confirm_text.h"

using shrinkwell::OutputFormat;
using shrinkwell::ShrinkSettings;
using shrinkwell::app::ConfirmReplacesForGood;
using shrinkwell::app::ConfirmStartText;

Q_DECLARE_METATYPE(ShrinkSettings)

namespace {

const QString kQuestion = QStringLiteral("确定要进行图片的缩放吗?\n");
const QString kIrreversible = QStringLiteral(
    "照片缩放后将不可恢复原样,同时该程序处理后的照片质量和分辨率将下降,请确定前考虑清楚。\n");
const QString kQualityDrops =
    QStringLiteral("该程序处理后的照片质量和分辨率将下降,请确定前考虑清楚。\n");
const QString kCamera = QStringLiteral("新图片将清除原有照相机信息。\n");
const QString kScaleOne = QStringLiteral("比例为1时将清除照片多余信息。\n");
const QString kBackup =
    QStringLiteral("\n请务必在处理前做好备份工作和认真核对目录.\n\n当前目录:  /photos\n\n本次将：\n");
const QString kNoCamera = QStringLiteral("照相机信息（拍摄时间、相机、地点、关键词、图片注释）：不保留。");

ShrinkSettings Base() {
  ShrinkSettings settings;
  settings.m_strFolder = "/photos";
  return settings;
}

}  // namespace

class ConfirmTextTest : public QObject {
  Q_OBJECT

 private slots:
  void saysWhatTheRunWillDo_data() {
    QTest::addColumn<ShrinkSettings>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forGood");

    QTest::newRow("beside, the defaults")
        << Base()
        << kQuestion + kQualityDrops + kCamera + kScaleOne + kBackup +
               "结果：在每张照片旁另存为“原文件名.small.jpg”，原照片保持不变。\n"
               "缩小：比例 1；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：不处理。\n"
               "格式：JPEG，质量 75（默认）。\n" +
               kNoCamera
        << false;

    ShrinkSettings webp = Base();
    webp.m_fScale = 0.5f;
    webp.m_bRecursive = 1;
    webp.m_eFormat = OutputFormat::kWebp;
    webp.m_bKeepMetadata = true;
    QTest::newRow("beside as WebP, subfolders, camera information kept")
        << webp
        << kQuestion + kQualityDrops + kBackup +
               "结果：在每张照片旁另存为“原文件名.small.webp”，原照片保持不变。\n"
               "缩小：比例 0.5；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：一并处理。\n"
               "格式：WebP，质量 84（默认）。\n"
               "照相机信息：保留。"
        << false;

    ShrinkSettings trash = Base();
    trash.m_fScale = 0.5f;
    trash.m_bOverwrite = 1;
    trash.m_bTrash = true;
    trash.m_nQuality = 60;
    QTest::newRow("over the originals, to the Trash")
        << trash
        << kQuestion + kIrreversible + kCamera +
               "原来文件将移到回收站,处理完后可在本窗口点\"撤销\"放回原处。\n" + kBackup +
               "结果：覆盖原照片；原照片先移入回收站，可从回收站找回。\n"
               "缩小：比例 0.5；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：不处理。\n"
               "格式：保持原照片的格式，质量 60。\n" +
               kNoCamera
        << false;

    ShrinkSettings replace = trash;
    replace.m_bTrash = false;
    replace.m_nQuality = 0;
    replace.m_bRecursive = 1;
    QTest::newRow("over the originals, for good")
        << replace
        << kQuestion + kIrreversible + kCamera + "原来文件不移到回收站,覆盖后无法撤销。\n" +
               kBackup + "【注意】结果：直接覆盖原照片，原照片不进回收站，将永久丢失、无法找回！\n"
               "缩小：比例 0.5；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：一并处理。\n"
               "格式：保持原照片的格式，质量 默认。\n" +
               kNoCamera
        << true;

    ShrinkSettings folder = Base();
    folder.m_strOutputFolder = "/web";
    folder.m_nLongSide = 1600;
    folder.m_nSideThreshold = 0;
    folder.m_nMaxBytes = 500 * 1024;
    folder.m_bKeepMetadata = true;
    folder.m_bStripGps = true;
    QTest::newRow("into a folder, long side and size limit, no location")
        << folder
        << kQuestion + kQualityDrops + "新图片的长边不超过 1600 像素，不使用比例。\n"
               "每个新图片不超过 500 KB，质量最低降到 40；仍超出的照片保持原样。\n" + kBackup +
               "结果：写入 /web，保持子文件夹结构，未缩小的照片原样放入；原照片保持不变。\n"
               "缩小：长边不超过 1600 像素，每个不超过 500 KB。\n"
               "子文件夹：不处理。\n"
               "格式：JPEG，质量 75（默认）。\n"
               "照相机信息：保留，但去除拍摄地点。"
        << false;

    ShrinkSettings reduced = folder;
    reduced.m_bReducedOnly = true;
    reduced.m_nLongSide = 0;
    reduced.m_nFitWidth = 1920;
    reduced.m_nFitHeight = 1080;
    reduced.m_nMaxBytes = 0;
    reduced.m_nSideThreshold = 3000;
    reduced.m_bKeepMetadata = false;
    reduced.m_bStripGps = false;
    QTest::newRow("into a folder, reduced only, a box")
        << reduced
        << kQuestion + kQualityDrops + kCamera + "新图片放入 1920×1080 像素以内，不使用比例。\n" +
               kBackup +
               "结果：写入 /web，保持子文件夹结构，只放入缩小的照片；原照片保持不变。\n"
               "缩小：放入 1920×1080 像素以内；只处理宽或高大于 3000 像素的照片。\n"
               "子文件夹：不处理。\n"
               "格式：JPEG，质量 75（默认）。\n" +
               kNoCamera
        << false;

    // A target chooses the quality photo by photo: no default quality is said.
    ShrinkSettings target = Base();
    target.m_fScale = 0.5f;
    target.m_nTargetScore = 80;
    QTest::newRow("beside, a target score")
        << target
        << kQuestion + kQualityDrops + kCamera + kBackup +
               "结果：在每张照片旁另存为“原文件名.small.jpg”，原照片保持不变。\n"
               "缩小：比例 0.5；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：不处理。\n"
               "格式：JPEG，质量按目标画质逐张选定（SSIMULACRA2 至少 80）。\n" +
               kNoCamera
        << false;

    ShrinkSettings limited = target;
    limited.m_eFormat = OutputFormat::kWebp;
    limited.m_nTargetScore = 90;
    limited.m_nMaxBytes = 300 * 1024;
    QTest::newRow("beside as WebP, a target score under a size limit")
        << limited
        << kQuestion + kQualityDrops + kCamera +
               "每个新图片不超过 300 KB，质量最低降到 40；仍超出的照片保持原样。\n" + kBackup +
               "结果：在每张照片旁另存为“原文件名.small.webp”，原照片保持不变。\n"
               "缩小：比例 0.5，每个不超过 300 KB；只处理宽或高大于 2000 像素的照片。\n"
               "子文件夹：不处理。\n"
               "格式：WebP，质量按目标画质逐张选定（SSIMULACRA2 至少 90）；"
               "超出大小上限时以大小上限为准。\n" +
               kNoCamera
        << false;

    ShrinkSettings restore = Base();
    restore.m_bRestoreJpeg = true;
    restore.m_bRecursive = 1;
    QTest::newRow("JPEG XL given back, subfolders")
        << restore
        << "确定要把 JPEG XL 还原为原来的 JPEG 吗?\n"
           "只处理本程序无损转成的 .jxl 文件，还原的 JPEG 与原照片逐字节相同，时间也还原；"
           "其他 JPEG XL 文件保持原样。\n" +
               kBackup +
               "结果：“文件名.jxl”还原为“文件名.jpg”，“照片.jpg.jxl”还原为“照片.jpg”，"
               "JPEG 写入磁盘后删除 .jxl；同名的其他文件不会被替换。\n"
               "子文件夹：一并处理。\n"
               "照相机信息：随 JPEG 原样还原。"
        << false;
  }
  void saysWhatTheRunWillDo() {
    QFETCH(ShrinkSettings, settings);
    QFETCH(QString, text);
    QFETCH(bool, forGood);
    QCOMPARE(ConfirmStartText(settings), text);
    QCOMPARE(ConfirmReplacesForGood(settings), forGood);
  }
};

QTEST_MAIN(ConfirmTextTest)
#include "confirm_text_test.moc"
