#include "MemberUi.h"

#include "PopDBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>

namespace MemberUi {

QLineEdit *Edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit *DigitsEdit(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = Edit(parent, name, maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit *MaskEdit(QWidget *parent, const char *name, const QString &mask)
{
    QLineEdit *e = Edit(parent, name, 20);
    e->setInputMask(mask + QStringLiteral(";_"));
    return e;
}

QComboBox *Combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1StringView(name));
    c->setEditable(editable);
    return c;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *Value(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(120);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

void FillCombo(QComboBox *box, const RowSet &rows, const QString &idColumn, const QString &textColumn, bool showID,
               bool emptyFirst)
{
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
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

QString CurrentID(const QComboBox *box)
{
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
    if (parentFrm && parentFrm->metaObject()->indexOfMethod("LoadData(QString,QString)") >= 0)
        QMetaObject::invokeMethod(parentFrm, "LoadData", Qt::DirectConnection, Q_ARG(QString, QStringLiteral("%")),
                                  Q_ARG(QString, QStringLiteral("%")));
}

QString MaskDigits(const QString &dateText)
{
    QString d = dateText;
    return d.remove(u'-');
}

} // namespace MemberUi
