/*
 * Keeps in-memory text indexes of goods, their units and members, so that contains-searches can be
 * answered without a statement. TTextIndex stores every field plain and upper-cased in one
 * character pool, and after Finish it lists, for each character and pair of characters, the rows
 * holding it; Find returns the rows of the rarest pair as candidates, and Contains confirms each
 * one. TGoodsIndex and TMemberIndex load their tables into it and filter the candidates. withIndex
 * hands over a cached index only while its signature (the count and sum of the searchstamp rows of
 * its kind) equals what the caller's transaction sees. After StartSearchIndexReading, a detached
 * thread reads indexes through an attachment of its own and shares them for the whole database;
 * otherwise an index is read through the caller's attachment and kept for it alone.
 */
#include "pSearchIndex.h"

#include "FbConnection.h"
#include "ProcessObject.h"
#include "pDBOperator.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <utility>
#include <future>
#include <limits>
#include <optional>

// ---- Upper-casing as the database does ----------------------------------------------------

QString DatabaseUpper(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // A surrogate pair is upper-cased as one code point and written back as a pair or as a single
    // unit, as the result needs; any other unit is upper-cased on its own.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::toUpper(QChar::surrogateToUcs4(c, text[i + 1]));
            if (QChar::requiresSurrogates(u)) {
                out += QChar(QChar::highSurrogate(u));
                out += QChar(QChar::lowSurrogate(u));
            } else {
                out += QChar(char16_t(u));
            }
            ++i;
        } else {
            out += c.toUpper();
        }
    }
    return out;
}

int CompareAsStored(QStringView a, QStringView b)
{
    // Code point order (UTF-16 order differs from it only between surrogates and U+E000..U+FFFF),
    // the shorter text padded with spaces.
    const auto key = [](char16_t u) -> quint32 { return u >= 0xE000 ? u - 0x800u : (u >= 0xD800 ? u + 0x2000u : u); };
    // For example, U+E000 gets key 0xD800 and a high surrogate 0xD800 gets 0xF800, so the
    // surrogate sorts after it, as its code point (at least U+10000) does; "ab" and "ab " compare
    // equal.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 x = key(i < a.size() ? a[i].unicode() : u' ');
        const quint32 y = key(i < b.size() ? b[i].unicode() : u' ');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// ---- TTextIndex ------------------------------------------------------------------------

namespace {

// A single character keeps its code in the low 16 bits with the high half zero; a pair puts its
// first character in the high half, so "AB" is 0x00410042.
constexpr quint32 unigram(char16_t c) { return c; }
constexpr quint32 bigram(char16_t a, char16_t b) { return (quint32(a) << 16) | b; }
// Keys of two plain ASCII characters (or one) go to a table: digits and letters are the most
// common and a hash would cost most of the build.
constexpr int AsciiSlots = 128 * 128 + 128;
// Pairs of ASCII units take slots 0..16383 (a*128+b) and single ASCII characters take
// 16384..16511; any other key gives -1 and goes to the hash. For example, "AB" gives 65*128+66 =
// 8386.
int asciiIndex(quint32 key)
{
    const quint32 a = key >> 16, b = key & 0xffff;
    if (a == 0)
        return b < 128 ? int(128 * 128 + b) : -1;
    return a < 128 && b < 128 ? int(a * 128 + b) : -1;
}

} // namespace

// Starts a new index of `fieldCount` fields per row; with the slot lists emptied, Find answers no
// non-empty text until Finish runs again.
void TTextIndex::Clear(int fieldCount)
{
    FFields = fieldCount;
    FRowCount = 0;
    FPool.clear();
    FSpans.clear();
    FAsciiSlot.clear();
    FOtherSlot.clear();
    FSlotStart.clear();
    FPost.clear();
}

int TTextIndex::Add(const QList<QString> &fields)
{
    for (int f = 0; f < FFields; ++f) {
        // Missing trailing fields count as NULL, and a null text stores no characters, only two
        // default spans, so Contains and Text read it back as NULL.
        const QString text = f < fields.size() ? fields.at(f) : QString();
        if (text.isNull()) {
            FSpans.push_back({});
            FSpans.push_back({});
            continue;
        }
        const auto append = [this](QStringView t) {
            Span s{qint32(FPool.size()), qint32(t.size())};
            FPool.insert(FPool.end(), t.utf16(), t.utf16() + t.size());
            return s;
        };
        const Span plain = append(text);
        const QString upper = DatabaseUpper(text);
        FSpans.push_back(plain);
        // When upper-casing changes nothing, both spans share the characters, so text already in
        // upper case is stored once.
        FSpans.push_back(upper == text ? plain : append(upper));
    }
    return FRowCount++;
}

// Call after the last Add: pass 1 gives each distinct key a slot in order of first appearance and
// records (slot, row) once per row; pass 2 is a counting sort of those pairs into FPost.
void TTextIndex::Finish()
{
    // Pass 1: each row's distinct sequences, numbered by slot.
    FAsciiSlot.assign(AsciiSlots, -1);
    FOtherSlot.clear();
    std::vector<quint32> counts;
    std::vector<std::pair<quint32, quint32>> pairs; // (slot, row), rows ascending
    pairs.reserve(size_t(FRowCount) * 24);
    std::vector<quint32> keys;
    QHash<quint32, qint32> other;
    for (int row = 0; row < FRowCount; ++row) {
        keys.clear();
        for (int f = 0; f < FFields; ++f) {
            // Only the upper-cased spans feed the lists, so Find must be given upper-cased text,
            // while Contains checks whichever form the search asks for.
            const Span s = span(row, f, true);
            if (s.Off < 0)
                continue;
            const char16_t *p = FPool.data() + s.Off;
            for (int i = 0; i < s.Len; ++i) {
                keys.push_back(unigram(p[i]));
                if (i + 1 < s.Len)
                    keys.push_back(bigram(p[i], p[i + 1]));
            }
        }
        // Sorting and de-duplicating keeps a row to one entry per slot; since rows are walked in
        // order, each slot's pairs arrive with rows ascending.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const quint32 key : keys) {
            const int a = asciiIndex(key);
            qint32 slot;
            if (a >= 0) {
                slot = FAsciiSlot[size_t(a)];
                if (slot < 0) {
                    slot = qint32(counts.size());
                    FAsciiSlot[size_t(a)] = slot;
                    counts.push_back(0);
                }
            } else {
                auto it = other.find(key);
                if (it == other.end()) {
                    it = other.insert(key, qint32(counts.size()));
                    counts.push_back(0);
                }
                slot = it.value();
            }
            ++counts[size_t(slot)];
            pairs.emplace_back(quint32(slot), quint32(row));
        }
    }
    FOtherSlot = std::move(other);
    // Pass 2: rows of each slot together, still ascending.
    FSlotStart.assign(counts.size() + 1, 0);
    // FSlotStart holds prefix sums: counts {2,1} give {0,2,3}, so slot 0's rows fill FPost[0..1]
    // and slot 1's row fills FPost[2].
    for (size_t i = 0; i < counts.size(); ++i)
        FSlotStart[i + 1] = FSlotStart[i] + counts[i];
    std::vector<quint32> fill(FSlotStart.begin(), FSlotStart.end() - 1);
    FPost.assign(pairs.size(), 0);
    for (const auto &[slot, row] : pairs)
        FPost[fill[slot]++] = row;
    FPool.shrink_to_fit();
    FSpans.shrink_to_fit();
}

