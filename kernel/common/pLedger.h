#pragma once
// The ledger check: proof that the running totals still agree with the documents.
//
// Stock per storage, members' and suppliers' stored value and members' points are kept as
// running totals that every save adjusts. CheckLedger recomputes each of them from the rows
// that justify it and lists every place where they differ. `vona-admin check` runs it; tests of
// anything that saves or removes documents end with
//
//     QCOMPARE(LedgerBreachTexts(CheckLedger(db)), QStringList());
//
// What must hold (a document's family is chosen by its transinfo.transtype):
//
// 1. Stock. GoodsStorageInfo.StorageCount of every goods item that keeps stock (isstorage<>0)
//    equals, for its storage, the sum over the lines (transdetail) of all documents:
//      - sales family ("销售…", "POS…") and "积分兑换": minus factnum (factnum is stored with
//        the document's sign, so a return adds back);
//      - "仓库调拨": minus factnum in storageid, plus factnum in istorageid;
//      - every other document (purchases, stocktaking, other stock changes, split and
//        assembly): plus factnum in storageid;
//    plus the recorded 'stock' changes (below). Quantities compare to a millionth.
// 2. Goods documents (families "采购…", "销售…", "POS…"):
//      - paidmoney equals the sum of CheckOutMoney of the money lines whose transcode is the
//        document's code (the lines of the document and of later settlements of it). Money
//        lines of a document therefore carry the document's sign, as paidmoney does;
//      - transmoney equals the sum of nmoney of its lines.
//    Every document: costmoney equals the sum of its lines' goodscost x factnum, each rounded
//    to the ten-thousandth (kept by triggers; the statistics read it).
// 3. Stored value. memberinfo.balance equals the member's deposits (fillmoneylog rows with
//    flag 0: FillMoney + AddMoney) minus the money lines in mode "02" of sales-family
//    documents whose csid is the member, plus the recorded 'memberbalance' changes.
//    supplierinfo.balance likewise with fillmoneylog flag 1 and purchase-family documents
//    ("采购…"), plus 'supplierbalance' changes. Money compares exactly.
// 4. Points. memberinfo.integral equals the sum of mintegralchangelog.mcintegral of the
//    member plus the recorded 'points' changes.
// 5. Nothing points at a missing document: every transdetail row's transcode is a document;
//    every money line's transcode is a document or a fillmoneylog code, and its paycode, when
//    not empty, is a paymenttransinfo code, a document or a fillmoneylog code; every points
//    log row's mctranscode, when not empty, is a document or a fillmoneylog code.
//
// Anything that sets or changes a total outside a document (an opening stock, an import, a
// balance moved between members, a clean-up that keeps some totals) records the change in the
// same transaction with RecordStockChange / RecordBalanceChange / RecordPointsChange, so the
// check still balances. A clean-up that empties the document tables and sets the totals to
// zero also empties ledgeradjust. Moving a member to a new card number moves its
// ledgeradjust rows as well (objectid of the member kinds).
#include "Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDBOperator;

struct TLedgerBreach {
    QString Rule;    // "库存", "库存汇总", "付款", "金额", "成本", "会员余额", "供货商余额", "积分", "缺少单据"
    QString Subject; // what is at fault: a document code, "storage/goods", a member, a row
    QString Detail;  // stored and expected values, or what is missing
};

// The condition on a stock row `s` (GoodsStorageInfo) whose kept figures for the current
// stock's footer (listed, stockvalue) are not what its goods, units and category make them.
QString KeptStockDiffers();
// The same for a goods row `g` (goodsinfo) and what it keeps for the unsold goods' footer
// (stocktotal, unsoldrows).
QString KeptGoodsDiffers();

// Every breach, in the order of the rules above; empty when the books agree. Reads only;
// throws DbError when the database cannot be read.
QList<TLedgerBreach> CheckLedger(TDBOperator &db);
// One line per breach: "[rule] subject: detail".
QStringList LedgerBreachTexts(const QList<TLedgerBreach> &breaches);

// Records a change made to a total outside any document (see above). Each runs in the
// caller's transaction; `reason` says what made the change (shown by nobody but the record),
// `sourceCode` an optional code it came with.
void RecordStockChange(TDBOperator &db, const QString &storageID, const QString &goodsID, double change,
                       const QString &reason, const QString &operID, const QString &sourceCode = {});
enum class TBalanceOwner { Member, Supplier };
void RecordBalanceChange(TDBOperator &db, TBalanceOwner owner, const QString &id, const Money &change,
                         const QString &reason, const QString &operID, const QString &sourceCode = {});
void RecordPointsChange(TDBOperator &db, const QString &memID, qint64 change, const QString &reason,
                        const QString &operID, const QString &sourceCode = {});
