/*
 * Tests MakeSimpleCode and the syllable tables behind it. It checks initials (the first letter of
 * each Hanzi reading), whole syllables, the flags for unknown characters and symbols, and the
 * length cap, and confirms that the one-argument call gives the same result as flags 0 with the
 * text's length. ImCharSyllable takes a character's two GBK bytes and returns a syllable number,
 * or 0 when there is no reading. It is walked over every GB2312 Hanzi code. ImSyllable maps
 * numbers 1 to ImSyllableCount to lowercase Latin syllables. One row of Greek letters is decoded
 * through QStringDecoder and checked under all eight flag values.
 */
#include "IMCode.h"

#include <QSet>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSimpleCode : public QObject
{
    Q_OBJECT

private slots:
    void initials_data();
    void initials();
    void fixedReadings_data();
    void fixedReadings();
    void withoutReading_data();
    void withoutReading();
    void everyGb2312HanziHasReading();
    void syllableList();
    void symbolRows_data();
    void symbolRows();
    void flagsAndLength_data();
    void flagsAndLength();
    void greekRowEveryFlag();
};

// Callers store the initials: flags 0 and the length of the name.
void TestSimpleCode::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("goods name") << u"商超管理"_s << u"SCGL"_s;
    QTest::newRow("digits and letters upper-cased") << u"可口可乐500ml"_s << u"KKKL500ML"_s;
    QTest::newRow("punctuation dropped") << u"A-4纸"_s << u"A4Z"_s;
    // 佛 has no reading, so with flags 0 it is dropped and only 手 gives S.
    QTest::newRow("character without reading") << u"佛手"_s << u"S"_s;
    QTest::newRow("empty") << QString() << QString();
    // Hangul and an emoji, which have no GBK code, leave nothing, even though the emoji takes two
    // UTF-16 units.
    QTest::newRow("character outside GBK") << u"가A😀1"_s << u"A1"_s;
    // Traditional forms that are in GBK but not in GB2312 still give initials.
    QTest::newRow("GBK beyond GB2312") << u"長樂綠"_s << u"ZLL"_s;
    // Full-width letters and digits become ASCII with their case kept, unlike plain letters, which
    // are upper-cased (500ml gives 500ML).
    QTest::newRow("full width keeps case") << u"ａＢ１－"_s << u"aB1"_s;
}

void TestSimpleCode::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(MakeSimpleCode(text, 0, int(text.size())), code);
    // The default arguments must match flags 0 and the full length.
    QCOMPARE(MakeSimpleCode(text), code);
}

void TestSimpleCode::fixedReadings_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("syllable");
    // Several of these characters have more than one Mandarin reading; each row fixes the syllable
    // expected.
    const char16_t *rows[][2] = {
        {u"行", u"HANG"}, {u"长", u"ZHANG"}, {u"重", u"ZHONG"}, {u"还", u"HUAN"},
        {u"的", u"DE"},   {u"得", u"DE"},    {u"了", u"LE"},    {u"乐", u"LE"},
        {u"绿", u"LV"},   {u"女", u"NV"},    {u"商", u"SHANG"}, {u"超", u"CHAO"},
    };
    // newRow takes a const char *, so each row is named after its character in UTF-8.
    for (const auto &row : rows)
        QTest::newRow(QString::fromUtf16(row[0]).toUtf8().constData())
            << QString::fromUtf16(row[0]) << QString::fromUtf16(row[1]);
}

void TestSimpleCode::fixedReadings()
{
    QFETCH(QString, character);
    QFETCH(QString, syllable);
    // A cap of 6 fits the longest syllable, and the initial is the first letter of that same
    // syllable.
    QCOMPARE(MakeSimpleCode(character, SimpleCodeWholeSyllable, 6), syllable);
    QCOMPARE(MakeSimpleCode(character, 0, 1), syllable.left(1));
}

void TestSimpleCode::withoutReading_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("lead");
    QTest::addColumn<int>("trail");
    // lead and trail are the character's GBK bytes, passed straight to ImCharSyllable.
    QTest::newRow("fo") << u"佛"_s << 0xB7 << 0xF0;
    QTest::newRow("gei") << u"给"_s << 0xB8 << 0xF8;
    QTest::newRow("biao") << u"髟"_s << 0xF7 << 0xD4;
}