// FAsciiSlot is empty before the first Finish, so then every key is unknown and gives -1.
int TTextIndex::slot(quint32 key) const
{
    const int a = asciiIndex(key);
    if (a >= 0)
        return FAsciiSlot.empty() ? -1 : FAsciiSlot[size_t(a)];
    const auto it = FOtherSlot.constFind(key);
    return it == FOtherSlot.cend() ? -1 : it.value();
}

QStringView TTextIndex::Text(int row, int field, bool upper) const
{
    const Span s = span(row, field, upper);
    if (s.Off < 0)
        return {};
    return QStringView(FPool.data() + s.Off, s.Len);
}

bool TTextIndex::Contains(int row, int field, QStringView needle, bool upperColumn) const
{
    const Span s = span(row, field, upperColumn);
    if (s.Off < 0)
        return false; // NULL matches no pattern, not even an empty one
    // An empty needle matches any non-NULL field, as "%%" does in the statement.
    if (needle.isEmpty())
        return true;
    return QStringView(FPool.data() + s.Off, s.Len).contains(needle);
}

// Candidates are a superset of the matches: each still has to be confirmed with Contains. Rows
// points into FPost and lives only as long as this index.
TTextIndex::Candidates TTextIndex::Find(QStringView upperNeedle) const
{
    Candidates c;
    if (upperNeedle.isEmpty()) {
        c.All = true;
        c.Count = FRowCount;
        return c;
    }
    // The rarest sequence of the text: every match holds it. A sequence no row holds means
    // nothing matches.
    QList<quint32> keys;
    // A one-character text is looked up by its single character; a longer one by its pairs only.
    // For example, "ABA" checks AB and BA and takes whichever has fewer rows.
    if (upperNeedle.size() == 1)
        keys << unigram(upperNeedle[0].unicode());
    for (qsizetype i = 0; i + 1 < upperNeedle.size(); ++i)
        keys << bigram(upperNeedle[i].unicode(), upperNeedle[i + 1].unicode());
    int best = -1;
    quint32 bestCount = 0;
    for (const quint32 key : std::as_const(keys)) {
        const int s = slot(key);
        // A pair that no row holds leaves the candidates empty, and the search stops there.
        if (s < 0)
            return c;
        const quint32 n = FSlotStart[size_t(s) + 1] - FSlotStart[size_t(s)];
        if (best < 0 || n < bestCount) {
            best = s;
            bestCount = n;
        }
    }
    c.Rows = FPost.data() + FSlotStart[size_t(best)];
    c.Count = int(bestCount);
    return c;
}

