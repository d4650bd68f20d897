/*
 * Helpers shared by the storage screens: filling a staff look-up box without firing its change
 * signals, making Enter in an empty combo box open its list, choosing a row with a pick list only
 * when there is more than one, and showing a quantity with at most six decimals.
 */
#include "StorageEntry.h"

#include "LookupCombo.h"
#include "PopDBGrid.h"
#include "pCommon.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QAbstractItemView>

void FillStaffCombo(TLookupCombo *box, const RowSet &staff, const QString &defaultID)
{
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < staff.count(); ++i)
        rows.append({staff.text(i, QStringLiteral("staffid")), staff.text(i, QStringLiteral("staffname"))});
    // The blocker keeps the box from emitting signals while the rows and the default key are set,
    // so listeners see no in-between selection; it is released when the function returns.
    const QSignalBlocker block(box);
    box->setRows(rows);
    box->setCurrentKey(defaultID);
}

namespace {

class EnterOpensList : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            auto *box = qobject_cast<QComboBox *>(watched);
            auto *lookup = qobject_cast<TLookupCombo *>(watched);
            // Empty means no key for a look-up box or no current index for a plain combo box; an
            // object that is neither never opens anything.
            const bool empty = lookup ? lookup->currentKey().isEmpty() : box && box->currentIndex() < 0;
            if (box && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && empty && !box->view()->isVisible()) {
                box->showPopup();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void OpenListOnEnter(QComboBox *box)
{
    // The filter is parented to the box, so it is deleted together with it.
    box->installEventFilter(new EnterOpensList(box));
}

int ChooseRow(TlumPopDBGrid *pop, QWidget *anchor, const RowSet &rows)
{
    if (rows.isEmpty())
        return -1;
    if (rows.count() == 1)
        return 0;
    return pop->DropDown(anchor, rows);
}

QString QuantityText(double v)
{
    QString s = QString::number(RoundDecimals(6, v), 'f', 6);
    // Zeros and then the dot are chopped only while a dot remains, so 2.500000 becomes 2.5,
    // 3.000000 becomes 3 and 100.000000 becomes 100.
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative value that rounds to zero trims to -0, which is shown as 0.
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}
