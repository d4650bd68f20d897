/*
 * Builds the weekday tick group shared by the promotion editors, copies its ticks to and from the
 * seven-day array of TPromotionRow, and calls back the list that opened an editor.
 */
#include "PromoUi.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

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
        // The grid holds four boxes per row, so Monday to Thursday fill row 0; k = 5 (Saturday)
        // lands in row 1, column 1.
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

void ReloadOpener(QObject *parentFrm)
{
    // ReloadAfterSave is called only when the opener's meta-object declares it, and it runs before
    // this returns; a null opener, or one without that method, is left alone.
    if (parentFrm && parentFrm->metaObject()->indexOfMethod("ReloadAfterSave()") >= 0)
        QMetaObject::invokeMethod(parentFrm, "ReloadAfterSave", Qt::DirectConnection);
}

} // namespace PromoUi
