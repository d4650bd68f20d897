/*
 * Supplies the data grid's cell editors. A column with a pick list gets a combo box. Money and
 * number columns, and cells holding numbers, get a right-aligned line edit that checks decimal
 * text. Everything else gets the default editor. Edits reach the model as EditRole: the chosen
 * pick-list data, or raw text the model must parse. Painting of the row showing the detail panel
 * is limited to its top, tooltips appear only for cut-off text, and an Enter press in an editor is
 * flagged on the view.
 */
#include "GridParts.h"
#include "DisplayFormat.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace GridInternal {

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const TGridColumn &c = m_grid->model()->columns().at(index.column());
    QWidget *w = nullptr;
    if (!c.pickList.isEmpty()) {
        auto *cb = new QComboBox(parent);
        // The shown text is p.second and the stored item data is p.first.
        for (const auto &p : c.pickList)
            cb->addItem(p.second, p.first);
        w = cb;
    } else if (c.kind == TColumnKind::Money || c.kind == TColumnKind::Number
               || IsNumericValue(index.data(TGridModel::RawRole))) {
        auto *le = new QLineEdit(parent);
        le->setFrame(false);
        // Money allows up to 14 integer digits and 4 decimals, and other numbers 15 and 8. Empty
        // text, a lone "-" and "12." all match, so a value can be typed one character at a time.
        const QString pat = c.kind == TColumnKind::Money ? QStringLiteral("-?\\d{0,14}(\\.\\d{0,4})?")
                                                          : QStringLiteral("-?\\d{0,15}(\\.\\d{0,8})?");
        le->setValidator(new QRegularExpressionValidator(QRegularExpression(pat), le));
        le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = le;
    } else {
        w = QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (w)
        w->setProperty("ownEnter", true);
    return w;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        const QVariant v = index.data(TGridModel::RawRole);
        // Items are matched by the text of their data. With a null value or no match, the combo
        // keeps its current item, which is the first one added for a new editor.
        for (int i = 0; i < cb->count(); ++i)
            if (v.isValid() && !v.isNull() && cb->itemData(i).toString() == v.toString()) {
                cb->setCurrentIndex(i);
                return;
            }
        return;
    }
    if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        le->setText(index.data(Qt::EditRole).toString());
        // The existing text is selected, so typing replaces it.
        le->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        // With no item chosen, nothing is written.
        if (cb->currentIndex() >= 0)
            model->setData(index, cb->currentData(), Qt::EditRole);
        return;
    }
    if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, le->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() == m_grid->detailProxyRow()) {
        // The row is tall because its detail panel sits below the cells: keep the text on top.
        QStyleOptionViewItem opt(option);
        // The cell is drawn at the base row height. The part of the tall row below it is filled
        // with the base colour.
        opt.rect.setHeight(m_grid->baseRowHeight());
        painter->fillRect(option.rect.adjusted(0, opt.rect.height(), 0, 0), option.palette.base());
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The text's room: the cell less the style's margins on both sides.
    const int room = option.rect.width() - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, view) + 1);
    if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > room) {
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        return true;
    }
    // The event is consumed even when the text fits, so a tooltip left from another cell
    // disappears and the default one is not shown.
    QToolTip::hideText();
    return true;
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The flag is set before the base filter handles the key, which commits and closes the
            // editor on Enter.
            m_grid->m_view->enterNext = true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

} // namespace GridInternal
