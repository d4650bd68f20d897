#pragma once

// Simple codes (简码): the upper-case initials of a Chinese name, "商超管理" -> "SCGL".
// Every search for goods, suppliers and members matches them besides the name, and the
// editors and imports compute them whenever a name changes.
//
// Characters are looked up by their GBK code, in a constant table made by
// tools/gen-imcode; all functions are pure and safe to call from any thread.

#include <QString>

// Flag bits of MakeSimpleCode.
enum SimpleCodeFlag : int {
    SimpleCodeWholeSyllable = 0x1,  // the whole syllable ("SHANG") instead of its initial
    SimpleCodeMarkUnknown = 0x2,    // "?" for a character without a reading instead of nothing
    SimpleCodeKeepSymbols = 0x4,    // keep every one-byte character and full-width symbol,
                                    // not only letters and digits
};

// Number of syllables in the syllable list; they are numbered from 1.
inline constexpr int ImSyllableCount = 405;

// The syllable with that number in lower case ("v" for ü), or nullptr for a number
// outside 1..ImSyllableCount.
const char *ImSyllable(int number);

// The character index: the syllable number of the two-byte GBK character lead:trail,
// 0 where the character has no reading or the bytes are no two-byte GBK code.
int ImCharSyllable(unsigned char lead, unsigned char trail);

// The simple code of text, cut to its first maxLength characters (nothing for a
// maxLength of 0 or less); empty for negative flags.
QString MakeSimpleCode(const QString &text, int flags, int maxLength);

// The code every editor and import stores: initials only, never cut short.
QString MakeSimpleCode(const QString &text);
