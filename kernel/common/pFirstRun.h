#pragma once
// A new store's first day: what is still missing before the first purchase and sale (the
// shop's own name, somebody to handle documents, operators besides the administrator), and
// the few rows `vona-admin create` can fill in at once.
#include <QString>

class TDBOperator;

// The shop name the schema starts with.
inline const QString DefaultCompanyName = QStringLiteral("我的超市");

struct TFirstRunState {
    bool CompanySet = false; // the shop's name is its own, not the schema's
    int StaffCount = 0;      // staff members not stopped
    int OperatorCount = 0;   // operators, the administrator included
    int ChangeTypeCount = 0; // reasons of other stock changes (a new database has the usual ones)
    int CostTypeCount = 0;   // kinds of other income and expense

    // Nobody but the administrator and no staff member yet: the store has not started.
    bool Fresh() const { return StaffCount == 0 && OperatorCount <= 1; }
};

TFirstRunState LoadFirstRunState(TDBOperator &db);

// The shop's name (trimmed; empty leaves it as it is).
void SetCompanyName(TDBOperator &db, const QString &name);

// The store's first staff member, numbered "01" and made the default; returns the number.
// Empty name: nothing is added and the result is empty. Refused (TRefused) when staff members
// exist already.
QString AddFirstStaff(TDBOperator &db, const QString &name);