// An estimate: the hash is counted at its key and value plus 16 bytes for each entry of capacity.
size_t TTextIndex::MemoryBytes() const
{
    return FPool.capacity() * sizeof(char16_t) + FSpans.capacity() * sizeof(Span)
        + FAsciiSlot.capacity() * sizeof(qint32) + size_t(FOtherSlot.capacity()) * (sizeof(quint32) + sizeof(qint32) + 16)
        + FSlotStart.capacity() * sizeof(quint32) + FPost.capacity() * sizeof(quint32);
}

// ---- Goods ----------------------------------------------------------------------------

namespace {

// The pattern the statement would be given, without its '%' and escapes.
QString patternText(const QString &text, bool upper)
{
    // Upper-cased and cut in the same order as ContainsPattern, but unescaped, because Contains
    // searches for it literally.
    return (upper ? text.toUpper() : text).left(MaxSearchText);
}

// What the sequence lists are searched for: they hold upper-cased columns.
QString candidateText(const QString &pattern, bool upperColumn)
{
    // For a column compared as stored, any row holding the pattern holds its upper-cased form in
    // its upper span, so the candidates still include every match.
    return upperColumn ? pattern : DatabaseUpper(pattern);
}

qint8 flagOf(const QVariant &v)
{
    // NULL becomes -1, so an unset mark sorts below 0 and 1 in the "isbase desc" order.
    return v.isNull() ? qint8(-1) : qint8(v.toInt());
}

QString textOf(const QVariant &v)
{
    // NULL stays a null string, stored as NULL, while a non-null value whose text comes back null
    // becomes an empty string, so an empty column still matches an empty pattern.
    return v.isNull() ? QString() : (v.toString().isNull() ? QStringLiteral("") : v.toString());
}

} // namespace

void TGoodsIndex::Load(TDBOperator &db)
{
    FGoods.Clear(4);
    FBarcodes.Clear(1);
    FGoodsFlags.clear();
    FGoodsFirstUnit.clear();
    FUnitGoods.clear();
    FUnitIds.clear();
    FUnitBase.clear();

    // The categories apart (a few hundred rows) rather than joined to every goods row.
    QSet<QString> categories;
    for (const QVariantList &r : db.Query(QStringLiteral("select categoryid from goodscategory")).rows)
        categories.insert(r.at(0).toString());
    const RowSet goods = db.Query(QStringLiteral(
        "select goodsid,goodsname,simplecode,categoryid,isstop,isstorage from goodsinfo order by goodsid"));
    QHash<QString, int> position;
    position.reserve(goods.count());
    FGoodsFlags.reserve(size_t(goods.count()));
    // Goods are read in goodsid order, so a goods row number in FGoods, FGoodsFlags and position
    // is its place in that order; the third flag says whether the category exists.
    for (const QVariantList &r : goods.rows) {
        const QString id = textOf(r.at(0));
        position.insert(id, FGoods.Count());
        FGoods.Add({id, textOf(r.at(1)), textOf(r.at(2)), textOf(r.at(3))});
        FGoodsFlags.push_back({flagOf(r.at(4)), flagOf(r.at(5)), !r.at(3).isNull() && categories.contains(r.at(3).toString())});
    }
    // The goods' sequence lists are made on another thread while the units are read.
    std::future<void> goodsDone = std::async(std::launch::async, [this] { FGoods.Finish(); });
    // If the units' query throws, the guard waits for the goods thread before Load leaves, so no
    // thread is still writing FGoods once the caller sees the failure.
    struct TWait {
        std::future<void> &F;
        ~TWait() { if (F.valid()) F.wait(); }
    } wait{goodsDone};

    // Read in storage order and put in list order here: the engine's sort of every unit cost more
    // than reading them.
    const RowSet units = db.Query(QStringLiteral("select ID,goodsid,barcode,isbase,guincode from goodsunitdetail"));
    // Row points into units.rows, which stays alive until the end of Load.
    struct TUnitRow {
        qint32 Goods;
        qint8 Base;
        const QVariantList *Row;
    };
    std::vector<TUnitRow> order;
    order.reserve(size_t(units.count()));
    for (const QVariantList &r : units.rows) {
        const auto it = position.constFind(textOf(r.at(1)));
        if (it != position.cend()) // a unit of no goods item: no list shows it
            order.push_back({it.value(), flagOf(r.at(3)), &r});
    }
    // goods, then "isbase desc" (an unset mark last, as the engine sorts it), then unit code
    std::sort(order.begin(), order.end(), [](const TUnitRow &x, const TUnitRow &y) {
        if (x.Goods != y.Goods)
            return x.Goods < y.Goods;
        if (x.Base != y.Base)
            return x.Base > y.Base;
        return CompareAsStored(x.Row->at(4).toString(), y.Row->at(4).toString()) < 0;
    });
    FUnitGoods.reserve(order.size());
    // Units are added in sorted order, so a goods item's units are the range
    // FGoodsFirstUnit[g]..FGoodsFirstUnit[g+1], and a unit's number is also its row in FBarcodes.
    // For example, perGoods {2,0,1} gives {0,2,2,3}.
    FGoodsFirstUnit.assign(size_t(FGoods.Count()) + 1, 0);
    std::vector<qint32> perGoods(size_t(FGoods.Count()), 0);
    for (const TUnitRow &u : order) {
        FUnitGoods.push_back(u.Goods);
        FUnitIds.push_back(u.Row->at(0).toInt());
        FUnitBase.push_back(u.Base);
        FBarcodes.Add({textOf(u.Row->at(2))});
        ++perGoods[size_t(u.Goods)];
    }
    for (size_t g = 0; g < perGoods.size(); ++g)
        FGoodsFirstUnit[g + 1] = FGoodsFirstUnit[g] + perGoods[g];
    FBarcodes.Finish();
    // get() passes on an exception thrown by the goods thread's Finish.
    goodsDone.get();
}