void TestSimpleCode::withoutReading()
{
    QFETCH(QString, character);
    QFETCH(int, lead);
    QFETCH(int, trail);
    QCOMPARE(ImCharSyllable(uchar(lead), uchar(trail)), 0);
    QCOMPARE(MakeSimpleCode(character, 0, 10), QString());
    QCOMPARE(MakeSimpleCode(character, SimpleCodeWholeSyllable, 10), QString());
    // MarkUnknown puts ? where the character without a reading stands, between M and S.
    QCOMPARE(MakeSimpleCode(u"买"_s + character + u"手"_s, SimpleCodeMarkUnknown, 10),
             u"M?S"_s);
}

// Both levels of GB2312 (rows 0xB0-0xF7), apart from the three characters above and the
// five unassigned codes at the end of level one.
void TestSimpleCode::everyGb2312HanziHasReading()
{
    // The three characters from withoutReading and five more codes, all expected to give 0.
    const QSet<int> without = {0xB7F0, 0xB8F8, 0xF7D4, 0xD7FA, 0xD7FB, 0xD7FC, 0xD7FD, 0xD7FE};
    QStringList missing;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const int syllable = ImCharSyllable(uchar(lead), uchar(trail));
            // Codes are formed as lead<<8|trail, so lead 0xB7 with trail 0xF0 gives 0xB7F0.
            if (without.contains(lead << 8 | trail))
                QCOMPARE(syllable, 0);
            else if (syllable == 0)
                missing << QString::number(lead << 8 | trail, 16);
        }
    }
    // Collects every missing code in hex, so one failure reports them all.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    // Symbols, kana and the like have no reading.
    QCOMPARE(ImCharSyllable(0xA1, 0xA3), 0);
    QCOMPARE(ImCharSyllable(0xA4, 0xA2), 0);
    // Bytes outside the GB2312 ranges also give 0.
    QCOMPARE(ImCharSyllable(0x80, 0xA1), 0);
    QCOMPARE(ImCharSyllable(0xB0, 0x3F), 0);
}

void TestSimpleCode::syllableList()
{
    // 405 syllables: 394 sorted ones followed by 11 added ones.
    QCOMPARE(ImSyllableCount, 405);
    // Numbers start at 1; both 0 and ImSyllableCount+1 give nullptr.
    QCOMPARE(ImSyllable(0), nullptr);
    QCOMPARE(ImSyllable(406), nullptr);
    QCOMPARE(QLatin1String(ImSyllable(1)), QLatin1String("a"));
    QCOMPARE(QLatin1String(ImSyllable(394)), QLatin1String("zuo"));
    const QStringList added = {u"ei"_s, u"m"_s, u"n"_s, u"dia"_s, u"cen"_s, u"nou"_s,
                               u"jv"_s, u"qv"_s, u"xv"_s, u"lv"_s, u"nv"_s};
    for (int i = 0; i < added.size(); ++i)
        QCOMPARE(QString::fromLatin1(ImSyllable(395 + i)), added[i]);

    QSet<QString> seen;
    QString previous;
    // Every syllable is 1 to 6 lowercase letters and unique. Only the first 394 must rise
    // strictly, since the added ones follow zuo out of order.
    for (int number = 1; number <= ImSyllableCount; ++number) {
        const QString syllable = QString::fromLatin1(ImSyllable(number));
        QVERIFY2(!syllable.isEmpty() && syllable.size() <= 6, qPrintable(syllable));
        for (QChar c : syllable)
            QVERIFY2(c >= u'a' && c <= u'z', qPrintable(syllable));
        QVERIFY2(!seen.contains(syllable), qPrintable(syllable));
        seen.insert(syllable);
        if (number <= 394) {
            QVERIFY2(previous < syllable, qPrintable(previous + u' ' + syllable));
            previous = syllable;
        }
    }
}

void TestSimpleCode::symbolRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("code");
    // ⅰ ⒈ ⒛ ⑴ ⒇ ① ⑩ ㈠ ㈩ Ⅻ
    QTest::newRow("numbered symbols")
        << u"ⅰ⒈⒛⑴⒇①⑩㈠㈩Ⅻ"_s << 0 << u"1" "1" "20" "1" "20" "1" "10" "1" "10" "12"_s;
    // Some letters give two Latin letters: Θ gives TH and Φ gives PH.
    QTest::newRow("greek upper and lower") << u"ΘαΦω"_s << 0 << u"THAPHO"_s;
    // A symbol in a numbered row that has no number gives nothing.
    QTest::newRow("unnumbered in numbered row") << u"€"_s << 0 << QString();
    QTest::newRow("punctuation") << u"。"_s << 0 << QString();
    QTest::newRow("punctuation marked") << u"。"_s << int(SimpleCodeMarkUnknown) << u"?"_s;
    // KeepSymbols maps full-width symbols to one-byte forms, so the full-width yen becomes $ and
    // the case of a is kept.
    QTest::newRow("full width symbols kept") << u"－￥ａ"_s << int(SimpleCodeKeepSymbols)
                                             << u"-$a"_s;
}

