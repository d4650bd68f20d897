#pragma once
// A picture repeated across the whole widget: the background strips of the main window.
#include "corepack_global.h"

#include <QPixmap>
#include <QWidget>

class COREPACK_EXPORT TTiledImage : public QWidget {
    Q_OBJECT
public:
    explicit TTiledImage(QWidget *parent = nullptr);
    void setPixmap(const QPixmap &pixmap);
    bool load(const QString &path); // false when the file is not a picture
    QPixmap pixmap() const { return m_pixmap; }
    // Where the pattern starts, so neighbouring strips can line their tiles up.
    void setOffset(const QPoint &offset);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    QPoint m_offset;
};