// Merges the goods candidates with the barcode candidates in goods order. Units are sorted by
// goods, so the goods of the barcode candidates never go down. A goods item whose id, name or
// simple code matches gives all its units; otherwise only the units whose barcode matches. The
// category id is stored but not searched.
QVector<int> TGoodsIndex::Find(const Query &q) const
{
    QVector<int> out;
    const QString goodsPattern = patternText(q.Text, q.Goods.UpperPattern);
    const QString barcodePattern = patternText(q.Text, q.Barcode.UpperPattern);
    const TTextIndex::Candidates gc = FGoods.Find(candidateText(goodsPattern, q.Goods.UpperColumn));
    TTextIndex::Candidates uc;
    if (q.Barcodes)
        uc = FBarcodes.Find(candidateText(barcodePattern, q.Barcode.UpperColumn));

    const auto goodsMatches = [&](int g) {
        for (const Field f : {GoodsID, GoodsName, SimpleCode}) {
            if (FGoods.Contains(g, f, goodsPattern, q.Goods.UpperColumn))
                return true;
        }
        return false;
    };
    int skipped = 0;
    int ig = 0, iu = 0;
    std::vector<int> byBarcode;
    constexpr int None = std::numeric_limits<int>::max();
    for (;;) {
        const int gNext = ig < gc.size() ? gc.at(ig) : None;
        const int uNext = iu < uc.size() ? FUnitGoods[size_t(uc.at(iu))] : None;
        // None is larger than any row, so the smaller of the two heads is the next goods item, and
        // the loop ends once both lists are used up.
        const int g = std::min(gNext, uNext);
        if (g == None)
            break;
        bool whole = false;
        if (gNext == g) {
            whole = goodsMatches(g);
            ++ig;
        }
        byBarcode.clear();
        // All of this goods item's barcode candidates are consumed even when it matches whole, so
        // iu moves on to the next goods item.
        for (; iu < uc.size() && FUnitGoods[size_t(uc.at(iu))] == g; ++iu) {
            const int u = uc.at(iu);
            if (!whole && FBarcodes.Contains(u, 0, barcodePattern, q.Barcode.UpperColumn))
                byBarcode.push_back(u);
        }
        if (!whole && byBarcode.empty())
            continue;
        // Units come out in list order (base first, then unit code), not in candidate order;
        // Offset skips only units that pass Keep. For example, Offset 20 and Limit 20 give the
        // 21st to 40th.
        for (int u = FGoodsFirstUnit[size_t(g)]; u < FGoodsFirstUnit[size_t(g) + 1]; ++u) {
            if (!whole && std::find(byBarcode.begin(), byBarcode.end(), u) == byBarcode.end())
                continue;
            if (q.Keep && !q.Keep(g, u))
                continue;
            if (skipped < q.Offset) {
                ++skipped;
                continue;
            }
            out << FUnitIds[size_t(u)];
            if (q.Limit > 0 && out.size() >= q.Limit)
                return out;
        }
    }
    return out;
}

