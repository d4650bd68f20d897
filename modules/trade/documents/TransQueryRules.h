#pragma once
// The goods document query: purchases or sales of a period with their lines and money lines,
// the values their printed forms need, and the removal of a stored document with every
// effect its settlement had.
#include "Money.h"
#include "RowSet.h"
#include "pRowPage.h"

#include <QDate>
#include <QList>
#include <utility>
#include <QString>
#include <QVariantMap>
#include <optional>

class TDBOperator;
struct TWorkContext;

// Which documents a query screen lists: its Tag.
enum class TTransFamily {
    Purchase = 0, // "采购%": the partner is a supplier
    Sale = 1,     // "销售%": the partner is a member
};

// "采购" or "销售": every type text of the family starts with it.
QString FamilyPrefix(TTransFamily family);
// The family of a stored type text; nullopt for a document of neither family.
std::optional<TTransFamily> FamilyOfType(const QString &transType);

struct TTransFilter {
    TTransFamily Family = TTransFamily::Purchase;
    QString TransType;  // one type text, or empty / "所有" for the whole family
    QDate From;         // both bounds inclusive, compared by day
    QDate To;
    QString PartnerID;  // empty: every partner
    QString CodeText;   // found anywhere in the code, literally
    QString ShopID;     // the documents of this storage; empty: every storage
};

// One row per document, newest first: every transinfo column plus storage, csname, opername,
// staffname, qkmoney (what is still owed: transmoney - paidmoney - offersmoney), tel, address
// and, for sales, the member's integral. A document whose staff member, partner, operator or
// storage row has gone is listed with those names empty. `page` reads a part of that list
// (the screen reads it as it scrolls); the default reads it whole.
RowSet QueryTransDocs(TDBOperator &db, const TTransFilter &f, const TRowPage &page = {});

// A document's place in that list.
struct TTransDocKey {
    QString TransDate;
    QString TransCode;
};
// The documents that follow `after` in the list, at most `limit` (0: all the rest): how the
// screen reads on from the last document it shows. Reading on costs the same wherever that
// document stands, and a document another workstation removes meanwhile shifts nothing.
RowSet QueryTransDocsAfter(TDBOperator &db, const TTransFilter &f, const TTransDocKey &after, int limit = 0);

// The whole list's footer from one aggregate statement: how many documents and the sums of
// their amount, paid, discount and owed money.
struct TTransDocsSummary {
    int Count = 0;
    Money TransMoney;
    Money PaidMoney;
    Money OffersMoney;
    Money QkMoney;
};
TTransDocsSummary TransDocsSummary(TDBOperator &db, const TTransFilter &f);

// The partner box: csid and csname of the suppliers or members; a non-empty text narrows them
// to those whose number, name, simple code (or, for members, telephone) contains it. A store has
// tens of thousands of members: they are found by a text only (none without one), the first
// MemberPartnerLimit by card number.
constexpr int MemberPartnerLimit = 200;
RowSet TransPartners(TDBOperator &db, TTransFamily family, const QString &text = {});

// The lines of a document with goodsname, unit, spec and barcode (sales also cgoodsid, the
// member's own goods number), in the order they were written.
RowSet TransDocLines(TDBOperator &db, TTransFamily family, const QString &code, const QString &partnerID = {});
// checkoutname and checkoutmoney per money line of the document (the printed forms' payments).
RowSet TransModeMoney(TDBOperator &db, const QString &code);
// Every money line of the document with its checkoutname (the row's detail panel).
RowSet TransMoneyLines(TDBOperator &db, const QString &code);

// (key, name) of every row, the rows of a lookup box.
QList<std::pair<QString, QString>> KeyNamePairs(const RowSet &rows, const QString &key, const QString &name);

// The shop's own name, address and telephone for printed forms (the companyinfo row).
RowSet CompanyInfoRow(TDBOperator &db);

// The variables of the printed document ("打印单据信息") for one row of QueryTransDocs.
QVariantMap TransDocPrintValues(TDBOperator &db, TTransFamily family, const RowSet &docs, int row);

// Removes a stored purchase or sale, in one transaction of its own, together with everything
// its settlement wrote, so stock, cost prices, points, stored value and money are as if the
// document had never been entered:
//  - stock of every line goes back (a return's negative quantities come back in), and a
//    purchase puts back each goods item's cost price as the line recorded it;
//  - a sale's points leave the member (integral and totalintegral) with their log rows, and
//    the member's level follows its points;
//  - change the document turned into stored value is taken back, with its deposit record;
//  - stored value the document spent (mode "02") is given back to the partner;
//  - the header, the lines and every money line of the document go;
//  - one log line names the document and the reason.
// Refused (TRefused, nothing changed): an unknown code, a document of another kind, a
// document without lines, an empty reason, a document that later payments were made against
// (their money and payment records would point at nothing), and a deposit of change that has
// been spent since (the partner's balance would turn negative).
// Database failures throw DbError; nothing is changed then either.
//
// Removals of other document kinds follow the same shape: check first, reverse every effect
// inside one TransGuard, log, commit.
void RemoveTransDocument(TDBOperator &db, const TWorkContext &ctx, const QString &code, const QString &reason);
