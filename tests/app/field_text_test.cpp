// Showing and scanning the scale and threshold fields; reading and showing the options' size
// fields.
#include "words/field_text.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace shrinkwell::app;
using namespace shrinkwell;

class FieldTextTest : public QObject {
  Q_OBJECT

 private slots:
  void formatsScale_data() {
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << 1.0f << "1";
    QTest::newRow("half") << 0.5f << "0.5";
    QTest::newRow("stored 0.3") << 0.3f << "0.3";
    QTest::newRow("six digits") << 0.123456789f << "0.123457";
    QTest::newRow("small exponent") << 0.00001f << "1e-005";
    QTest::newRow("large exponent") << 1234567.0f << "1.23457e+006";
    QTest::newRow("three-digit exponent") << 1e-38f << "1e-038";
    QTest::newRow("just fixed") << 0.0001f << "0.0001";
    QTest::newRow("negative") << -0.25f << "-0.25";
  }
  void formatsScale() {
    QFETCH(float, scale);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(FormatScale(scale)), shown);
  }

  void scansScale_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<float>("value");
    QTest::newRow("plain") << "0.5" << true << 0.5f;
    QTest::newRow("trailing letters ignored") << "0.5abc" << true << 0.5f;
    QTest::newRow("leading blank") << " 0.5" << true << 0.5f;
    QTest::newRow("leading tab and newline") << "\t\n0.25" << true << 0.25f;
    QTest::newRow("sign and exponent") << "-2.5e-1" << true << -0.25f;
    QTest::newRow("point first") << ".75" << true << 0.75f;
    QTest::newRow("point last") << "3." << true << 3.0f;
    QTest::newRow("incomplete exponent") << "2e" << true << 2.0f;
    QTest::newRow("comma ends the number") << "0,5" << true << 0.0f;
    QTest::newRow("rounded to float") << "0.7" << true << 0.7f;
    QTest::newRow("letters") << "abc" << false << 0.0f;
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("blank only") << "   " << false << 0.0f;
    QTest::newRow("sign only") << "-" << false << 0.0f;
    QTest::newRow("point only") << "." << false << 0.0f;
    QTest::newRow("full-width digit") << "０.5" << false << 0.0f;
    QTest::newRow("number past the scanned part") << QString(399, u' ') + "1" << false << 0.0f;
    QTest::newRow("number inside the scanned part") << QString(398, u' ') + "7" << true << 7.0f;
  }
  void scansScale() {
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(float, value);
    const std::optional<float> scanned =
        ScanScale({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
    QCOMPARE(scanned.has_value(), parses);
    if (parses) QCOMPARE(*scanned, value);
  }

  void scansOverflowingScaleAsInfinite() {
    const std::optional<float> huge = ScanScale(u"1e999");
    QVERIFY(huge && std::isinf(*huge) && *huge > 0);
    const std::optional<float> beyondFloat = ScanScale(u"1e300");
    QVERIFY(beyondFloat && std::isinf(*beyondFloat));
    QCOMPARE(ScanScale(u"1e-999").value_or(-1.0f), 0.0f);
  }

  void scansThreshold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "2000" << true << 2000;
    QTest::newRow("exponent is not read") << "1e3" << true << 1;
    QTest::newRow("unit ignored") << "2000px" << true << 2000;
    QTest::newRow("leading blank and sign") << "  -5" << true << -5;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("decimal point ends it") << "12.9" << true << 12;
    QTest::newRow("wraps past 32 bits") << "4294967297" << true << 1;
    QTest::newRow("lone x") << "x" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "+" << false << 0;
    QTest::newRow("digits past the scanned part") << QString(63, u' ') + "5" << false << 0;
    QTest::newRow("digits inside the scanned part") << QString(62, u' ') + "5" << true << 5;
  }
  void scansThreshold() {
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(int, value);
    const std::optional<std::int32_t> scanned =
        ScanThreshold({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
    QCOMPARE(scanned.has_value(), parses);
    if (parses) QCOMPARE(*scanned, value);
  }

  // The options' size limit field reads what the command line's --max-size takes.
  void parsesByteSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");  // -1: no size
    QTest::newRow("bytes") << "512000" << qint64(512000);
    QTest::newRow("K") << "500K" << qint64(512000);
    QTest::newRow("KiB, blanks") << " 500 KiB " << qint64(512000);
    QTest::newRow("mb") << "2mb" << qint64(2 << 20);
    QTest::newRow("fraction") << "1.5M" << qint64(3 << 19);
    QTest::newRow("below a byte dropped") << "1.3K" << qint64(1331);
    QTest::newRow("largest") << "9223372036854775807" << qint64(INT64_MAX);
    QTest::newRow("too large") << "8796093022208M" << qint64(-1);
    QTest::newRow("fraction of a byte") << "1.5" << qint64(-1);
    QTest::newRow("unit alone") << "M" << qint64(-1);
    QTest::newRow("G") << "2G" << qint64(-1);
    QTest::newRow("sign") << "-5K" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
  }
  void parsesByteSize() {
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QCOMPARE(ParseByteSize(text.toStdString()).value_or(-1), bytes);
  }

  // Shown in the shortest form, and read back as it was held.
  void formatsByteSize_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below a K") << qint64(1023) << "1023";
    QTest::newRow("K") << qint64(1024) << "1K";
    QTest::newRow("500K") << qint64(512000) << "500K";
    QTest::newRow("not a whole K") << qint64(1000 * 1024 + 1) << "1000.001K";
    QTest::newRow("M") << qint64(2 << 20) << "2M";
    QTest::newRow("fraction of an M") << qint64(3 << 19) << "1.5M";
    QTest::newRow("dropped part") << qint64(1331) << "1.3K";
    QTest::newRow("no short form") << qint64(1066) << "1066";
    QTest::newRow("just over an M") << qint64(1048577) << "1024.001K";
  }
  void formatsByteSize() {
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(FormatByteSize(bytes)), shown);
  }
  void byteSizesReadBackAsHeld() {
    for (qint64 bytes = 1; bytes < 300000; bytes += 7) {
      QCOMPARE(ParseByteSize(FormatByteSize(bytes)).value_or(-1), bytes);
    }
    for (const qint64 bytes : {qint64(INT64_MAX), qint64(INT64_MAX) - 1024, qint64(1) << 62}) {
      QCOMPARE(ParseByteSize(FormatByteSize(bytes)).value_or(-1), bytes);
    }
  }

  // The options' box field reads what the command line's --fit takes.
  void parsesSidesBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");  // "" for no box
    QTest::newRow("x") << "1920x1080"
                       << "1920,1080";
    QTest::newRow("X, blanks") << " 800 X 600 "
                               << "800,600";
    QTest::newRow("times sign") << "1920×1080"
                                << "1920,1080";
    QTest::newRow("a side of 0") << "0x600"
                                 << "";
    QTest::newRow("one side") << "1920"
                              << "";
    QTest::newRow("three sides") << "8x6x2"
                                 << "";
    QTest::newRow("two signs") << "8x×6"
                               << "";
    QTest::newRow("beyond 32 bits") << "1x2147483648"
                                    << "";
  }
  void parsesSidesBox() {
    QFETCH(QString, text);
    QFETCH(QString, box);
    const auto sides = ParseSidesBox(text.toStdString());
    QCOMPARE(sides ? QStringLiteral("%1,%2").arg(sides->first).arg(sides->second) : QString(), box);
  }
};

QTEST_APPLESS_MAIN(FieldTextTest)
#include "field_text_test.moc"