size_t TGoodsIndex::MemoryBytes() const
{
    return FGoods.MemoryBytes() + FBarcodes.MemoryBytes() + FGoodsFlags.capacity() * sizeof(Flags)
        + (FGoodsFirstUnit.capacity() + FUnitGoods.capacity() + FUnitIds.capacity()) * sizeof(qint32)
        + FUnitBase.capacity();
}

// ---- Members --------------------------------------------------------------------------

void TMemberIndex::Load(TDBOperator &db)
{
    FText.Clear(7);
    const RowSet rs = db.Query(QStringLiteral(
        "select memid,memname,simplecode,tel,cardid,mcategoryid,state from memberinfo order by memid"));
    for (const QVariantList &r : rs.rows) {
        FText.Add({textOf(r.at(0)), textOf(r.at(1)), textOf(r.at(2)), textOf(r.at(3)), textOf(r.at(4)),
                   textOf(r.at(5)), textOf(r.at(6))});
    }
    FText.Finish();
}

// The candidates come from all seven fields, so each one is confirmed against `fields` only, and
// the member id is returned for each hit.
QStringList TMemberIndex::Find(const QString &text, const QList<Field> &fields, TMatchRule rule,
                               const std::function<bool(int)> &keep, int offset, int limit) const
{
    QStringList out;
    const QString pattern = patternText(text, rule.UpperPattern);
    const TTextIndex::Candidates c = FText.Find(candidateText(pattern, rule.UpperColumn));
    int skipped = 0;
    for (int i = 0; i < c.size(); ++i) {
        const int m = c.at(i);
        const bool hit = std::any_of(fields.cbegin(), fields.cend(),
                                     [&](Field f) { return FText.Contains(m, f, pattern, rule.UpperColumn); });
        if (!hit || (keep && !keep(m)))
            continue;
        if (skipped < offset) {
            ++skipped;
            continue;
        }
        out << FText.Text(m, MemID, false).toString();
        if (limit > 0 && out.size() >= limit)
            break;
    }
    return out;
}

// ---- One index per attachment ----------------------------------------------------------

