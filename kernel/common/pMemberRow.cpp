/*
 * Builds the full column map that a new memberinfo row starts from. It holds the card number;
 * empty text for names, codes, contact details and dates; state "正常"; and fixed starting numbers
 * for points, balance, purchases, rebate and flags. Each call returns a new TRowValues for the
 * caller to adjust before writing.
 */
#include "pMemberRow.h"

TRowValues NewMemberRow(const QString &memID)
{
    // One empty QString is shared by the blank text columns. Only mcategoryid gets an invalid
    // QVariant instead.
    const QString none;
    // Integral and balance start at 0, and no log or adjustment rows exist yet, so a new card
    // agrees with the ledger check's points and stored-value rules.
    return TRowValues{{QStringLiteral("MemID"), memID},
                      {QStringLiteral("MemName"), none},
                      {QStringLiteral("SimpleCode"), none},
                      {QStringLiteral("MemLevelID"), none},
                      {QStringLiteral("psw"), none},
                      {QStringLiteral("Sex"), none},
                      {QStringLiteral("BirthdayType"), none},
                      {QStringLiteral("Birthday"), none},
                      {QStringLiteral("tel"), none},
                      {QStringLiteral("Address"), none},
                      {QStringLiteral("EMail"), none},
                      {QStringLiteral("CardType"), none},
                      {QStringLiteral("CardID"), none},
                      {QStringLiteral("State"), QStringLiteral("正常")},
                      {QStringLiteral("TotalIntegral"), 0},
                      {QStringLiteral("Integral"), 0},
                      {QStringLiteral("balance"), 0},
                      {QStringLiteral("mcategoryid"), QVariant()},
                      {QStringLiteral("TotalBuy"), 0},
                      {QStringLiteral("InDate"), none},
                      {QStringLiteral("exprisedate"), none},
                      {QStringLiteral("LastDate"), none},
                      {QStringLiteral("AutoUpgrade"), 1},
                      {QStringLiteral("Remark"), none},
                      {QStringLiteral("IsDef"), 0},
                      {QStringLiteral("MemRebate"), 1},
                      {QStringLiteral("IMCode"), none},
                      {QStringLiteral("PostCode"), none},
                      {QStringLiteral("IntroMemID"), none}};
}
