// Generator of kernel/inputaids/IMCodeTable.inc: the syllable list and the GBK character
// index behind the simple codes (简码).
//
// The readings come from ICU's "Han-Latin" transliterator (ICU 72 on Debian 12), which
// gives one common Mandarin reading per character; the tone marks are dropped and ü is
// written "v". A short reviewed list below replaces that reading where a store clerk
// keys something else for the character in a product or person name, and a few
// characters deliberately have no reading at all.
//
// The build never runs this program: its output is committed. To regenerate after a
// change here (from the repository root):
//
//   g++ -std=c++20 -O2 tools/gen-imcode/gen_imcode.cpp -o /tmp/gen_imcode $(pkg-config --cflags --libs icu-uc icu-i18n)
//   /tmp/gen_imcode > kernel/inputaids/IMCodeTable.inc
//
// The program refuses to write a table in which a Hanzi of GB2312 is left without a
// reading (other than the ones listed as such) or a fixed reading did not take.

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Numbered from 1. The alphabetical block first, then the syllables that were added
// later; existing numbers never move, so the block after "zuo" is not sorted.
const std::vector<std::string> kSyllables = {
    "a", "ai", "an", "ang", "ao", "ba", "bai", "ban", "bang", "bao", "bei", "ben", "beng", "bi",
    "bian", "biao", "bie", "bin", "bing", "bo", "bu", "ca", "cai", "can", "cang", "cao", "ce",
    "ceng", "cha", "chai", "chan", "chang", "chao", "che", "chen", "cheng", "chi", "chong",
    "chou", "chu", "chuai", "chuan", "chuang", "chui", "chun", "chuo", "ci", "cong", "cou",
    "cu", "cuan", "cui", "cun", "cuo", "da", "dai", "dan", "dang", "dao", "de", "deng", "di",
    "dian", "diao", "die", "ding", "diu", "dong", "dou", "du", "duan", "dui", "dun", "duo", "e",
    "en", "er", "fa", "fan", "fang", "fei", "fen", "feng", "fo", "fou", "fu", "ga", "gai", "gan",
    "gang", "gao", "ge", "gei", "gen", "geng", "gong", "gou", "gu", "gua", "guai", "guan",
    "guang", "gui", "gun", "guo", "ha", "hai", "han", "hang", "hao", "he", "hei", "hen", "heng",
    "hong", "hou", "hu", "hua", "huai", "huan", "huang", "hui", "hun", "huo", "ji", "jia",
    "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong", "jiu", "ju", "juan", "jue", "jun",
    "ka", "kai", "kan", "kang", "kao", "ke", "ken", "keng", "kong", "kou", "ku", "kua", "kuai",
    "kuan", "kuang", "kui", "kun", "kuo", "la", "lai", "lan", "lang", "lao", "le", "lei", "leng",
    "li", "lia", "lian", "liang", "liao", "lie", "lin", "ling", "liu", "long", "lou", "lu",
    "luan", "lue", "lun", "luo", "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng",
    "mi", "mian", "miao", "mie", "min", "ming", "miu", "mo", "mou", "mu", "na", "nai", "nan",
    "nang", "nao", "ne", "nei", "nen", "neng", "ni", "nian", "niang", "niao", "nie", "nin",
    "ning", "niu", "nong", "nu", "nuan", "nue", "nuo", "o", "ou", "pa", "pai", "pan", "pang",
    "pao", "pei", "pen", "peng", "pi", "pian", "piao", "pie", "pin", "ping", "po", "pu", "qi",
    "qia", "qian", "qiang", "qiao", "qie", "qin", "qing", "qiong", "qiu", "qu", "quan", "que",
    "qun", "ran", "rang", "rao", "re", "ren", "reng", "ri", "rong", "rou", "ru", "ruan", "rui",
    "run", "ruo", "sa", "sai", "san", "sang", "sao", "se", "sen", "seng", "sha", "shai", "shan",
    "shang", "shao", "she", "shen", "sheng", "shi", "shou", "shu", "shua", "shuai", "shuan",
    "shuang", "shui", "shun", "shuo", "si", "song", "sou", "su", "suan", "sui", "sun", "suo",
    "ta", "tai", "tan", "tang", "tao", "te", "teng", "ti", "tian", "tiao", "tie", "ting", "tong",
    "tou", "tu", "tuan", "tui", "tun", "tuo", "wa", "wai", "wan", "wang", "wei", "wen", "weng",
    "wo", "wu", "xi", "xia", "xian", "xiang", "xiao", "xie", "xin", "xing", "xiong", "xiu", "xu",
    "xuan", "xue", "xun", "ya", "yan", "yang", "yao", "ye", "yi", "yin", "ying", "yo", "yong",
    "you", "yu", "yuan", "yue", "yun", "za", "zai", "zan", "zang", "zao", "ze", "zei", "zen",
    "zeng", "zha", "zhai", "zhan", "zhang", "zhao", "zhe", "zhen", "zheng", "zhi", "zhong",
    "zhou", "zhu", "zhua", "zhuai", "zhuan", "zhuang", "zhui", "zhun", "zhuo", "zi", "zong",
    "zou", "zu", "zuan", "zui", "zun", "zuo",
    // added after the alphabetical block
    "ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};

// Readings that win over the transliterator's.
const std::vector<std::pair<const char*, const char*>> kFixedReadings = {
    // The house rules for the most frequent polyphonic characters.
    {"行", "hang"}, {"长", "zhang"}, {"長", "zhang"}, {"重", "zhong"}, {"還", "huan"},
    {"还", "huan"}, {"的", "de"}, {"得", "de"}, {"了", "le"}, {"乐", "le"}, {"樂", "le"},
    {"绿", "lv"}, {"綠", "lv"}, {"女", "nv"}, {"商", "shang"}, {"超", "chao"},
    // Goods names: 人参/海参, 调料/调和油, 果脯/肉脯, 番茄, 蛤蜊, 汤匙, 什锦, 旺仔/湾仔,
    // 削皮器, 嚼片, 桔子, 止咳, 肋排, 乙炔.
    {"参", "shen"}, {"參", "shen"}, {"调", "tiao"}, {"調", "tiao"}, {"脯", "fu"},
    {"茄", "qie"}, {"蛤", "ge"}, {"匙", "chi"}, {"什", "shi"}, {"仔", "zai"}, {"削", "xiao"},
    {"嚼", "jiao"}, {"桔", "ju"}, {"咳", "ke"}, {"肋", "lei"}, {"炔", "que"},
    // Person and place names: the surnames 曾, 翟, 阚, 缪; 成都, 厦门, 著名.
    {"曾", "zeng"}, {"翟", "zhai"}, {"阚", "kan"}, {"闞", "kan"}, {"缪", "miao"},
    {"繆", "miao"}, {"都", "du"}, {"厦", "xia"}, {"廈", "xia"}, {"著", "zhu"},
    // The everyday reading where the transliterator gives a rarer or a literary one.
    {"地", "di"}, {"剥", "bao"}, {"泊", "bo"}, {"掺", "chan"}, {"傀", "kui"}, {"潦", "liao"},
    {"埔", "pu"}, {"谁", "shui"}, {"伺", "si"}, {"似", "si"}, {"拓", "tuo"}, {"钥", "yao"},
    {"轧", "zha"}, {"辗", "zhan"}, {"椎", "zhui"}, {"琢", "zhuo"}, {"柞", "zuo"},
    {"貉", "he"}, {"迂", "yu"}, {"吁", "yu"}, {"藉", "jie"}, {"咯", "ka"}, {"嗽", "sou"},
};

// Characters that get no reading, so that they vanish from a code (or show as "?").
const std::vector<const char*> kWithoutReading = {"佛", "给", "髟"};

// Syllables the transliterator can give that the list lacks: the nearest listed one
// with the same initial.
const std::map<std::string, std::string> kSpelledOtherwise = {
    {"lve", "lue"}, {"nve", "nue"}, {"pou", "po"},  {"shei", "shui"}, {"kei", "ke"},
    {"den", "deng"}, {"chua", "chuai"}, {"hm", "hen"}, {"eng", "en"},  {"lo", "luo"},
    {"nun", "nen"}, {"rua", "ruo"},    {"fiao", "fei"}, {"ng", "en"},   {"hng", "heng"},
};

std::u32string Utf8ToCodePoints(const char* s)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    std::u32string out;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
        out.push_back(static_cast<char32_t>(u.char32At(i)));
    return out;
}