namespace {

// Held once per process (ProcessShared), not once per library that compiles this file: the
// counter, the purchase form and the goods list each link their own copy of the kernel, and
// would otherwise read and keep an index each.
struct TSearchSwitch {
    // The switch itself; Builds counts every index load and Answers every search answered from an
    // index.
    std::atomic<bool> On{true};
    std::atomic<int> Builds{0};
    std::atomic<int> Answers{0};
};

TSearchSwitch &searchSwitch()
{
    static TSearchSwitch &s = ProcessShared<TSearchSwitch>("vona.search.switch/1");
    return s;
}

// Either Attachment and Name are set (read by the caller) or Database is set (read in the
// background): publish and withIndex each clear the other.
template <class Index>
struct TCached {
    std::mutex Lock;
    // Read through the caller's attachment (no background reads started): valid for it only.
    std::weak_ptr<TFbConnection> Attachment;
    QString Name;
    // Read in the background: valid for every attachment of that database.
    QString Database;
    // A signature read from the table never has a count of -1, so the first use always loads.
    std::pair<qint64, qint64> Signature{-1, -1};
    std::shared_ptr<const Index> Data;
};

TCached<TGoodsIndex> &goodsCache()
{
    static TCached<TGoodsIndex> &c = ProcessShared<TCached<TGoodsIndex>>("vona.search.goods/2");
    return c;
}

TCached<TMemberIndex> &memberCache()
{
    static TCached<TMemberIndex> &c = ProcessShared<TCached<TMemberIndex>>("vona.search.members/2");
    return c;
}

constexpr int GoodsKind = 1;
constexpr int MemberKind = 2;

// The reads made off the window's thread, once background reading has been started.
struct TBackground {
    std::mutex Lock;
    std::condition_variable Changed;
    bool On = false;
    TFbConnectParams Params;
    // Held makes the reader wait before its next pass; a pass already running goes on to its end.
    // Failures counts passes that threw.
    int Wanted = 0; // kinds (bit 1 << kind) to read again
    bool Running = false;
    bool Held = false;
    int Failures = 0;
};

TBackground &background()
{
    static TBackground &b = ProcessShared<TBackground>("vona.search.background/1");
    return b;
}

// Any change to the rows of `kind` changes the count or the sum, so an index is trusted only while
// both equal the ones it was read with.
std::pair<qint64, qint64> readSignature(TDBOperator &db, int kind)
{
    const RowSet rs = db.Query(QStringLiteral("select count(*),coalesce(sum(txid),0) from searchstamp where kind=:k"),
                               SqlArgs{{QStringLiteral("k"), kind}});
    if (rs.isEmpty())
        return {0, 0};
    return {rs.rows.constFirst().at(0).toLongLong(), rs.rows.constFirst().at(1).toLongLong()};
}

template <class Index>
void publish(TCached<Index> &cache, std::shared_ptr<const Index> data, std::pair<qint64, qint64> signature,
             const QString &database)
{
    // The new index replaces the old one for later callers, while a caller still holding the old
    // shared pointer keeps using it.
    const std::lock_guard<std::mutex> hold(cache.Lock);
    cache.Data = std::move(data);
    cache.Signature = signature;
    cache.Database = database;
    cache.Attachment.reset();
    cache.Name.clear();
}

// One pass of the background reader: the wanted kinds, through an attachment of its own (the
// process's attachment has one transaction, used by the window's thread), each index with its
// signature in one transaction. The window keeps searching by statement meanwhile.
void readInBackground(const TFbConnectParams &params, int kinds)
{
    static std::atomic<int> serial{0};
    // Each pass opens its connection under a new name, so it never meets one that an earlier pass
    // left open.
    const QString name = QStringLiteral("vona.search.read.%1").arg(serial.fetch_add(1));
    TFbConnection::open(name, params);
    struct TClose {
        QString Name;
        ~TClose() { TFbConnection::close(Name); }
    } close{name};
    TDBOperator db;
    db.setConnectionName(name);
    TransGuard trans(db);
    if (kinds & (1 << GoodsKind)) {
        // The signature and the rows are read in the same transaction, so the signature describes
        // exactly the data that was loaded.
        const auto signature = readSignature(db, GoodsKind);
        auto fresh = std::make_shared<TGoodsIndex>();
        fresh->Load(db);
        searchSwitch().Builds.fetch_add(1);
        publish<TGoodsIndex>(goodsCache(), std::move(fresh), signature, params.database);
    }
    if (kinds & (1 << MemberKind)) {
        const auto signature = readSignature(db, MemberKind);
        auto fresh = std::make_shared<TMemberIndex>();
        fresh->Load(db);
        searchSwitch().Builds.fetch_add(1);
        publish<TMemberIndex>(memberCache(), std::move(fresh), signature, params.database);
    }
    trans.commit();
}

void backgroundLoop()
{
    TBackground &bg = background();
    std::unique_lock<std::mutex> lock(bg.Lock);
    for (;;) {
        // While held, the reader waits unless it is switched off; StopSearchIndexReading wakes it
        // this way.
        bg.Changed.wait(lock, [&] { return !bg.Held || !bg.On; });
        if (!bg.On || bg.Wanted == 0)
            break;
        // Kinds asked for during a pass stay in Wanted and are read in the next turn of the loop.
        const int kinds = std::exchange(bg.Wanted, 0);
        const TFbConnectParams params = bg.Params;
        lock.unlock();
        bool failed = false;
        try {
            readInBackground(params, kinds);
        } catch (const std::exception &e) {
            // Searches go on by statement; the next one that finds no index asks again.
            qWarning("search index not read: %s", e.what());
            failed = true;
        }
        lock.lock();
        if (failed)
            ++bg.Failures;
    }
    // Running is cleared under the same lock that wantInBackground checks, so a request made after
    // the loop has stopped starts a new thread rather than being lost.
    bg.Running = false;
    bg.Changed.notify_all();
}

// Asks the background reader for `kind` (starting its thread when none runs).
void wantInBackground(int kind)
{
    TBackground &bg = background();
    const std::lock_guard<std::mutex> lock(bg.Lock);
    if (!bg.On)
        return;
    bg.Wanted |= 1 << kind;
    if (bg.Running)
        return;
    bg.Running = true;
    std::thread(backgroundLoop).detach();
}

// Background reading is on for the database behind `attachment`.
bool readsInBackground(const std::shared_ptr<TFbConnection> &attachment)
{
    TBackground &bg = background();
    const std::lock_guard<std::mutex> lock(bg.Lock);
    return bg.On && attachment && attachment->params().database == bg.Params.database;
}

// Returns false when the caller must search by statement. In background mode the cached index is
// used only if it belongs to this database and its signature matches; otherwise the index is read
// through the caller's attachment while cache.Lock is held, so other callers wait for it.
template <class Index>
bool withIndex(TCached<Index> &cache, int kind, TDBOperator &db, const std::function<void(const Index &)> &use)
{
    const std::shared_ptr<TFbConnection> attachment = TFbConnection::find(db.connectionName());
    // The signature is read in the caller's transaction (or a short one of its own): what the
    // caller's statements would see.
    std::optional<TransGuard> trans;
    const bool ownTransaction = !db.InTransaction();
    if (ownTransaction)
        trans.emplace(db);
    const auto signature = readSignature(db, kind);
    std::shared_ptr<const Index> data;
    if (readsInBackground(attachment)) {
        bool readAgain = false;
        {
            const std::lock_guard<std::mutex> hold(cache.Lock);
            if (cache.Data && cache.Database == attachment->params().database && cache.Signature == signature)
                data = cache.Data;
            else
                // A state only the caller's open transaction sees (its own changes, or an old
                // snapshot) is left to the statements; a committed change is read again.
                readAgain = !cache.Data || ownTransaction;
        }
        // The caller's own transaction is left open; only the short one opened here ends before
        // `use` runs.
        if (trans)
            trans->commit();
        if (!data) {
            if (readAgain)
                wantInBackground(kind);
            return false;
        }
        searchSwitch().Answers.fetch_add(1);
        use(*data);
        return true;
    }
    {
        const std::lock_guard<std::mutex> hold(cache.Lock);
        // A connection closed and reopened under the same name is a new object, so it fails the
        // weak pointer comparison and is read again.
        const bool sameAttachment = attachment && cache.Data && cache.Name == db.connectionName()
            && cache.Attachment.lock() == attachment;
        if (!sameAttachment || signature != cache.Signature) {
            auto fresh = std::make_shared<Index>();
            fresh->Load(db);
            searchSwitch().Builds.fetch_add(1);
            cache.Data = std::move(fresh);
            cache.Signature = signature;
            cache.Attachment = attachment;
            cache.Name = db.connectionName();
            cache.Database.clear();
        }
        data = cache.Data;
    }
    if (trans)
        trans->commit();
    searchSwitch().Answers.fetch_add(1);
    use(*data);
    return true;
}

} // namespace

