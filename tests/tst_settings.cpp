/*
 * Checks how TSysConfCls loads and saves the [setup] section of one settings file: its defaults,
 * how it parses hand-written files, how it rejects bad numbers, the file layout it writes, and how
 * it keeps other content intact. Before every test function, init gives the test a fresh temporary
 * directory and a path to a setup.ini that does not yet exist. The writeFile, readFile and
 * fileLines helpers reach that file directly, so each test can set the exact bytes the class sees
 * and inspect the exact bytes it leaves. The data-driven tests pair each _data table with its test
 * function, and valueOf lets a table name the accessor to check.
 */
#include "pIniFile.h"
#include "pSysConfCls.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// Keys whose names in the file end in one blank before the '='. The blank is part of the name, so
// "PosDspPrivMoney=" is a different key, and savedFileLayout checks that each name appears once
// with the blank and never without it.
const QStringList TrailingBlankKeys = {
    QStringLiteral("PosDspPrivMoney "),   QStringLiteral("PosHandselHint "),
    QStringLiteral("PosMemArrearsHint "), QStringLiteral("AllowArrearsReckon "),
    QStringLiteral("AllowZeroStorageSale "), QStringLiteral("PrintDspOperName "),
    QStringLiteral("DZCModeZsw "),
};

// Reads a few settings by key name, so that data tables can name the field they check.
QVariant valueOf(const TSysConfCls &s, const QString &key)
{
    if (key == u"SysExitIdx")
        return s.SysExitIdx();
    if (key == u"BaudRate")
        return s.BaudRate();
    if (key == u"PosMergeSameGoods")
        return s.PosMergeSameGoods();
    if (key == u"PosDspPlayMemMemo")
        return s.PosDspPlayMemMemo();
    if (key == u"NMoneyToOne")
        return s.NMoneyToOne();
    if (key == u"LocalFlag")
        return s.LocalFlag();
    if (key == u"PosTitle")
        return s.PosTitle();
    // An unknown key aborts the whole run instead of failing one row, so any key used in
    // badNumberGivesDefault_data must have a branch above.
    qFatal("valueOf: no accessor for %s", qPrintable(key));
}

} // namespace

// Each slot runs in its own temporary directory, because init replaces FDir before every test
// function and no file is shared between tests.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, so no test depends on another's file.
    void init();

    void defaultsWithoutFile();
    void saveThenLoadKeepsEveryKey();
    void savedFileLayout();
    void trailingBlankKeysAreDistinct();
    // Each _data function fills the rows that its test of the same name fetches with QFETCH, and
    // the test runs once per row.
    void fileParsing_data();
    void fileParsing();
    void badNumberGivesDefault_data();
    void badNumberGivesDefault();
    void receiptTitleLines_data();
    void receiptTitleLines();
    void saveKeepsTheRestOfTheFile();
    void objectsSharingTheFileSeeEachOther();
    void posUseStorageIdSurvivesSaveElsewhere();
    void lineBreakInValueCannotAddKeys();
    void saveReportsFailure();
    void testsKeepOutOfTheUsersHome();

private:
    // Writes the bytes unchanged, with no text-mode line-end conversion, so BOM and CRLF rows
    // reach the parser as given.
    void writeFile(const QByteArray &bytes);
    QByteArray readFile() const;
    // Splits the file on '\n' and drops empty parts, so blank lines and the piece after the final
    // line end are not counted.
    QStringList fileLines() const;

    // Owns the directory; destroying it removes the directory and everything the test wrote there.
    std::unique_ptr<QTemporaryDir> FDir;
    // Path of setup.ini inside FDir; init only builds the path and never creates the file.
    QString FPath;
};

void TestSettings::init()
{
    // Assigning the new pointer destroys the previous test's directory along with its files.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPath = FDir->filePath(QStringLiteral("setup.ini"));
}

