#pragma once
// The member search box of the card windows (recharge, points, card change, state, exchange):
// Enter searches for the typed text, several matches open the member pick list, and the chosen
// member comes out of memberChosen. Each window only says what it fills with the row.
//
//     edtSearch = new TMemberFinder(box, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Refuse);
//     connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) { ... });
#include "RowSet.h"

#include <QLineEdit>

enum class TMemberSearch {
    Contains, // the number, name, simple code or telephone contains the text
    Whole,    // one of them is the text (wild cards typed by the operator still work)
};

enum class TMemberNotFound {
    Quiet,  // nothing happens
    Refuse, // "查无此会员信息！", the focus stays in the box
};

class TMemberFinder : public QLineEdit {
    Q_OBJECT

public:
    TMemberFinder(QWidget *parent, const char *name, TMemberSearch kind, TMemberNotFound notFound, int pickWidth = 450);

    // Searches for the trimmed text (an empty text does nothing) and emits the chosen member.
    // A failure or refusal is shown in the finder's window. True when a member was chosen.
    bool search();

signals:
    // `rows` holds memid, memname, tel, cardtype, cardid, balance, integral, state, levelname.
    void memberChosen(const RowSet &rows, int row);

private:
    TMemberSearch m_kind;
    TMemberNotFound m_notFound;
    int m_pickWidth;
};
