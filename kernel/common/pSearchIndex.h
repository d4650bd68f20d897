#pragma once
// In-memory search over the goods catalogue and the member list.
//
// A contains-match (`upper(col) like '%text%'`) cannot use a database index, so every look-up by a
// fragment read the whole catalogue. The index holds the searched columns of every goods item,
// unit and member once per attachment, with the positions of each one- and two-character
// sequence, and answers which rows match in the order the lists show them. The callers then read
// the columns they show for just those rows by key. An answer is the same as the statement it
// replaces would give on the same data; the statements stay as the reference (and as the path
// taken when the index is switched off).
//
// Never stale: triggers on the searched tables write the changing transaction's number into
// `searchstamp` in the same transaction. Before each search one cheap statement reads a
// signature of that table (row count and sum of numbers, which only grow as changes commit);
// when it differs from the one read with the index's data, the index is read again.
#include "pSearch.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "pDBOperator.h"

// Texts of many rows with a fixed number of fields, kept in one pool, and the rows holding each
// one- and two-character sequence of the upper-cased fields.
class TTextIndex {
public:
    explicit TTextIndex(int fieldCount = 1) : FFields(fieldCount) {}
    void Clear(int fieldCount);
    // Appends a row; a null QString (isNull()) is a NULL column that no pattern matches.
    int Add(const QList<QString> &fields);
    void Finish(); // builds the sequence lists; call once after the last Add
    int Count() const { return FRowCount; }

    bool IsNull(int row, int field) const { return span(row, field, false).Off < 0; }
    QStringView Text(int row, int field, bool upper) const;
    // The column (upper-cased as the database does when `upperColumn`) contains `needle`.
    bool Contains(int row, int field, QStringView needle, bool upperColumn) const;

    // Rows that may contain `upperNeedle` in some upper-cased field, ascending: a superset of
    // the matches. An empty needle gives every row.
    struct Candidates {
        const quint32 *Rows = nullptr;
        int Count = 0;
        bool All = false;
        int size() const { return Count; }
        int at(int i) const { return All ? i : int(Rows[i]); }
    };
    Candidates Find(QStringView upperNeedle) const;

    size_t MemoryBytes() const;

private:
    struct Span {
        qint32 Off = -1;
        qint32 Len = 0;
    };
    Span span(int row, int field, bool upper) const { return FSpans[(size_t(row) * FFields + field) * 2 + (upper ? 1 : 0)]; }
    int slot(quint32 key) const; // -1: no row holds the sequence

    int FFields;
    int FRowCount = 0;
    std::vector<char16_t> FPool;
    std::vector<Span> FSpans; // per row and field: as stored, upper-cased
    // Sequence lists: a slot per sequence (plain ASCII ones in a table, the rest in a hash),
    // each slot with its range of rows in FPost.
    std::vector<qint32> FAsciiSlot;
    QHash<quint32, qint32> FOtherSlot;
    std::vector<quint32> FSlotStart; // slots + 1 entries
    std::vector<quint32> FPost;
};

// Compares two texts as the database orders them: by code point, the shorter padded with spaces.
int CompareAsStored(QStringView a, QStringView b);

// Upper-cases as the database's UPPER does: character by character.
QString DatabaseUpper(QStringView text);

// How a column is compared with the typed text (see LikeCondition/ContainsPattern):
// the column upper-cased or as stored, the pattern upper-cased or as typed.
struct TMatchRule {
    bool UpperColumn = true;
    bool UpperPattern = true;
};

// The searched columns of the catalogue: goods in number order, each goods item's units base
// unit first, then by unit code.
class TGoodsIndex {
public:
    enum Field { GoodsID, GoodsName, SimpleCode, CategoryID };

    struct Query {
        QString Text; // as the caller would bind it, before escaping (trimmed by the caller)
        TMatchRule Goods;   // number, name and simple code
        bool Barcodes = true;
        TMatchRule Barcode; // the unit's barcode
        // Rows to keep among the matches (goods position, unit position); empty: all.
        std::function<bool(int goods, int unit)> Keep;
        int Offset = 0;
        int Limit = 0; // 0: all
    };

    // Unit ids (goodsunitdetail.ID) of the matching rows in list order.
    QVector<int> Find(const Query &q) const;

    int GoodsOfUnit(int unit) const { return FUnitGoods[size_t(unit)]; }
    int IsStop(int goods) const { return FGoodsFlags[size_t(goods)].IsStop; }       // -1: NULL
    int IsStorage(int goods) const { return FGoodsFlags[size_t(goods)].IsStorage; } // -1: NULL
    bool CategoryKnown(int goods) const { return FGoodsFlags[size_t(goods)].CategoryKnown; }
    QStringView Category(int goods, bool upper) const { return FGoods.Text(goods, CategoryID, upper); }
    bool CategoryIsNull(int goods) const { return FGoods.IsNull(goods, CategoryID); }
    int IsBase(int unit) const { return FUnitBase[size_t(unit)]; } // -1: NULL
    int GoodsCount() const { return FGoods.Count(); }
    int UnitCount() const { return int(FUnitIds.size()); }
    size_t MemoryBytes() const;

