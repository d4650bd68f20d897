#include "LookupCombo.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

namespace {
// Column 0 is what the box shows; the completer searches column 2, "number name".
constexpr int NameColumn = 0;
constexpr int KeyColumn = 1;
constexpr int SearchColumn = 2;
} // namespace

TLookupCombo::TLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(0, 3, this))
    , m_completer(new QCompleter(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Left to itself the box would answer Enter by choosing the first row whose name equals
    // the text, taking the second of two rows with the same name back to the first one. Enter
    // chooses by the box's own rule instead (below).
    setDuplicatesEnabled(true);
    setModel(m_model);
    setModelColumn(NameColumn);

    m_completer->setModel(m_model);
    m_completer->setCompletionColumn(SearchColumn);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    auto *popup = new QTreeView;
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->header()->setStretchLastSection(false);
    m_completer->setPopup(popup);
    // The drop-down shows the number first, then the name; the search text stays hidden.
    popup->header()->moveSection(KeyColumn, 0);
    popup->setColumnHidden(SearchColumn, true);
    popup->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    popup->setMinimumWidth(260);
    setCompleter(m_completer);
    setColumnCaptions(QStringLiteral("编号"), QStringLiteral("名称"));

    // The completer writes its search text ("number name") into the box after it has told
    // which row was taken: the row is chosen at once, and its name shown again once the
    // completer is done.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) {
                const QString key = index.sibling(index.row(), KeyColumn).data().toString();
                setCurrentKey(key);
                QMetaObject::invokeMethod(
                    this,
                    [this, key] {
                        if (currentKey() == key)
                            setCurrentKey(key);
                    },
                    Qt::QueuedConnection);
            });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const int r = rowOfText(currentText());
        if (r >= 0 && r != currentIndex()) {
            setCurrentIndex(r);
            emit activated(r);
        }
    });
}

void TLookupCombo::setColumnCaptions(const QString &keyCaption, const QString &nameCaption)
{
    m_model->setHorizontalHeaderLabels({nameCaption, keyCaption, QString()});
}

void TLookupCombo::setRows(const QList<std::pair<QString, QString>> &keyAndName)
{
    const QString keep = currentKey();
    const QSignalBlocker block(this);
    m_model->removeRows(0, m_model->rowCount());
    for (const auto &[key, name] : keyAndName) {
        auto *nameItem = new QStandardItem(name);
        nameItem->setData(key, Qt::UserRole);
        nameItem->setToolTip(QStringLiteral("[%1] %2").arg(key, name));
        m_model->appendRow({nameItem, new QStandardItem(key), new QStandardItem(key + u' ' + name)});
    }
    setCurrentKey(keep);
}

int TLookupCombo::rowOfText(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    // The row chosen from the list or by its key stays chosen while the box shows its name:
    // two rows may share a name (two members called the same), and only the key tells them apart.
    const int chosen = currentIndex();
    if (chosen >= 0 && chosen < m_model->rowCount()
        && m_model->item(chosen, NameColumn)->text().compare(t, Qt::CaseInsensitive) == 0)
        return chosen;
    // A whole number typed chooses its row.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, KeyColumn)->text() == t || m_model->item(r, SearchColumn)->text() == t)
            return r;
    // A whole name typed chooses its row only when no other row has that name.
    int named = -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, NameColumn)->text().compare(t, Qt::CaseInsensitive) != 0)
            continue;
        if (named >= 0)
            return -1;
        named = r;
    }
    return named;
}

QString TLookupCombo::currentKey() const
{
    const int r = rowOfText(currentText());
    return r < 0 ? QString() : m_model->item(r, KeyColumn)->text();
}

void TLookupCombo::setCurrentKey(const QString &key)
{
    int row = -1;
    for (int r = 0; r < m_model->rowCount() && !key.isEmpty(); ++r)
        if (m_model->item(r, KeyColumn)->text() == key)
            row = r;
    setCurrentIndex(row);
    if (row < 0)
        setEditText(QString());
}

void TLookupCombo::focusOutEvent(QFocusEvent *event)
{
    // A whole number typed and left chooses its row; the box then shows the name.
    const int r = rowOfText(currentText());
    if (r >= 0 && r != currentIndex())
        setCurrentIndex(r);
    QComboBox::focusOutEvent(event);
}