bool WithGoodsIndex(TDBOperator &db, const std::function<void(const TGoodsIndex &)> &use)
{
    return withIndex(goodsCache(), GoodsKind, db, use);
}

bool WithMemberIndex(TDBOperator &db, const std::function<void(const TMemberIndex &)> &use)
{
    return withIndex(memberCache(), MemberKind, db, use);
}

void StartSearchIndexReading(TDBOperator &db)
{
    const std::shared_ptr<TFbConnection> attachment = TFbConnection::find(db.connectionName());
    // A connection name with no attachment behind it leaves background reading off.
    if (!attachment)
        return;
    {
        TBackground &bg = background();
        const std::lock_guard<std::mutex> lock(bg.Lock);
        bg.On = true;
        // Params are copied so each pass can open its own attachment to the same database.
        bg.Params = attachment->params();
    }
    wantInBackground(GoodsKind);
    wantInBackground(MemberKind);
}

// Waits until the reader thread has ended; a pass in progress is not cut short.
void StopSearchIndexReading()
{
    TBackground &bg = background();
    std::unique_lock<std::mutex> lock(bg.Lock);
    bg.On = false;
    bg.Wanted = 0;
    bg.Changed.notify_all();
    bg.Changed.wait(lock, [&] { return !bg.Running; });
}

void WaitForSearchIndexReading()
{
    TBackground &bg = background();
    std::unique_lock<std::mutex> lock(bg.Lock);
    // Returns once no reader runs, or once it is held and so will not start another pass.
    bg.Changed.wait(lock, [&] { return !bg.Running || (bg.Held && bg.On); });
}

void HoldSearchIndexReading(bool hold)
{
    TBackground &bg = background();
    const std::lock_guard<std::mutex> lock(bg.Lock);
    bg.Held = hold;
    bg.Changed.notify_all();
}

