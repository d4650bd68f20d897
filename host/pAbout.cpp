/*
 * Builds the fixed-size about box: a clickable picture, then the product name, version and vendor
 * line, all centred in one column. This form's own event filter watches the picture, and a click
 * on it closes the box as accepted.
 */
#include "pAbout.h"

#include "pMainPages.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TAboutFrm::TAboutFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    // Drops the title bar's context-help button, which this box has no use for.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(8);

    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/main/about.svg")));
    picture->setCursor(Qt::PointingHandCursor);
    picture->setToolTip(QStringLiteral("单击关闭"));
    // Routes the picture's mouse events through eventFilter below, because a QLabel has no click
    // signal of its own.
    picture->installEventFilter(this);
    m_picture = picture;
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("朗鸥商超管理系统"), this);
    name->setFont(SongFont(20, true));
    auto *version = new QLabel(QStringLiteral("版本：V4.6"), this);
    version->setFont(SongFont(15));
    auto *vendor = new QLabel(QString::fromUtf16(VendorLine), this);
    vendor->setFont(SongFont(13));
    for (QLabel *l : {name, version, vendor}) {
        l->setAlignment(Qt::AlignHCenter);
        layout->addWidget(l);
    }
    // Locks the size to what the picture and the three labels need, so this must stay after every
    // widget is added.
    setFixedSize(sizeHint());
}

bool TAboutFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the button's release. Returning true keeps the label from handling the event after
    // the box is accepted.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}
