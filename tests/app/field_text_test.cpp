// Showing and scanning the scale and threshold fields.
#include "field_text.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace shrinkwell::app;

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
};

QTEST_APPLESS_MAIN(FieldTextTest)
#include "field_text_test.moc"