// Returns 0 inside a transaction. Each kind with more than `above` rows is replaced by one row
// whose txid is max(sum + 1, 2^48), so the new sum is at least one more and the signature always
// changes. For example, 5 rows summing 100 with `above` 3 become one row of 2^48. Returns the
// number of rows deleted.
int PruneSearchStamps(TDBOperator &db, int above)
{
    if (db.InTransaction())
        return 0;
    // Transaction numbers stay below 2^48, so the folded row never meets a change's own row
    // (which the triggers would then update instead of adding).
    constexpr qint64 AboveAnyTransaction = qint64(1) << 48;
    TransGuard trans(db);
    // One snapshot: the rows summed are exactly the rows deleted; rows of transactions that
    // commit meanwhile are not seen, stay, and still add to the sum.
    const RowSet kinds = db.Query(QStringLiteral("select kind,count(*),sum(txid) from searchstamp group by kind"));
    int folded = 0;
    for (const QVariantList &r : kinds.rows) {
        const int rows = r.at(1).toInt();
        if (rows <= above)
            continue;
        const qint64 sum = r.at(2).toLongLong();
        db.Exec(QStringLiteral("delete from searchstamp where kind=:k"), SqlArgs{{QStringLiteral("k"), r.at(0)}});
        db.Exec(QStringLiteral("insert into searchstamp(kind,txid) values(:k,:t)"),
                SqlArgs{{QStringLiteral("k"), r.at(0)}, {QStringLiteral("t"), std::max(sum + 1, AboveAnyTransaction)}});
        folded += rows;
    }
    trans.commit();
    return folded;
}

// On is only stored and read here; nothing in withIndex checks it.
bool SearchIndexEnabled() { return searchSwitch().On.load(); }
void SetSearchIndexEnabled(bool on) { searchSwitch().On.store(on); }
int SearchIndexBuilds() { return searchSwitch().Builds.load(); }
int SearchIndexAnswers() { return searchSwitch().Answers.load(); }

namespace {

// `fromWhere` is followed directly by the id column, so it must end where a condition can start,
// such as "where" or "and". The id column is added as the last selected column to put the rows
// back in the order of `ids`, then removed.
RowSet rowsByKeys(TDBOperator &db, const QString &columns, const QString &fromWhere, const QString &idColumn,
                  const QVariantList &ids, const SqlArgs &args)
{
    // One statement text whatever the number of ids (prepared once): unused keys are NULL,
    // which "in" never matches.
    constexpr int Chunk = 64;
    static const QString keys = [] {
        QStringList k;
        for (int i = 0; i < Chunk; ++i)
            k << QStringLiteral(":k%1").arg(i);
        return k.join(u',');
    }();
    const QString sql = columns + u',' + idColumn + u' ' + fromWhere + idColumn + QStringLiteral(" in (") + keys + u')';
    QHash<QString, int> order;
    order.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        order.insert(ids.at(i).toString(), i);
    RowSet out;
    std::optional<TransGuard> trans;
    // Only a list of more than one chunk gets a transaction of its own.
    if (ids.size() > Chunk && !db.InTransaction())
        trans.emplace(db); // the parts see one state of the data
    // With 130 ids there are three queries (0..63, 64..127, and 128..129 padded with 62 NULLs);
    // with no ids the loop runs once anyway, which gives the column names.
    for (int from = 0; from == 0 || from < ids.size(); from += Chunk) {
        SqlArgs a = args;
        for (int i = 0; i < Chunk; ++i)
            a.add(QStringLiteral("k%1").arg(i), from + i < ids.size() ? ids.at(from + i) : QVariant());
        RowSet part = db.Query(sql, a);
        if (out.columns.isEmpty())
            out.columns = part.columns;
        out.rows += part.rows;
    }
    if (trans)
        trans->commit();
    if (out.columns.isEmpty())
        return out;
    const int idCol = int(out.columns.size()) - 1;
    // The sort is stable, so rows sharing an id keep the engine's order; an id listed twice takes
    // its last position, and a row whose id is not in the list goes last.
    std::stable_sort(out.rows.begin(), out.rows.end(), [&](const QVariantList &x, const QVariantList &y) {
        return order.value(x.at(idCol).toString(), INT_MAX) < order.value(y.at(idCol).toString(), INT_MAX);
    });
    out.columns.removeLast();
    for (QVariantList &r : out.rows) {
        if (!r.isEmpty())
            r.removeLast();
    }
    return out;
}

} // namespace

RowSet RowsByIds(TDBOperator &db, const QString &columns, const QString &fromWhere, const QString &idColumn,
                 const QVector<int> &ids, const SqlArgs &args)
{
    QVariantList keys;
    keys.reserve(ids.size());
    // Ids are passed as QVariants, and rows are put back in order by comparing the ids as text.
    for (const int id : ids)
        keys << id;
    return rowsByKeys(db, columns, fromWhere, idColumn, keys, args);
}

RowSet RowsByIds(TDBOperator &db, const QString &columns, const QString &fromWhere, const QString &idColumn,
                 const QStringList &ids, const SqlArgs &args)
{
    QVariantList keys;
    keys.reserve(ids.size());
    for (const QString &id : ids)
        keys << id;
    return rowsByKeys(db, columns, fromWhere, idColumn, keys, args);
}