void TestSettings::writeFile(const QByteArray &bytes)
{
    QFile f(FPath);
    // A failed QVERIFY here returns only from this helper and records the failure; the calling
    // test then goes on with whatever file exists.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray TestSettings::readFile() const
{
    QFile f(FPath);
    // A missing or unreadable file reads as empty, so fileLines then gives an empty list.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestSettings::fileLines() const
{
    return QString::fromUtf8(readFile()).split(u'\n', Qt::SkipEmptyParts);
}

void TestSettings::defaultsWithoutFile()
{
    TSysConfCls s(FPath);
    // With no file, LoadSet succeeds, every accessor keeps its default, and the file is not
    // created.
    QVERIFY(s.LoadSet());
    QVERIFY(!QFile::exists(FPath));

    QCOMPARE(s.PosMergeSameGoods(), false);
    QCOMPARE(s.PosDspPlayMemMemo(), true);
    QCOMPARE(s.PosDspPrivMoney(), true);
    QCOMPARE(s.PosHandselHint(), true);
    QCOMPARE(s.PosMemArrearsHint(), true);
    QCOMPARE(s.AllowArrearsReckon(), false);
    QCOMPARE(s.AllowZeroStorageSale(), false);
    QCOMPARE(s.PrintDspOperName(), true);
    QCOMPARE(s.ChangeToFill(), true);
    QCOMPARE(s.RemainDefPay(), true);
    QCOMPARE(s.PosMustStaff(), false);
    QCOMPARE(s.PosWindowEmbed(), true);
    QCOMPARE(s.PosFullScreen(), false);
    QCOMPARE(s.UseMemLastPrice(), true);
    QCOMPARE(s.OpenInEmbed(), false);
    QCOMPARE(s.LocalFlag(), QStringLiteral("01"));
    QCOMPARE(s.PosTitle(), QStringLiteral("朗鸥商超管理系统"));
    QCOMPARE(s.SaleIntegral(), true);
    QCOMPARE(s.NMoneyToOne(), 1.0);
    QCOMPARE(s.MemBirthdayDbl(), true);
    QCOMPARE(s.MemIntro(), false);
    QCOMPARE(s.MemIntroIntegral(), 1);
    QCOMPARE(s.MemBirthdayHint(), false);
    QCOMPARE(s.MemBirthdayHintDays(), 1);
    QCOMPARE(s.MemSaleBirthdayHint(), false);
    QCOMPARE(s.CurrencyDecimal(), 2);
    QCOMPARE(s.AmountDecimal(), 2);
    QCOMPARE(s.PrinterName(), QString());
    QVERIFY(!s.PosSmallTitle().isEmpty());
    QCOMPARE(s.PosSmallFooter(), QStringLiteral("谢谢惠顾！"));
    QCOMPARE(s.PosPrintStyle(), 0);
    QCOMPARE(s.PosPrintCount(), 1);
    QCOMPARE(s.PosReckonPrint(), false);
    QCOMPARE(s.PosReckonBox(), false);
    QCOMPARE(s.UseMoneyBox(), false);
    QCOMPARE(s.MoneyBoxType(), 1);
    QCOMPARE(s.MoneyBoxPort(), 1);
    QCOMPARE(s.MoneyBoxFile(), QString());
    QCOMPARE(s.UseLedDsp(), false);
    QCOMPARE(s.BaudRate(), 2400);
    QCOMPARE(s.LedDspPort(), 1);
    QCOMPARE(s.UseRemoteQuery(), false);
    QCOMPARE(s.RemoteQueryPort(), 999);
    // The default backup folder is derived from the settings file's own directory: "dbbak" beside
    // setup.ini.
    QCOMPARE(s.DBBackDirectory(), QDir(FDir->path()).filePath(QStringLiteral("dbbak")));
    QCOMPARE(s.SysExitIdx(), 1);
    QCOMPARE(s.UseMulUnit(), false);
    QCOMPARE(s.UseDZC(), false);
    QCOMPARE(s.DZCMode(), 0);
    QCOMPARE(s.DZCGoodsBarLen(), 5);
    QCOMPARE(s.DZCModeLen(), 5);
    QCOMPARE(s.DZCModeZsw(), 3);
    QCOMPARE(s.DZCModeXsw(), 2);
    QCOMPARE(s.DZCBarCodeFlag(), QStringLiteral("99"));
    QCOMPARE(s.BackupKeepDays(), 7);
    QCOMPARE(s.BackupKeepWeeks(), 5);
    QCOMPARE(s.BackupKeepMonths(), 12);

    // The fields hold their defaults before the first load as well.
    TSysConfCls fresh(FPath);
    // The constructor already sets the defaults, so values read before any LoadSet are not empty.
    QCOMPARE(fresh.LocalFlag(), QStringLiteral("01"));
    QCOMPARE(fresh.DBBackDirectory(), s.DBBackDirectory());
}

void TestSettings::saveThenLoadKeepsEveryKey()
{
    {
        // The inner block destroys the writer before a new object reads the file, so only what
        // reached the disk is compared. Every setter gets a non-default value, so a key that is
        // not saved or not read back shows up as a mismatch.
        TSysConfCls s(FPath);
        s.setPosMergeSameGoods(true);
        s.setPosDspPlayMemMemo(false);
        s.setPosDspPrivMoney(false);
        s.setPosHandselHint(false);
        s.setPosMemArrearsHint(false);
        s.setAllowArrearsReckon(true);
        s.setAllowZeroStorageSale(true);
        s.setPrintDspOperName(false);
        s.setChangeToFill(false);
        s.setRemainDefPay(false);
        s.setPosMustStaff(true);
        s.setPosWindowEmbed(false);
        s.setPosFullScreen(true);
        s.setUseMemLastPrice(false);
        s.setOpenInEmbed(true);
        s.setLocalFlag(QStringLiteral("07"));
        s.setPosTitle(QStringLiteral("东街便利店 收银台"));
        s.setSaleIntegral(false);
        s.setNMoneyToOne(0.1);
        s.setMemBirthdayDbl(false);
        s.setMemIntro(true);
        s.setMemIntroIntegral(15);
        s.setMemBirthdayHint(true);
        s.setMemBirthdayHintDays(7);
        s.setMemSaleBirthdayHint(true);
        s.setCurrencyDecimal(3);
        s.setAmountDecimal(4);
        s.setPrinterName(QStringLiteral("小票打印机 58mm"));
        s.setPosSmallTitle(QStringLiteral("东街便利店/电话：0000-1111111"));
        s.setPosSmallFooter(QStringLiteral("欢迎再来 = 下次见"));
        s.setPosPrintStyle(2);
        s.setPosPrintCount(3);
        s.setPosReckonPrint(true);
        s.setPosReckonBox(true);
        s.setUseMoneyBox(true);
        s.setMoneyBoxType(2);
        s.setMoneyBoxPort(4);
        s.setMoneyBoxFile(QStringLiteral("/dev/ttyS1"));
        s.setUseLedDsp(true);
        s.setBaudRate(9600);
        s.setLedDspPort(2);
        s.setUseRemoteQuery(true);
        s.setRemoteQueryPort(8999);
        s.setDBBackDirectory(QStringLiteral("/srv/备份"));
        s.setSysExitIdx(0);
        s.setUseMulUnit(true);
        s.setUseDZC(true);
        s.setDZCMode(1);
        s.setDZCGoodsBarLen(6);
        s.setDZCModeLen(4);
        // A negative value checks that the sign survives the save and the load.
        s.setDZCModeZsw(-2);
        s.setDZCModeXsw(1);
        s.setDZCBarCodeFlag(QStringLiteral("28"));
        s.setBackupKeepDays(3);
        s.setBackupKeepWeeks(2);
        s.setBackupKeepMonths(24);
        QVERIFY2(s.SaveSet(), qPrintable(s.ErrorString()));
    }

    TSysConfCls s(FPath);
    QVERIFY(s.LoadSet());
    QCOMPARE(s.PosMergeSameGoods(), true);
    QCOMPARE(s.PosDspPlayMemMemo(), false);
    QCOMPARE(s.PosDspPrivMoney(), false);
    QCOMPARE(s.PosHandselHint(), false);
    QCOMPARE(s.PosMemArrearsHint(), false);
    QCOMPARE(s.AllowArrearsReckon(), true);
    QCOMPARE(s.AllowZeroStorageSale(), true);
    QCOMPARE(s.PrintDspOperName(), false);
    QCOMPARE(s.ChangeToFill(), false);
    QCOMPARE(s.RemainDefPay(), false);
    QCOMPARE(s.PosMustStaff(), true);
    QCOMPARE(s.PosWindowEmbed(), false);
    QCOMPARE(s.PosFullScreen(), true);
    QCOMPARE(s.UseMemLastPrice(), false);
    QCOMPARE(s.OpenInEmbed(), true);
    QCOMPARE(s.LocalFlag(), QStringLiteral("07"));
    QCOMPARE(s.PosTitle(), QStringLiteral("东街便利店 收银台"));
    QCOMPARE(s.SaleIntegral(), false);
    // QCOMPARE on doubles uses a fuzzy comparison, so 0.1 does not have to come back bit for bit.
    QCOMPARE(s.NMoneyToOne(), 0.1);
    QCOMPARE(s.MemBirthdayDbl(), false);
    QCOMPARE(s.MemIntro(), true);
    QCOMPARE(s.MemIntroIntegral(), 15);
    QCOMPARE(s.MemBirthdayHint(), true);
    QCOMPARE(s.MemBirthdayHintDays(), 7);
    QCOMPARE(s.MemSaleBirthdayHint(), true);
    QCOMPARE(s.CurrencyDecimal(), 3);
    QCOMPARE(s.AmountDecimal(), 4);
    QCOMPARE(s.PrinterName(), QStringLiteral("小票打印机 58mm"));
    QCOMPARE(s.PosSmallTitle(), QStringLiteral("东街便利店/电话：0000-1111111"));
    QCOMPARE(s.PosSmallFooter(), QStringLiteral("欢迎再来 = 下次见"));
    QCOMPARE(s.PosPrintStyle(), 2);
    QCOMPARE(s.PosPrintCount(), 3);
    QCOMPARE(s.PosReckonPrint(), true);
    QCOMPARE(s.PosReckonBox(), true);
    QCOMPARE(s.UseMoneyBox(), true);
    QCOMPARE(s.MoneyBoxType(), 2);
    QCOMPARE(s.MoneyBoxPort(), 4);
    QCOMPARE(s.MoneyBoxFile(), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(s.UseLedDsp(), true);
    QCOMPARE(s.BaudRate(), 9600);
    QCOMPARE(s.LedDspPort(), 2);
    QCOMPARE(s.UseRemoteQuery(), true);
    QCOMPARE(s.RemoteQueryPort(), 8999);
    QCOMPARE(s.DBBackDirectory(), QStringLiteral("/srv/备份"));
    QCOMPARE(s.SysExitIdx(), 0);
    QCOMPARE(s.UseMulUnit(), true);
    QCOMPARE(s.UseDZC(), true);
    QCOMPARE(s.DZCMode(), 1);
    QCOMPARE(s.DZCGoodsBarLen(), 6);
    QCOMPARE(s.DZCModeLen(), 4);
    QCOMPARE(s.DZCModeZsw(), -2);
    QCOMPARE(s.DZCModeXsw(), 1);
    QCOMPARE(s.DZCBarCodeFlag(), QStringLiteral("28"));
    QCOMPARE(s.BackupKeepDays(), 3);
    QCOMPARE(s.BackupKeepWeeks(), 2);
    QCOMPARE(s.BackupKeepMonths(), 24);

    // Chinese text is stored as plain UTF-8, not escaped.
    QVERIFY(readFile().contains(QStringLiteral("PosTitle=东街便利店 收银台\n").toUtf8()));
}

void TestSettings::savedFileLayout()
{
    TSysConfCls s(FPath);
    QVERIFY(s.SaveSet());
    const QStringList lines = fileLines();

    QCOMPARE(lines.value(0), QStringLiteral("[setup]"));
    // 53 keys, PosUseStorageID, the three keys of the backup folder's retention and the eight
    // of the counter's devices
    QCOMPARE(lines.size(), qsizetype(1 + 54 + 3 + 8));
    QVERIFY(lines.contains(QStringLiteral("BackupKeepDays=7")));
    QVERIFY(lines.contains(QStringLiteral("BackupKeepWeeks=5")));
    QVERIFY(lines.contains(QStringLiteral("BackupKeepMonths=12")));
    // A file written from scratch uses '\n' line ends only.
    QVERIFY(!readFile().contains('\r'));
    // The blank before '=' belongs to the key name, not to the value.
    QVERIFY(lines.contains(QStringLiteral("PosDspPrivMoney =1")));
    QVERIFY(lines.contains(QStringLiteral("DZCModeZsw =3")));
    // The default 1.0 is written as "1", with no decimal point.
    QVERIFY(lines.contains(QStringLiteral("NMoneyToOne=1")));
    QVERIFY(lines.contains(QStringLiteral("PosTitle=朗鸥商超管理系统")));
    for (const QString &key : TrailingBlankKeys) {
        // filter matches substrings, so the name with its blank plus '=' must match exactly one
        // line, and the bare name plus '=' must match none.
        QVERIFY2(lines.filter(key + u'=').size() == 1, qPrintable(key));
        QVERIFY2(lines.filter(key.trimmed() + u'=').isEmpty(), qPrintable(key));
    }

    QStringList keys;
    for (const QString &line : lines.mid(1))
        keys << line.section(u'=', 0, 0);
    QCOMPARE(keys.first(), QStringLiteral("PosMergeSameGoods"));
    // the retention keys came later and follow the original 53, the devices' keys follow them
    QCOMPARE(keys.value(keys.size() - 12), QStringLiteral("DZCBarCodeFlag"));
    QCOMPARE(keys.mid(keys.size() - 11, 3),
             (QStringList{QStringLiteral("BackupKeepDays"), QStringLiteral("BackupKeepWeeks"), QStringLiteral("BackupKeepMonths")}));
    QCOMPARE(keys.mid(keys.size() - 8),
             (QStringList{QStringLiteral("DZCLayouts"), QStringLiteral("PosPrinterWay"), QStringLiteral("PosPrinterDevice"),
                          QStringLiteral("PosPrinterHost"), QStringLiteral("PosPrinterPort"), QStringLiteral("PosPrinterColumns"),
                          QStringLiteral("PosCustomerWindow"), QStringLiteral("PosPrinterQueue")}));
    // If the key is missing, indexOf gives -1; value(-2) is then empty and value(0) is
    // PosMergeSameGoods, so both comparisons fail.
    const qsizetype storage = keys.indexOf(QStringLiteral("PosUseStorageID"));
    QCOMPARE(keys.value(storage - 1), QStringLiteral("OpenInEmbed"));
    QCOMPARE(keys.value(storage + 1), QStringLiteral("LocalFlag"));
}

void TestSettings::trailingBlankKeysAreDistinct()
{
    writeFile("[setup]\n"
              "PosDspPrivMoney=0\n"
              "DZCModeZsw=7\n"
              "AllowArrearsReckon =1\n");
    TSysConfCls s(FPath);
    s.LoadSet();
    // The blank-less PosDspPrivMoney and DZCModeZsw lines are not read, so their defaults remain.
    // "AllowArrearsReckon =1" does match, which turns its default false into true.
    QCOMPARE(s.PosDspPrivMoney(), true); // the line without the blank is another key
    QCOMPARE(s.DZCModeZsw(), 3);
    QCOMPARE(s.AllowArrearsReckon(), true);

    // Saving keeps the foreign blank-less lines and adds the real keys beside them.
    // AllowArrearsReckon is rewritten in place, so a substring filter finds it once.
    QVERIFY(s.SaveSet());
    const QStringList lines = fileLines();
    QVERIFY(lines.contains(QStringLiteral("PosDspPrivMoney=0")));
    QVERIFY(lines.contains(QStringLiteral("PosDspPrivMoney =1")));
    QVERIFY(lines.contains(QStringLiteral("DZCModeZsw=7")));
    QVERIFY(lines.contains(QStringLiteral("DZCModeZsw =3")));
    QCOMPARE(lines.filter(QStringLiteral("AllowArrearsReckon")).size(), 1);
}

void TestSettings::fileParsing_data()
{
    // Rows that do not set LocalFlag or PosTitle expect the defaults "01" and the stock title.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("localFlag");
    QTest::addColumn<QString>("posTitle");

    const QString title = QStringLiteral("朗鸥商超管理系统");
    QTest::newRow("value is the rest of the line")
        << QByteArray("[setup]\nLocalFlag=02\nPosTitle= a=b \n") << "02" << " a=b ";
    QTest::newRow("BOM and CRLF")
        << QByteArray("\xEF\xBB\xBF[setup]\r\nLocalFlag=03\r\nPosTitle=总店\r\n") << "03"
        << QStringLiteral("总店");
    // Leading blanks and tabs before the section name and the key are ignored, and a last line
    // without a line end is still read.
    QTest::newRow("indented lines, no final line end")
        << QByteArray("  [setup]\n\tLocalFlag=04") << "04" << title;
    QTest::newRow("names match without regard to case")
        << QByteArray("[SETUP]\nlocalflag=05\n") << "05" << title;
    // Lines starting with ';' or '#' are comments, so neither key changes.
    QTest::newRow("comments are not keys")
        << QByteArray("[setup]\n;LocalFlag=06\n#PosTitle=x\n") << "01" << title;
    QTest::newRow("first of two wins") << QByteArray("[setup]\nLocalFlag=07\nLocalFlag=08\n")
                                       << "07" << title;
    // Only [setup] is read; the same key in sections before or after it is ignored.
    QTest::newRow("other sections are not read")
        << QByteArray("[pos]\nLocalFlag=09\n[setup]\nPosTitle=T\n[x]\nLocalFlag=10\n") << "01"
        << "T";
    // An empty value replaces the default instead of falling back to it.
    QTest::newRow("empty value is kept") << QByteArray("[setup]\nLocalFlag=\n") << "" << title;
    // Lines with no key, with an empty name or with no '=' are skipped without ending the parse,
    // and the key after the real header is read.
    QTest::newRow("lines that are not keys")
        << QByteArray("garbage\n=11\n[setup\n[setup]\nno equals sign\nLocalFlag=12\n") << "12"
        << title;
}

void TestSettings::fileParsing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, localFlag);
    QFETCH(QString, posTitle);
    writeFile(file);
    TSysConfCls s(FPath);
    QVERIFY(s.LoadSet());
    QCOMPARE(s.LocalFlag(), localFlag);
    QCOMPARE(s.PosTitle(), posTitle);
}

void TestSettings::badNumberGivesDefault_data()
{
    // A value is used only when the whole text is a valid number of the field's type; otherwise
    // the default stays.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("word") << "SysExitIdx" << QByteArray("abc") << QVariant(1);
    QTest::newRow("empty") << "SysExitIdx" << QByteArray("") << QVariant(1);
    QTest::newRow("trailing junk") << "BaudRate" << QByteArray("9600bps") << QVariant(2400);
    QTest::newRow("fraction for integer") << "BaudRate" << QByteArray("1.5") << QVariant(2400);
    QTest::newRow("too large") << "BaudRate" << QByteArray("99999999999") << QVariant(2400);
    // Blanks around a number are accepted, and negatives are not refused.
    QTest::newRow("blanks around a number") << "SysExitIdx" << QByteArray(" 0 ") << QVariant(0);
    QTest::newRow("negative") << "BaudRate" << QByteArray("-3") << QVariant(-3);
    // Boolean fields read integers, where any nonzero value is true. A word such as "false" is not
    // a number, so the default stays.
    QTest::newRow("bool word keeps default")
        << "PosDspPlayMemMemo" << QByteArray("false") << QVariant(true);
    QTest::newRow("bool 2 is true") << "PosMergeSameGoods" << QByteArray("2") << QVariant(true);
    QTest::newRow("bool -1 is true") << "PosMergeSameGoods" << QByteArray("-1") << QVariant(true);
    QTest::newRow("bool 0 is false") << "PosDspPlayMemMemo" << QByteArray("0") << QVariant(false);
    QTest::newRow("float word") << "NMoneyToOne" << QByteArray("abc") << QVariant(1.0);
    // A comma is not a decimal separator, and nan and inf are refused like words.
    QTest::newRow("float comma") << "NMoneyToOne" << QByteArray("1,5") << QVariant(1.0);
    QTest::newRow("float nan") << "NMoneyToOne" << QByteArray("nan") << QVariant(1.0);
    QTest::newRow("float inf") << "NMoneyToOne" << QByteArray("inf") << QVariant(1.0);
    QTest::newRow("float point") << "NMoneyToOne" << QByteArray("12.5") << QVariant(12.5);
    QTest::newRow("float integer") << "NMoneyToOne" << QByteArray("10") << QVariant(10.0);
}

void TestSettings::badNumberGivesDefault()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    // The file holds a single [setup] line in the form key=text.
    writeFile("[setup]\n" + key.toUtf8() + '=' + text + '\n');
    TSysConfCls s(FPath);
    s.LoadSet();
    QCOMPARE(valueOf(s, key), expected);
}

