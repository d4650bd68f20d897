#include "PromoUi.h"

#include "BusyLock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>

namespace PromoUi {

QGroupBox *WeekGroup(QWidget *parent, std::array<QCheckBox *, 7> &boxes)
{
    static const char *const names[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    auto *g = new QGroupBox(QStringLiteral("星期设置"), parent);
    g->setObjectName(QStringLiteral("gbWeek"));
    auto *grid = new QGridLayout(g);
    for (int k = 0; k < 7; ++k) {
        auto *c = new QCheckBox(QString::fromUtf8(names[k]), g);
        c->setObjectName(QStringLiteral("chkWeek%1").arg(k + 1));
        c->setChecked(true);
        grid->addWidget(c, k / 4, k % 4);
        boxes[size_t(k)] = c;
    }
    return g;
}

std::array<bool, 7> Ticks(const std::array<QCheckBox *, 7> &boxes)
{
    std::array<bool, 7> t{};
    for (size_t k = 0; k < 7; ++k)
        t[k] = boxes[k]->isChecked();
    return t;
}

void SetTicks(const std::array<QCheckBox *, 7> &boxes, const std::array<bool, 7> &ticks)
{
    for (size_t k = 0; k < 7; ++k)
        boxes[k]->setChecked(ticks[k]);
}

QDateEdit *DateEdit(QWidget *parent, const char *name)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setDate(QDate::currentDate());
    return e;
}

QTimeEdit *TimeEdit(QWidget *parent, const char *name)
{
    auto *e = new QTimeEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
}

void SetupEditor(QDialog *dlg, const QString &caption)
{
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg->setWindowTitle(caption);
}

TSaveCancel SaveCancel(QDialog *dlg, std::function<void()> onSave)
{
    TSaveCancel b;
    b.save = new QPushButton(QStringLiteral("保存"), dlg);
    b.save->setObjectName(QStringLiteral("btnSave"));
    b.save->setAutoDefault(false);
    b.cancel = new QPushButton(QStringLiteral("取消"), dlg);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.cancel->setAutoDefault(false);
    b.row = new QHBoxLayout;
    b.row->addStretch(1);
    b.row->addWidget(b.save);
    b.row->addWidget(b.cancel);
    ConnectBusy(b.save, std::move(onSave));
    // F5 saves from any field, as on the document forms.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), dlg);
    QObject::connect(f5, &QShortcut::activated, b.save, &QPushButton::click);
    QObject::connect(b.cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

void ReloadOpener(QObject *parentFrm)
{
    if (parentFrm && parentFrm->metaObject()->indexOfMethod("ReloadAfterSave()") >= 0)
        QMetaObject::invokeMethod(parentFrm, "ReloadAfterSave", Qt::DirectConnection);
}

} // namespace PromoUi
