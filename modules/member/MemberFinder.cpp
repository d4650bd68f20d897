/*
 * Provides the member search box that the card windows share, and the labels that show the chosen
 * member. TMemberFinder searches on Enter, with either the contains search or the whole-value
 * search. When several members match it opens the pick list, then emits memberChosen with the
 * result rows and the chosen index. TMemberValues pairs each declared value with its label, which
 * FormUi::Value finds by name. fill copies one row's columns into those labels, and grid lays them
 * out.
 */
#include "MemberFinder.h"

#include "MemCardRules.h"
#include "MemberUi.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TMemberFinder::TMemberFinder(QWidget *parent, const char *name, TMemberSearch kind, TMemberNotFound notFound,
                             int pickWidth)
    : QLineEdit(parent)
    , m_kind(kind)
    , m_notFound(notFound)
    , m_pickWidth(pickWidth)
{
    setObjectName(QLatin1StringView(name));
    setMaxLength(100);
    // This property marks the box as handling Enter itself.
    setProperty("ownEnter", true); // Enter searches instead of moving on
    connect(this, &QLineEdit::returnPressed, this, [this] { search(); });
}

bool TMemberFinder::search()
{
    bool chosen = false;
    // Errors and refusals inside the lambda are handled by GuardSlot for the window, so search
    // itself only reports whether a member was chosen.
    GuardSlot(window(), [&] {
        const QString text = this->text().trimmed();
        if (text.isEmpty())
            return;
        TDBOperator &db = DBOperator();
        // Whole searches for a column equal to the text, and the other kind searches for a column
        // containing it.
        const RowSet rs = m_kind == TMemberSearch::Whole ? FindMembersWhole(db, text) : FindMembers(db, text);
        if (rs.isEmpty()) {
            // Under Refuse the refusal names this box's object name as the field. Quiet just
            // returns false.
            if (m_notFound == TMemberNotFound::Refuse)
                throw TRefused(QStringLiteral("查无此会员信息！"), objectName());
            return;
        }
        int row = 0;
        // A single match is taken directly as row 0. With several, a negative index from the pick
        // list means it was cancelled, and nothing is emitted.
        if (rs.count() > 1) {
            row = MemberUi::PickMember(this, rs, m_pickWidth);
            if (row < 0)
                return;
        }
        // chosen is set just before emit, so the result is false for an empty text, no match and a
        // cancelled pick.
        chosen = true;
        emit memberChosen(rs, row);
    });
    return chosen;
}

QGroupBox *MemberSearchBox(QWidget *parent, const QString &title, TMemberFinder *finder)
{
    auto *box = new QGroupBox(title, parent);
    (new QVBoxLayout(box))->addWidget(finder);
    return box;
}

TMemberValues::TMemberValues(QWidget *parent, std::initializer_list<TMemberValue> values)
{
    // Each label is looked up once, here, by the value's object name under `parent`.
    for (const TMemberValue &v : values)
        m_values.append({v, FormUi::Value(parent, v.Name)});
}

QLabel *TMemberValues::label(const char *name) const
{
    // A linear search that compares C strings; an unknown name gives nullptr.
    for (const auto &[value, label] : m_values)
        if (qstrcmp(value.Name, name) == 0)
            return label;
    return nullptr;
}

FormUi::TFieldGrid TMemberValues::grid(int columns) const
{
    FormUi::TFieldGrid g(columns);
    // The fields keep the order in which the values were declared.
    for (const auto &[value, label] : m_values)
        g.field(value.Caption, label);
    return g;
}

void TMemberValues::fill(const RowSet &rows, int row) const
{
    // Each label shows its column's text in row `row`; the row must exist in `rows`.
    for (const auto &[value, label] : m_values)
        label->setText(rows.text(row, value.Column));
}

void TMemberValues::clear() const
{
    for (const auto &[value, label] : m_values)
        label->clear();
}
