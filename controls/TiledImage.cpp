/*
 * Fills the whole widget by repeating one picture, starting at a settable offset; each change to
 * the picture or offset repaints the widget.
 */
#include "TiledImage.h"

#include <QPainter>

TTiledImage::TTiledImage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TTiledImage::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // The size hint follows the picture, so the layout is told that it changed.
    updateGeometry();
    update();
}

bool TTiledImage::load(const QString &path)
{
    QPixmap pm;
    if (!pm.load(path))
        return false;
    setPixmap(pm);
    return true;
}

void TTiledImage::setOffset(const QPoint &offset)
{
    m_offset = offset;
    update();
}

QSize TTiledImage::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(32, 32) : m_pixmap.deviceIndependentSize().toSize();
}

void TTiledImage::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    p.drawTiledPixmap(rect(), m_pixmap, m_offset);
}
