#include "IMCode.h"

#include <unicode/ucnv.h>

#include <QByteArray>

#include <array>
#include <climits>
#include <memory>

namespace {

#include "IMCodeTable.inc"

static_assert(sizeof(kImSyllables) / sizeof(kImSyllables[0]) == ImSyllableCount);

constexpr int kFirstLead = 0x81;
constexpr int kFirstTrail = 0x40;
constexpr int kLastByte = 0xFE;
constexpr int kTrailsPerLead = kLastByte - kFirstTrail + 1;  // 191
static_assert(sizeof(kImCharIndex) / sizeof(kImCharIndex[0])
              == (kLastByte - kFirstLead + 1) * kTrailsPerLead);

// Row 0xA2 from 0xA1 on: the numbered symbols give their number.
constexpr std::array<const char *, 94> kNumberedSymbols = {
    // 0xA1-0xAA small roman numerals i..x, 0xAB-0xB0 unassigned
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "", "", "", "", "",
    // 0xB1-0xC4 numbers with a full stop
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // 0xC5-0xD8 parenthesised numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // 0xD9-0xE2 circled numbers, 0xE3 euro sign, 0xE4 unassigned
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "",
    // 0xE5-0xEE parenthesised ideographic numbers, 0xEF-0xF0 unassigned
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "",
    // 0xF1-0xFC roman numerals I..XII, 0xFD-0xFE unassigned
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "", ""};

// Row 0xA6: the Greek letters, alpha to omega, once upper case (from 0xA1) and once
// lower case (from 0xC1).
constexpr std::array<const char *, 24> kGreekLatin = {
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};

bool IsDigitOrLatin(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendUpper(QString &out, const char *text)
{
    for (; *text; ++text)
        out.append(QLatin1Char(AsciiUpper(*text)));
}

struct ConverterCloser {
    void operator()(UConverter *cv) const { ucnv_close(cv); }
};

// GBK bytes of text. A character GBK cannot hold becomes "?", so that it drops out of a
// code like any other symbol.
QByteArray ToGbk(const QString &text)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> cv(ucnv_open("GBK", &err));
    if (U_FAILURE(err))
        return {};
    ucnv_setSubstChars(cv.get(), "?", 1, &err);
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t srcLength = static_cast<int32_t>(text.size());
    QByteArray out(srcLength * 2 + 2, Qt::Uninitialized);
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(cv.get(), out.data(), static_cast<int32_t>(out.size()),
                                      src, srcLength, &err);
    if (U_FAILURE(err))
        return {};
    out.truncate(n);
    return out;
}

}  // namespace

const char *ImSyllable(int number)
{
    if (number < 1 || number > ImSyllableCount)
        return nullptr;
    return kImSyllables[number - 1];
}

int ImCharSyllable(unsigned char lead, unsigned char trail)
{
    if (lead < kFirstLead || lead > kLastByte || trail < kFirstTrail || trail > kLastByte)
        return 0;
    return kImCharIndex[kTrailsPerLead * (lead - kFirstLead) + (trail - kFirstTrail)];
}

QString MakeSimpleCode(const QString &text, int flags, int maxLength)
{
    if (flags < 0)
        return {};
    const bool wholeSyllable = flags & SimpleCodeWholeSyllable;
    const bool markUnknown = flags & SimpleCodeMarkUnknown;
    const bool keepSymbols = flags & SimpleCodeKeepSymbols;

    const QByteArray bytes = ToGbk(text);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = b[i];
        const unsigned char trail = i + 1 < n ? b[i + 1] : 0;
        if (lead < kFirstLead || trail < kFirstTrail) {
            ++i;
            if (lead >= 0x80) {
                // Only the euro sign is a one-byte GBK character above ASCII.
                if (keepSymbols && lead == 0x80)
                    out.append(QChar(0x20AC));
            } else if (keepSymbols || IsDigitOrLatin(lead)) {
                out.append(QLatin1Char(AsciiUpper(static_cast<char>(lead))));
            }
            continue;
        }
        i += 2;
        switch (lead) {
        case 0xA2:
            if (trail < 0xA1) {
                if (markUnknown)
                    out.append(QLatin1Char('?'));
            } else if (trail <= kLastByte) {
                out.append(QLatin1String(kNumberedSymbols[trail - 0xA1]));
            }
            break;
        case 0xA3: {
            // Full-width ASCII keeps its case: only the one-byte letters are raised.
            const int c = trail - 0x80;
            if (c >= 0x20 && c < 0x7F && (keepSymbols || IsDigitOrLatin(static_cast<unsigned char>(c))))
                out.append(QLatin1Char(static_cast<char>(c)));
            break;
        }
        case 0xA6:
            if (trail >= 0xA1 && trail <= 0xB8)
                AppendUpper(out, kGreekLatin[trail - 0xA1]);
            else if (trail >= 0xC1 && trail <= 0xD8)
                AppendUpper(out, kGreekLatin[trail - 0xC1]);
            break;
        default:
            if (const char *syllable = ImSyllable(ImCharSyllable(lead, trail))) {
                if (wholeSyllable)
                    AppendUpper(out, syllable);
                else
                    out.append(QLatin1Char(AsciiUpper(syllable[0])));
            } else if (markUnknown) {
                out.append(QLatin1Char('?'));
            }
            break;
        }
    }
    if (maxLength <= 0)
        return {};
    return out.left(maxLength);
}

QString MakeSimpleCode(const QString &text)
{
    return MakeSimpleCode(text, 0, INT_MAX);
}