void TestSettings::receiptTitleLines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    // The title splits on '/', and empty parts between two slashes become blank lines. An empty
    // title gives no lines at all, not one empty line.
    QTest::newRow("two lines") << "A/B" << QStringList{"A", "B"};
    QTest::newRow("one line") << "A" << QStringList{"A"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blank line kept") << "A//B" << QStringList{"A", "", "B"};
    QTest::newRow("chinese") << QStringLiteral("本店/电话：0000-0000000")
                             << QStringList{QStringLiteral("本店"), QStringLiteral("电话：0000-0000000")};
}

void TestSettings::receiptTitleLines()
{
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    TSysConfCls s(FPath);
    s.setPosSmallTitle(title);
    QCOMPARE(s.ReceiptTitleLines(), lines);
}

void TestSettings::saveKeepsTheRestOfTheFile()
{
    // A BOM, CRLF line ends, a comment and a key before any section, an unknown key in [setup],
    // and later sections including one with a non-ASCII name.
    const QByteArray original = "\xEF\xBB\xBF"
                                "; written by hand\r\n"
                                "top=level\r\n"
                                "[setup]\r\n"
                                "LocalFlag=05\r\n"
                                "Unknown Key =keep me\r\n"
                                "\r\n"
                                "[其他]\r\n"
                                "名称=值\r\n"
                                "; note\r\n"
                                "\r\n"
                                "[pos]\r\n"
                                "Port=3\r\n";
    writeFile(original);
    TSysConfCls s(FPath);
    QVERIFY(s.LoadSet());
    QCOMPARE(s.LocalFlag(), QStringLiteral("05"));
    s.setLocalFlag(QStringLiteral("06"));
    QVERIFY(s.SaveSet());

    const QByteArray bytes = readFile();
    // Everything before and including the [setup] header is kept byte for byte.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF; written by hand\r\ntop=level\r\n[setup]\r\n"));
    // Every line, including the newly added ones, ends in CRLF like the original file.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.contains("LocalFlag=06\r\n"));
    // The old LocalFlag line is replaced, not duplicated.
    QVERIFY(!bytes.contains("LocalFlag=05"));
    QVERIFY(bytes.contains("Unknown Key =keep me\r\n"));
    // The tail from the blank line before [其他] onward is unchanged.
    QVERIFY(bytes.endsWith(QStringLiteral("\r\n\r\n[其他]\r\n名称=值\r\n; note\r\n\r\n[pos]\r\nPort=3\r\n")
                               .toUtf8()));

    // Every new key went into [setup], none into the sections after it.
    TIniFile ini(FPath);
    QCOMPARE(ini.ReadString(QStringLiteral("setup"), QStringLiteral("BaudRate"), {}),
             QStringLiteral("2400"));
    // The new keys are written into [setup] even though [setup] is not the last section of the
    // file.
    QVERIFY(!ini.ValueExists(QStringLiteral("pos"), QStringLiteral("BaudRate")));
    QCOMPARE(ini.ReadString(QStringLiteral("其他"), QStringLiteral("名称"), {}),
             QStringLiteral("值"));
}