    // Reads the catalogue (inside the caller's transaction, if any).
    void Load(TDBOperator &db);

private:
    struct Flags {
        qint8 IsStop = -1;
        qint8 IsStorage = -1;
        bool CategoryKnown = false;
    };
    TTextIndex FGoods{4};   // goodsid, goodsname, simplecode, categoryid
    TTextIndex FBarcodes{1};
    std::vector<Flags> FGoodsFlags;
    std::vector<qint32> FGoodsFirstUnit; // GoodsCount() + 1 entries
    std::vector<qint32> FUnitGoods;
    std::vector<qint32> FUnitIds;
    std::vector<qint8> FUnitBase;
};

// The searched columns of the members in card number order: card number, name, simple code,
// telephone, card id, and the category and state the lists filter by.
class TMemberIndex {
public:
    enum Field { MemID, MemName, SimpleCode, Tel, CardID, Category, State };
    // Card numbers of the members where any of `fields` matches, in card number order.
    QStringList Find(const QString &text, const QList<Field> &fields, TMatchRule rule,
                     const std::function<bool(int member)> &keep, int offset, int limit) const;
    QStringView Text(int member, Field f) const { return FText.Text(member, f, false); }
    bool IsNull(int member, Field f) const { return FText.IsNull(member, f); }
    int Count() const { return FText.Count(); }
    size_t MemoryBytes() const { return FText.MemoryBytes(); }
    void Load(TDBOperator &db);

private:
    TTextIndex FText{7};
};

// Runs `use` with the current index of the database behind `db` and returns true; returns false
// when there is none to use yet, and the caller then searches by statement (same answer).
// Until StartSearchIndexReading, the index is read here when missing or out of date (inside the
// caller's transaction, if any). After it, indexes are read only in the background: a search
// that finds the index missing or behind a committed change asks for it to be read again and
// is answered by statement meanwhile. Throws DbError like any statement.
// One index of each kind per process, whichever library searches.
[[nodiscard]] bool WithGoodsIndex(TDBOperator &db, const std::function<void(const TGoodsIndex &)> &use);
[[nodiscard]] bool WithMemberIndex(TDBOperator &db, const std::function<void(const TMemberIndex &)> &use);

// From now on the indexes of the database behind `db` are read off the caller's thread, each
// time through an attachment of its own; both are read at once. Called after the login, so the
// first look-up never waits for the catalogue.
void StartSearchIndexReading(TDBOperator &db);
// Ends background reading, waiting for a read under way (before the attachment closes).
void StopSearchIndexReading();
// Waits until no background read is under way (or one is held).
void WaitForSearchIndexReading();
// Keeps background reads from starting until released (tests look at the searches meanwhile).
void HoldSearchIndexReading(bool hold);

// `searchstamp` gains a row per transaction that changes a searched column. When a kind holds more
// than `above` rows, folds them into one, in a short transaction of its own (nothing is done
// inside the caller's transaction). The signature a search compares keeps growing across the
// fold: the new row is worth more than the rows it replaces and can never be a transaction's
// number, so no attachment's index can take a later state for the one it was read from.
// Returns how many rows were folded. Throws DbError (nothing changed then), e.g. when
// another workstation folds at the same moment.
constexpr int SearchStampKeep = 5000;
int PruneSearchStamps(TDBOperator &db, int above = SearchStampKeep);

// Searches go through the indexes unless switched off (the tests compare both ways).
bool SearchIndexEnabled();
void SetSearchIndexEnabled(bool on);
// How many times an index (goods or members) was read from the database in this process.
int SearchIndexBuilds();
// How many searches an index answered (the others went by statement).
int SearchIndexAnswers();

// The rows of `select <columns> <fromWhere> <idColumn> in (...)` for the given ids, in the order
// of `ids`: how a search through the index reads what the list shows. `fromWhere` ends with
// "where " or "and "; `args` holds its other values. Reads a bounded number of keys per statement.
RowSet RowsByIds(TDBOperator &db, const QString &columns, const QString &fromWhere, const QString &idColumn,
                 const QVector<int> &ids, const SqlArgs &args = {});
RowSet RowsByIds(TDBOperator &db, const QString &columns, const QString &fromWhere, const QString &idColumn,
                 const QStringList &ids, const SqlArgs &args = {});
