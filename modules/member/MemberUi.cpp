/*
 * Shared helpers for the member windows. Combos carry each row's id as item data, so SelectID and
 * CurrentID work by id rather than by shown text. The opener's list is refreshed through a
 * meta-object call, so any window with a matching LoadData slot is served. A date mask is checked
 * by an event filter that waits until the focus has moved before showing its refusal.
 */
#include "MemberUi.h"

#include "MemberRules.h"
#include "PopDBGrid.h"
#include "pFormGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace MemberUi {

void FillCombo(QComboBox *box, const RowSet &rows, const QString &idColumn, const QString &textColumn, bool showID,
               bool emptyFirst)
{
    // Clearing first makes a refill replace the items instead of adding to them; the blank item's
    // data is an empty string, so CurrentID returns empty when it is chosen.
    box->clear();
    if (emptyFirst)
        box->addItem(QString(), QString());
    for (int i = 0; i < rows.count(); ++i) {
        const QString id = rows.text(i, idColumn);
        const QString text = rows.text(i, textColumn);
        box->addItem(showID ? id + QStringLiteral("  ") + text : text, id);
    }
}

void SelectID(QComboBox *box, const QString &id)
{
    const int i = box->findData(id);
    // An unknown id falls back to index 0; an empty combo gets -1.
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

QString CurrentID(const QComboBox *box)
{
    // With nothing selected this returns an empty string rather than reading currentData.
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

int PickMember(QWidget *anchor, const RowSet &rows, int width)
{
    TlumPopDBGrid pop;
    pop.setPopWidth(width);
    pop.setColumns({TGridColumn(QStringLiteral("memid"), QStringLiteral("会员编号")),
                    TGridColumn(QStringLiteral("memname"), QStringLiteral("会员名称")),
                    TGridColumn(QStringLiteral("cardtype"), QStringLiteral("证件类型")),
                    TGridColumn(QStringLiteral("cardid"), QStringLiteral("证件编号")),
                    TGridColumn(QStringLiteral("tel"), QStringLiteral("联系电话"))});
    return pop.DropDown(anchor, rows);
}

void ReloadMemberList(QObject *parentFrm)
{
    // Only a parent whose meta-object has LoadData(QString,QString) is called, with "%" for both
    // arguments; the direct connection runs the reload before this returns.
    if (parentFrm && parentFrm->metaObject()->indexOfMethod("LoadData(QString,QString)") >= 0)
        QMetaObject::invokeMethod(parentFrm, "LoadData", Qt::DirectConnection, Q_ARG(QString, QStringLiteral("%")),
                                  Q_ARG(QString, QStringLiteral("%")));
}

namespace {

class TDateLeaveCheck : public QObject {
public:
    // The edit is the filter's parent, so the filter is destroyed with the edit.
    TDateLeaveCheck(QLineEdit *edit, TMaskDate kind) : QObject(edit), m_edit(edit), m_kind(kind) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            // Focus lost to another window or to a popup is not treated as leaving the field.
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && !valid())
                complain();
        }
        // Returning false lets the focus-out still reach the edit.
        return false;
    }

private:
    bool valid() const
    {
        const QString text = m_edit->text();
        return m_kind == TMaskDate::Birthday ? BirthdayFromMask(text).has_value() : DateFromMask(text).has_value();
    }
    // After the focus has moved: the box then takes the focus from the new field, not from
    // the date, and gives it back to the date when it closes.
    void complain()
    {
        // At most one check is queued at a time, however many focus-outs arrive before it runs.
        if (m_pending)
            return;
        m_pending = true;
        QPointer<QLineEdit> edit = m_edit;
        QTimer::singleShot(0, this, [this, edit] {
            m_pending = false;
            // The check runs again, because the text may have changed meanwhile; a deleted or
            // hidden edit, such as one in a closed window, is skipped.
            if (edit && edit->isVisible() && !valid())
                ShowRefusal(edit->window(), TRefusal{QStringLiteral("您输入的日期是非法日期！"), edit->objectName()});
        });
    }

    QLineEdit *m_edit;
    TMaskDate m_kind;
    bool m_pending = false;
};

} // namespace

void CheckDateOnLeave(QLineEdit *edit, TMaskDate kind)
{
    edit->installEventFilter(new TDateLeaveCheck(edit, kind));
}

QString MaskDigits(const QString &dateText)
{
    // The copy keeps the argument unchanged, because remove works in place; "2026-11-01" becomes
    // "20261101".
    QString d = dateText;
    return d.remove(u'-');
}

} // namespace MemberUi