void TestSettings::objectsSharingTheFileSeeEachOther()
{
    // Each library has its own settings object on the same file.
    TSysConfCls host(FPath);
    TSysConfCls settingsScreen(FPath);
    host.LoadSet();

    // This replaces the whole file with a section of another module while host still holds what it
    // loaded.
    writeFile("[pos]\nPort=3\n"); // a module writes its own section meanwhile
    settingsScreen.setLocalFlag(QStringLiteral("02"));
    QVERIFY(settingsScreen.SaveSet());
    // The save appends [setup] after the existing content and leaves [pos] first.
    QVERIFY(readFile().startsWith("[pos]\nPort=3\n"));

    // Each object keeps its own values in memory; another object's save shows up here only after
    // LoadSet reads the file again.
    QCOMPARE(host.LocalFlag(), QStringLiteral("01")); // unchanged until reloaded
    host.LoadSet();
    QCOMPARE(host.LocalFlag(), QStringLiteral("02"));
}

void TestSettings::posUseStorageIdSurvivesSaveElsewhere()
{
    writeFile("[setup]\nPosUseStorageID=3\n");
    TSysConfCls s(FPath);
    s.LoadSet();
    // LoadSet does not read this key, so the accessor stays empty even though the file holds 3.
    QCOMPARE(s.PosUseStorageID(), QString()); // not one of the keys LoadSet reads
    // While the accessor is empty, SaveSet leaves the file's value alone instead of writing an
    // empty one.
    QVERIFY(s.SaveSet());
    QVERIFY(fileLines().contains(QStringLiteral("PosUseStorageID=3")));

    s.setPosUseStorageID(QStringLiteral("5"));
    QVERIFY(s.SaveSet());
    QVERIFY(fileLines().contains(QStringLiteral("PosUseStorageID=5")));
}

