// The money type: exact parsing, rounding and arithmetic.
#include "Money.h"

#include <QtTest>

// Data-driven Qt Test cases for Money. Each *_data slot fills rows that the slot of the same name
// without the suffix reads back with QFETCH, so column names and types must match between the two.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Raw is the stored integer count of ten-thousandths: "12" gives 120000 and "0.0001" gives
        // 1.
        QTest::addColumn<qint64>("raw");
        QTest::newRow("integer") << "12" << true << qint64(120000);
        QTest::newRow("half") << "12.5" << true << qint64(125000);
        QTest::newRow("four places") << "0.0001" << true << qint64(1);
        QTest::newRow("negative") << "-3.25" << true << qint64(-32500);
        // Digits past the fourth decimal are rounded half away from zero: 0.00005 becomes raw 1,
        // 0.00004 becomes 0, and -0.00005 becomes -1.
        QTest::newRow("rounds up") << "0.00005" << true << qint64(1);
        QTest::newRow("rounds down") << "0.00004" << true << qint64(0);
        QTest::newRow("negative rounds away") << "-0.00005" << true << qint64(-1);
        // A leading currency sign and grouping commas must be accepted, so this text reads as
        // 1234.5, which is raw 12345000.
        QTest::newRow("currency sign and commas") << "￥1,234.50" << true << qint64(12345000);
        QTest::newRow("leading point") << ".5" << true << qint64(5000);
        QTest::newRow("exponent") << "1e-04" << true << qint64(1);
        QTest::newRow("exponent positive") << "-1.5E+03" << true << qint64(-15000000);
        // For rows that must fail, only the empty optional is checked, and their raw column is
        // never compared.
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        // raw() is dereferenced only when a value is expected, because an empty optional has
        // nothing to read.
        if (ok)
            QCOMPARE(m->raw(), raw);
    }

    void text_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("zero") << qint64(0) << "0" << "0.00";
        QTest::newRow("half") << qint64(125000) << "12.5" << "12.50";
        // toFixed(2) rounds the dropped digits half away from zero: 0.0125 gives 0.01, 0.005 gives
        // 0.01 and -0.005 gives -0.01.
        QTest::newRow("rounding half up") << qint64(125) << "0.0125" << "0.01";
        QTest::newRow("rounding .005") << qint64(50) << "0.005" << "0.01";
        QTest::newRow("negative") << qint64(-50) << "-0.005" << "-0.01";
    }
    void text()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, plain);
        QFETCH(QString, fixed2);
        const Money m = Money::fromRaw(raw);
        QCOMPARE(m.toString(), plain);
        QCOMPARE(m.toFixed(2), fixed2);
        // The plain text must parse back to the same amount, so toString may drop trailing zeros
        // but never precision.
        QCOMPARE(Money::fromString(m.toString()), m);
    }

    void arithmeticIsExact()
    {
        // As fixed-point counts, 0.1 plus 0.2 is raw 1000 plus 2000, exactly 3000, which plain
        // doubles do not give.
        QCOMPARE(Money::fromString(u"0.1") + Money::fromString(u"0.2"), Money::fromString(u"0.3"));
        QCOMPARE(Money::fromString(u"19.99").times(3.0), Money::fromString(u"59.97"));
        QCOMPARE(Money::fromString(u"10").times(0.1), Money::fromString(u"1"));
        QCOMPARE(Money::fromString(u"100").times(Money::fromString(u"0.85")), Money::fromString(u"85"));
        QCOMPARE(Money::fromString(u"10").dividedBy(3), Money::fromString(u"3.3333"));
        // Division by zero is expected to yield a default-constructed Money rather than throw.
        QCOMPARE(Money::fromString(u"10").dividedBy(0), Money());
        QCOMPARE(Money::fromString(u"2.345").toCurrencyText(), QStringLiteral("￥2.35"));
        // A double, or a decimal string carrying binary noise, is expected to land on the nearest
        // ten-thousandth, 0.29.
        QCOMPARE(Money::fromVariant(QVariant(0.29)), Money::fromString(u"0.29"));
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("0.29000000000000004"))), Money::fromString(u"0.29"));
    }

    // Arithmetic beyond the 64-bit count throws instead of wrapping into a wrong amount.
    void overflowThrows_data()
    {
        // Each row holds a deferred operation, so the exception is raised inside the test slot
        // where QVERIFY_THROWS_EXCEPTION can catch it.
        QTest::addColumn<std::function<Money()>>("op");
        // 8e14 is raw 8e18, just under INT64_MAX of about 9.22e18, so multiplying it by 2.5 gives
        // 2e19 and goes past the limit.
        const Money big = Money::fromString(u"800000000000000"); // 8e14
        const Money max = Money::fromRaw(INT64_MAX);
        QTest::newRow("8e14 x 2.5") << std::function<Money()>([=] { return big.times(2.5); });
        QTest::newRow("8e14 x 8e14") << std::function<Money()>([=] { return big.times(big); });
        QTest::newRow("max + 1") << std::function<Money()>([=] { return max + Money::fromRaw(1); });
        // -max is INT64_MIN + 1, so subtracting 2 lands one below the lowest count.
        QTest::newRow("min - 1") << std::function<Money()>([=] { return -max - Money::fromRaw(2); });
        QTest::newRow("max x 2") << std::function<Money()>([=] { return max * 2; });
        // Dividing raw 8e18 by 1e-9 gives about 8e27, far outside 64 bits.
        QTest::newRow("divided by a tiny quantity") << std::function<Money()>([=] { return big.dividedBy(1e-9); });
        QTest::newRow("+= beyond") << std::function<Money()>([=] { Money m = max; m += big; return m; });
    }
    void overflowThrows()
    {
        QFETCH(std::function<Money()>, op);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, op());
        // Just inside the range still computes.
        QCOMPARE(Money::fromString(u"10000000000").times(2.5), Money::fromString(u"25000000000"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