void TestSimpleCode::symbolRows()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, code);
    QCOMPARE(MakeSimpleCode(text, flags, 100), code);
}

void TestSimpleCode::flagsAndLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("code");
    QTest::newRow("cut to maximum") << u"ABC"_s << 0 << 2 << u"AB"_s;
    // The cap counts output characters: three of the four initials.
    QTest::newRow("cut after syllables") << u"商超管理"_s << 0 << 3 << u"SCG"_s;
    // Whole syllables can be cut inside a syllable: SHANG plus CH makes 7.
    QTest::newRow("whole syllables cut") << u"商超"_s << int(SimpleCodeWholeSyllable) << 7
                                         << u"SHANGCH"_s;
    // A cap of zero or below, like negative flags below, gives an empty code.
    QTest::newRow("zero length") << u"商超"_s << 0 << 0 << QString();
    QTest::newRow("negative length") << u"商超"_s << 0 << -1 << QString();
    QTest::newRow("negative flags") << u"商超"_s << -1 << 10 << QString();
    // One-byte symbols and the space are kept, and the letters are still upper-cased.
    QTest::newRow("keep one-byte symbols") << u"A-4纸 x"_s << int(SimpleCodeKeepSymbols) << 10
                                           << u"A-4Z X"_s;
    // Flags 7 gives ? for 佛, keeps the dot, and writes 长 whole as ZHANG.
    QTest::newRow("all flags") << u"佛a.长"_s << 7 << 20 << u"?A.ZHANG"_s;
}

void TestSimpleCode::flagsAndLength()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, maxLength);
    QFETCH(QString, code);
    QCOMPARE(MakeSimpleCode(text, flags, maxLength), code);
}

// The whole 0xA6 row, both halves and the gaps around them, under every combination of flags:
// the Greek letters give their transliteration upper-cased whole, every other character of the
// row gives nothing, whatever the flags ask for unknown characters or symbols.
void TestSimpleCode::greekRowEveryFlag()
{
    // Upper-case letters at trails A1 to B8 and lower-case at C1 to D8 share one index, so trail
    // 0xA8 and trail 0xC8 both reach index 7, TH.
    static const char *const latin[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I", "K", "L", "M",
                                          "N", "X", "O", "P", "R", "S", "T", "U", "PH", "KH", "PS", "O"};
    QStringDecoder gbk("GBK");
    QVERIFY(gbk.isValid());
    int checked = 0;
    // Walks the whole GBK trail range, skipping 0x7F.
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F)
            continue;
        const char bytes[2] = {char(0xA6), char(trail)};
        const QString ch = gbk.decode(QByteArrayView(bytes, 2));
        // Resets the decoder so that an incomplete sequence cannot carry over into the next
        // decode.
        gbk.resetState();
        // Code points GBK leaves unassigned do not come back as one character of the row.
        if (ch.size() != 1 || ch == QChar(QChar::ReplacementCharacter))
            continue;
        QString expected;
        if (trail >= 0xA1 && trail <= 0xB8)
            expected = QLatin1String(latin[trail - 0xA1]);
        else if (trail >= 0xC1 && trail <= 0xD8)
            expected = QLatin1String(latin[trail - 0xC1]);
        for (int flags = 0; flags < 8; ++flags) {
            QCOMPARE_EQ(MakeSimpleCode(ch, flags, 10), expected);
            // The x prefix checks a Greek letter in mid-text, after the upper-cased X.
            QCOMPARE_EQ(MakeSimpleCode(u"x"_s + ch, flags, 10), u"X"_s + expected);
        }
        ++checked;
    }
    // Both cases of all 24 letters, 48 in all, must have decoded as single characters.
    QVERIFY(checked >= 48);
}

QTEST_GUILESS_MAIN(TestSimpleCode)
#include "tst_simplecode.moc"