void TestSettings::lineBreakInValueCannotAddKeys()
{
    {
        TSysConfCls s(FPath);
        // A footer carrying a line break, a section header and a key in its text.
        s.setPosSmallFooter(QStringLiteral("谢谢\n[setup]\r\nLocalFlag=99"));
        QVERIFY(s.SaveSet());
    }
    TSysConfCls s(FPath);
    s.LoadSet();
    QCOMPARE(s.LocalFlag(), QStringLiteral("01"));
    // Each line break, whether '\n' or the pair "\r\n", becomes one space. The injected text stays
    // inside the value, and LocalFlag keeps its default.
    QCOMPARE(s.PosSmallFooter(), QStringLiteral("谢谢 [setup] LocalFlag=99"));
}

void TestSettings::saveReportsFailure()
{
    // The directory "missing" does not exist, and SaveSet does not create it.
    TSysConfCls s(FDir->filePath(QStringLiteral("missing/setup.ini")));
    QVERIFY(s.LoadSet()); // no file: defaults, no error
    QVERIFY(!s.SaveSet());
    QVERIFY(!s.ErrorString().isEmpty());
}

// Every test process runs with a home of its own under the build tree: the workstation's database
// settings, the SQL console's and every other file Qt places by the XDG rules land there, never
// in the home of the user who runs the suite.
void TestSettings::testsKeepOutOfTheUsersHome()
{
    // The variable is set only by the test runner; without it, the isolation cannot be checked.
    const QString testTmp = qEnvironmentVariable("VONA_TEST_TMP");
    if (testTmp.isEmpty())
        QSKIP("run by CTest only: the test's home comes from its environment");
    // The real home comes from the password database and not from HOME, which the runner
    // redirects.
    const passwd *pw = getpwuid(getuid());
    QVERIFY(pw && pw->pw_dir);
    // Compares cleaned absolute paths, and the added '/' keeps a sibling such as ".../ab" from
    // counting as lying under ".../a".
    const auto under = [](const QString &path, const QString &dir) {
        const QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
        const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        return p == d || p.startsWith(d + u'/');
    };
    const QString realHome = QString::fromLocal8Bit(pw->pw_dir);
    const QStringList places = {
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
        QDir::homePath(),
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vonamng"), QStringLiteral("dbcfg"))
            .fileName(),
        QSettings(QStringLiteral("vonamng"), QStringLiteral("sqlquery")).fileName(),
    };
    for (const QString &place : places) {
        QVERIFY2(!place.isEmpty(), "a standard place is missing");
        QVERIFY2(under(place, testTmp), qPrintable(place + QStringLiteral(" lies outside ") + testTmp));
        // When the test's own directory lies inside the real home, every place would fail this
        // check, so it is made only when the two are apart.
        if (!under(testTmp, realHome))
            QVERIFY2(!under(place, realHome), qPrintable(place + QStringLiteral(" lies in the user's home")));
    }
}

// Builds a main with a core application and no GUI, and runs every private slot above in order.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
