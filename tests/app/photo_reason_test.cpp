// The reasons the window gives a failed photo and a photo passed by with its work left
// undone: the engine's words inside ours, and the choice that helps only where one does.
#include <QtTest>

#include "words/photo_reason.h"

using namespace shrinkwell::app;
using shrinkwell::PassReason;
using shrinkwell::PhotoStatus;
using shrinkwell::UncarriedPart;

// Checks the text PhotoReasonText builds from a photo's outcome and the settings of its run. Qt
// Test calls wordsTheReason_data first to fill a table, then wordsTheReason once for each row.
// Every row carries a status, a pass reason, an uncarried part, the engine's detail and the chosen
// settings, beside the exact text expected. Comparison is by whole string, so a change to
// punctuation, a line break or a quoted option name fails the row.
class PhotoReasonTest : public QObject {
  Q_OBJECT

 private slots:
  void wordsTheReason_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pass");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("settings");  // overwrite, out, shrink, dropMotion, dropHdr
    QTest::addColumn<QString>("expected");
    // The enums travel as int because Qt's metatype system already knows that type; wordsTheReason
    // casts them back.
    const int read = int(PhotoStatus::kReadFailed);
    const int save = int(PhotoStatus::kSaveFailed);
    const int passed = int(PhotoStatus::kPassed);
    const int none = int(PassReason::kNone);
    const int carry = int(PassReason::kCannotCarry);
    const int limit = int(PassReason::kOverSizeLimit);
    const int noPart = int(UncarriedPart::kOther);
    QTest::newRow("damaged JPEG: the library's words")
        << read << none << noPart << "Premature end of JPEG file" << ""
        << "无法读取这张照片：Premature end of JPEG file";
    // With no detail the sentence closes with a full stop, where the row above has a colon and the
    // library's words.
    QTest::newRow("unreadable without words") << read << none << noPart << "" << ""
                                              << "无法读取这张照片。";
    QTest::newRow("folder not writable, beside the photo")
        << save << none << noPart << "create temporary file: Permission denied" << ""
        << "无法保存新图片：create temporary file: Permission denied\n"
           "这个文件夹不能写入：可在“选项”中选一个输出文件夹。";
    // Same status and detail as the row before; only the overwrite setting differs, and it swaps
    // the advice to pick an output folder for advice to check write permission.
    QTest::newRow("folder not writable, overwriting")
        << save << none << noPart << "create temporary file: Permission denied" << "overwrite"
        << "无法保存新图片：create temporary file: Permission denied\n请确认对这个文件夹有写入权限。";
    QTest::newRow("disk full")
        << save << none << noPart << "write: No space left on device" << ""
        << "无法保存新图片：write: No space left on device\n磁盘空间不足：腾出空间后再转换。";
    QTest::newRow("save failure no choice helps")
        << save << none << noPart << "a file this program did not write is in the way" << ""
        << "无法保存新图片：a file this program did not write is in the way";
    // The detail is filled in, yet the expected text holds none of it: for this part the wording
    // follows the enum value.
    QTest::newRow("motion video, not dropped")
        << passed << carry << int(UncarriedPart::kMotionVideo)
        << "it is a Motion Photo, and a WebP output cannot carry its video (--drop-motion drops it)"
        << ""
        << "跳过：这是一张动态照片，新图片的格式装不下它的视频，照片保持原样。\n"
           "可在“选项”中勾选“去掉动态照片的视频”（视频不再保留），或选 JPEG 输出格式保留视频。";
    QTest::newRow("gain map, not dropped")
        << passed << carry << int(UncarriedPart::kGainMap) << "gain map" << ""
        << "跳过：这是一张 Ultra HDR 照片，新图片装不下它的 HDR 增益图，照片保持原样。\n"
           "可在“选项”中勾选“去掉 HDR 增益图”（新图片显示为普通 SDR）。";
    // Once dropHdr is on, the second line goes, since it would suggest a choice already made.
    QTest::newRow("gain map, dropping it already chosen")
        << passed << carry << int(UncarriedPart::kGainMap) << "gain map" << "dropHdr"
        << "跳过：这是一张 Ultra HDR 照片，新图片装不下它的 HDR 增益图，照片保持原样。";
    QTest::newRow("unknown data after the picture, not dropped")
        << passed << carry << int(UncarriedPart::kUnknownTrailing) << "unknown" << ""
        << "跳过：照片的图像数据之后附有本程序无法识别的数据，照片保持原样。\n"
           "可在“选项”中勾选“去掉图像之后无法识别的数据”。";
    QTest::newRow("stereo pair, output of one picture")
        << passed << carry << int(UncarriedPart::kStereoPair)
        << "it is a stereo photo (a picture for each eye), and a WebP output cannot hold its "
           "second picture"
        << ""
        << "跳过：这是一张立体照片（左右眼各一幅画面），新图片的格式只装得下一幅画面，照片保持原样。\n"
           "可在“选项”中选 JPEG 输出格式，两幅画面一同缩小保留。";
    // kOther names no particular part, so here the engine's detail is shown, in brackets on its
    // own line.
    QTest::newRow("a part no choice drops: no remedy")
        << passed << carry << int(UncarriedPart::kOther) << "it holds 2 depth maps" << ""
        << "跳过：照片在画面之外还带有新图片装不下的部分，照片保持原样。\n（it holds 2 depth maps）";
    QTest::newRow("over the limit, sides may not step down")
        << passed << limit << noPart << "smallest 612 KB" << ""
        << "跳过：质量降到 40 仍做不到文件大小上限 500K 以内，照片保持原样。\n"
           "可在“选项”中勾选“达不到上限时允许缩小尺寸”，或放宽文件大小上限。";
    QTest::newRow("over the limit, stepping down already chosen")
        << passed << limit << noPart << "smallest" << "shrink"
        << "跳过：质量降到 40 仍做不到文件大小上限 500K 以内，照片保持原样。\n"
           "尺寸已缩小到最小仍放不下：可在“选项”中放宽文件大小上限。";
    // An empty expected string means that no reason is given at all, which also holds for a
    // finished photo below.
    QTest::newRow("under the threshold: the run's own rule")
        << passed << int(PassReason::kUnderThreshold) << noPart << "" << "" << "";
    QTest::newRow("written") << int(PhotoStatus::kDone) << none << noPart << "" << "" << "";
  }
  void wordsTheReason() {
    QFETCH(int, status);
    QFETCH(int, pass);
    QFETCH(int, part);
    QFETCH(QString, detail);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    shrinkwell::PhotoOutcome outcome;
    outcome.status = PhotoStatus(status);
    outcome.pass_reason = PassReason(pass);
    outcome.uncarried = UncarriedPart(part);
    outcome.detail = detail.toStdString();
    shrinkwell::ShrinkSettings run;
    // Each setting is found by a case-sensitive substring search, so no setting's word may contain
    // another's.
    run.m_bOverwrite = settings.contains("overwrite") ? 1 : 0;
    run.m_bMaxSizeShrink = settings.contains("shrink");
    run.m_bDropMotion = settings.contains("dropMotion");
    run.m_bDropHdr = settings.contains("dropHdr");
    // 500 * 1024 is 512000 bytes, which the over-limit rows expect to read as 500K.
    run.m_nMaxBytes = 500 * 1024;
    QCOMPARE(PhotoReasonText(outcome, run), expected);
  }
};

// Supplies main(); the .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(PhotoReasonTest)
#include "photo_reason_test.moc"