char32_t SingleCodePoint(const char* s)
{
    const std::u32string cps = Utf8ToCodePoints(s);
    if (cps.size() != 1) {
        std::fprintf(stderr, "not one character: %s\n", s);
        std::exit(2);
    }
    return cps[0];
}

// Tone marks dropped, ü as v, lower case: "lǜ" -> "lv".
std::string Toneless(const icu::UnicodeString& latin)
{
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
    icu::UnicodeString d = nfd->normalize(latin, err);
    if (U_FAILURE(err))
        return {};
    std::string out;
    for (int32_t i = 0; i < d.length(); ++i) {
        const char16_t c = d.charAt(i);
        if (c == 0x0308 && !out.empty() && out.back() == 'u')
            out.back() = 'v';
        else if (c >= 'a' && c <= 'z')
            out.push_back(static_cast<char>(c));
        else if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (u_getCombiningClass(c) == 0)
            return {};  // something that is not a plain syllable
    }
    return out;
}

}  // namespace

int main()
{
    std::map<std::string, int> number;
    for (size_t i = 0; i < kSyllables.size(); ++i)
        number.emplace(kSyllables[i], static_cast<int>(i) + 1);
    if (kSyllables.size() != 405 || number.size() != 405) {
        std::fprintf(stderr, "syllable list must hold 405 different syllables\n");
        return 2;
    }

    std::map<char32_t, int> fixed;
    for (const auto& [ch, syl] : kFixedReadings) {
        const auto it = number.find(syl);
        if (it == number.end()) {
            std::fprintf(stderr, "fixed reading %s of %s is not a listed syllable\n", syl, ch);
            return 2;
        }
        fixed[SingleCodePoint(ch)] = it->second;
    }
    std::set<char32_t> without;
    for (const char* ch : kWithoutReading)
        without.insert(SingleCodePoint(ch));

    UErrorCode err = U_ZERO_ERROR;
    UConverter* gbk = ucnv_open("GBK", &err);
    ucnv_setToUCallBack(gbk, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::unique_ptr<icu::Transliterator> hanLatin(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, err));
    if (U_FAILURE(err)) {
        std::fprintf(stderr, "ICU: %s\n", u_errorName(err));
        return 2;
    }

    constexpr int kLeads = 0xFE - 0x81 + 1;
    constexpr int kTrails = 0xFE - 0x40 + 1;
    std::vector<int> index(kLeads * kTrails, 0);
    std::set<char32_t> fixedSeen;
    int withReading = 0;
    int hanWithout = 0;
    bool ok = true;

    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            UChar buf[4];
            err = U_ZERO_ERROR;
            ucnv_resetToUnicode(gbk);
            const int32_t n = ucnv_toUChars(gbk, buf, 4, bytes, 2, &err);
            if (U_FAILURE(err) || n <= 0)
                continue;  // not assigned in GBK
            UChar32 cp;
            U16_GET(buf, 0, 0, n, cp);
            if (uscript_getScript(cp, &err) != USCRIPT_HAN)
                continue;

            const bool inGb2312 = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1;
            int syllable = 0;
            if (without.count(static_cast<char32_t>(cp))) {
                syllable = 0;
            } else if (const auto f = fixed.find(static_cast<char32_t>(cp)); f != fixed.end()) {
                syllable = f->second;
                fixedSeen.insert(f->first);
            } else {
                icu::UnicodeString text(cp);
                hanLatin->transliterate(text);
                std::string s = (text == icu::UnicodeString(cp)) ? std::string() : Toneless(text);
                if (const auto other = kSpelledOtherwise.find(s); other != kSpelledOtherwise.end())
                    s = other->second;
                if (const auto it = number.find(s); it != number.end())
                    syllable = it->second;
                else if (!s.empty())
                    std::fprintf(stderr, "%02X%02X U+%04X: unlisted syllable \"%s\"\n", lead,
                                 trail, static_cast<unsigned>(cp), s.c_str());
            }
            if (syllable == 0) {
                ++hanWithout;
                if (inGb2312 && !without.count(static_cast<char32_t>(cp))) {
                    std::fprintf(stderr, "%02X%02X U+%04X (GB2312) has no reading\n", lead,
                                 trail, static_cast<unsigned>(cp));
                    ok = false;
                }
            } else {
                ++withReading;
            }
            index[(lead - 0x81) * kTrails + (trail - 0x40)] = syllable;
        }
    }
    ucnv_close(gbk);

    for (const auto& [cp, syl] : fixed) {
        if (!fixedSeen.count(cp)) {
            std::fprintf(stderr, "fixed reading for U+%04X never applied\n",
                         static_cast<unsigned>(cp));
            ok = false;
        }
    }
    if (!ok)
        return 1;
    std::fprintf(stderr, "%d characters with a reading, %d Hanzi without\n", withReading,
                 hanWithout);

    std::printf("// Generated by tools/gen-imcode/gen_imcode.cpp; do not edit by hand.\n"
                "// Readings: ICU Han-Latin plus the reviewed fixed readings of the generator.\n"
                "\n"
                "static const char* const kImSyllables[%zu] = {\n",
                kSyllables.size());
    for (size_t i = 0; i < kSyllables.size(); ++i)
        std::printf("%s\"%s\",%s", i % 12 == 0 ? "    " : " ", kSyllables[i].c_str(),
                    (i % 12 == 11 || i + 1 == kSyllables.size()) ? "\n" : "");
    std::printf("};\n\n"
                "// Entry 191 * (lead - 0x81) + (trail - 0x40): syllable number, 0 = no reading.\n"
                "static const unsigned short kImCharIndex[%d] = {\n",
                kLeads * kTrails);
    for (int lead = 0; lead < kLeads; ++lead) {
        std::printf("    // lead byte 0x%02X\n", lead + 0x81);
        for (int trail = 0; trail < kTrails; ++trail)
            std::printf("%s%d,%s", trail % 16 == 0 ? "    " : " ", index[lead * kTrails + trail],
                        (trail % 16 == 15 || trail + 1 == kTrails) ? "\n" : "");
    }
    std::printf("};\n");
    return 0;
}
