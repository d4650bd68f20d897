/*
 * Three QFrame panels. TCaptionPanel stacks a bold caption label over a body widget, and colours
 * the caption through the label's own palette. TImagePanel keeps one pixmap, paints it in the
 * chosen mode before the frame, and reports the picture's size as its size hint. TEditPanel fills
 * a grid left to right with caption/editor pairs, two grid columns per pair, using m_row and
 * m_pair as a cursor that wraps when a line is full. It also keeps the pairs for lookup by
 * caption.
 */
#include "Panels.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TCaptionPanel::TCaptionPanel(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(caption, this))
    , m_body(new QWidget(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    m_caption->setContentsMargins(6, 3, 6, 3);
    // Without auto-fill the label is transparent and the Window colour set in setCaptionColor
    // would not be painted.
    m_caption->setAutoFillBackground(true);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    // The caption starts in the palette's highlight colours until setCaptionColor is called again.
    setCaptionColor(palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText));
    lay->addWidget(m_caption);
    lay->addWidget(m_body, 1);
}

QString TCaptionPanel::caption() const
{
    return m_caption->text();
}

void TCaptionPanel::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void TCaptionPanel::setCaptionColor(const QColor &background, const QColor &text)
{
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::Window, background);
    // The default {} is an invalid colour, so passing only a background keeps the label's current
    // text colour.
    if (text.isValid())
        pal.setColor(QPalette::WindowText, text);
    m_caption->setPalette(pal);
}

TImagePanel::TImagePanel(QWidget *parent)
    : QFrame(parent)
{
}

void TImagePanel::setImage(const QPixmap &image)
{
    m_image = image;
    // sizeHint() depends on the picture, so layouts are told to ask again.
    updateGeometry();
    update();
}

bool TImagePanel::loadImage(const QString &path)
{
    QPixmap pm;
    // On a failed load the current picture stays.
    if (!pm.load(path))
        return false;
    setImage(pm);
    return true;
}

void TImagePanel::setMode(Mode mode)
{
    m_mode = mode;
    update();
}

QSize TImagePanel::sizeHint() const
{
    return m_image.isNull() ? QFrame::sizeHint() : m_image.deviceIndependentSize().toSize();
}

void TImagePanel::paintEvent(QPaintEvent *event)
{
    // The picture is painted first and the frame after it, so the border stays on top. With no
    // picture only the frame is drawn.
    if (!m_image.isNull()) {
        QPainter p(this);
        const QRect r = contentsRect();
        switch (m_mode) {
        case Mode::Stretch:
            p.drawPixmap(r, m_image);
            break;
        case Mode::Fit: {
            // For example, a 400x200 picture in a 300x300 area becomes 300x150, drawn 75 pixels
            // down so it is centred.
            const QSize s = m_image.deviceIndependentSize().toSize().scaled(r.size(), Qt::KeepAspectRatio);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(QRect(r.center() - QPoint(s.width() / 2, s.height() / 2), s), m_image);
            break;
        }
        case Mode::Center: {
            const QSize s = m_image.deviceIndependentSize().toSize();
            // Unscaled, so a picture larger than the area is clipped on all sides around the
            // centre.
            p.drawPixmap(r.center() - QPoint(s.width() / 2, s.height() / 2), m_image);
            break;
        }
        case Mode::Tile:
            p.drawTiledPixmap(r, m_image);
            break;
        }
    }
    QFrame::paintEvent(event);
}

TEditPanel::TEditPanel(int pairsPerRow, QWidget *parent)
    : QFrame(parent)
    , m_grid(new QGridLayout(this))
    , m_pairs(qMax(1, pairsPerRow))
{
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    for (int p = 0; p < m_pairs; ++p)
        m_grid->setColumnStretch(p * 2 + 1, 1);
}

QLabel *TEditPanel::addRow(const QString &caption, QWidget *editor, int span)
{
    // For example, with 3 pairs per row, m_pair 2 and span 2, 2+2 exceeds 3, so a new line starts.
    // The editor then spans grid columns 1..3 (span*2-1) and m_pair becomes 2.
    span = qBound(1, span, m_pairs);
    if (m_pair + span > m_pairs)
        newLine();
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(editor);
    m_grid->addWidget(label, m_row, m_pair * 2);
    m_grid->addWidget(editor, m_row, m_pair * 2 + 1, 1, span * 2 - 1);
    m_editors.append({caption, editor});
    m_pair += span;
    if (m_pair >= m_pairs)
        newLine();
    return label;
}

void TEditPanel::newLine()
{
    // On an empty line this does nothing, so repeated calls never leave blank rows.
    if (m_pair == 0)
        return;
    ++m_row;
    m_pair = 0;
}

QWidget *TEditPanel::editorFor(const QString &caption) const
{
    // With duplicate captions the first pair added wins.
    for (const auto &e : m_editors)
        if (e.first == caption)
            return e.second;
    return nullptr;
}
