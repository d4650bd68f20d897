#pragma once
// The member search box of the card windows (recharge, points, card change, state, exchange):
// Enter searches for the typed text, several matches open the member pick list, and the chosen
// member comes out of memberChosen. Each window only says what it fills with the row.
//
//     edtSearch = new TMemberFinder(box, "edtSearch", TMemberSearch::Contains, TMemberNotFound::Refuse);
//     connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) { ... });
#include "FormLayout.h"
#include "RowSet.h"

#include <QLineEdit>
#include <QList>
#include <initializer_list>
#include <utility>

class QGroupBox;
class QLabel;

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

// The finder alone in a titled group box, as the card windows open.
QGroupBox *MemberSearchBox(QWidget *parent, const QString &title, TMemberFinder *finder);

// What a card window shows of the chosen member: the caption, the column of the finder's rows
// and the label's object name.
struct TMemberValue {
    QString Caption;
    QString Column;
    const char *Name;
};

// The labels of the chosen member's values, declared once per window and filled from
// memberChosen:
//
//     Values = TMemberValues(this, {{QStringLiteral("会员编号："), QStringLiteral("memid"), "lblMemID"}, ...});
//     QGroupBox *info = Values.grid().field(QStringLiteral("更改状态"), cbState).box(QStringLiteral("会员信息"), this);
//     connect(edtSearch, &TMemberFinder::memberChosen, this, [this](const RowSet &rs, int row) { Values.fill(rs, row); });
class TMemberValues {
public:
    TMemberValues() = default;
    TMemberValues(QWidget *parent, std::initializer_list<TMemberValue> values);

    QLabel *label(const char *name) const;
    // The values as labelled fields; a window adds its own fields before it makes the box.
    FormUi::TFieldGrid grid(int columns = 1) const;
    void fill(const RowSet &rows, int row) const;
    void clear() const;

private:
    QList<std::pair<TMemberValue, QLabel *>> m_values;
};
