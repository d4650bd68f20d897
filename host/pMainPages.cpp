/*
 * Builds the main window's pages of picture buttons from the command catalog, each with a painted
 * title bar, side borders and bottom strip. CatalogPage gathers the catalog entries placed on one
 * page into rows, and each page class hands its title, rows and hover colour to TBaseFrame. A
 * button with code 0 emits lockClicked; any other emits commandClicked with its code. fitButtons
 * runs from the constructor and after every resize, giving all buttons of a page one picture size,
 * one font and one fixed size.
 */
#include "pMainPages.h"

#include "pCommandCatalog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QFont SongFont(int pixelSize, bool bold)
{
    // "宋体" rarely exists on this desktop; the main window maps it to an installed CJK face.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The icon is rendered at size times devicePixelRatio, so the picture stays sharp on high-density
// screens.
QPixmap SvgPixmap(const QString &path, const QSize &size, qreal devicePixelRatio)
{
    return QIcon(path).pixmap(size, devicePixelRatio);
}

namespace {

QIcon buttonIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/main/btn/%1.svg").arg(name));
}

// Caption colour on hover: white on the pages' dark hover plate, yellow where the caption
// itself is the highlight.
QString buttonStyle(bool yellowHover)
{
    return QStringLiteral(
               "QToolButton { border: 1px solid transparent; border-radius: 10px; color: #1d2f4a;"
               " padding: 6px 4px 4px 4px; background: transparent; }"
               "QToolButton:hover { background: rgba(22, 61, 112, 215); border-color: #0f2c52; color: %1; }"
               "QToolButton:pressed { background: rgba(12, 38, 74, 235); }"
               "QToolButton:disabled { color: #8d97a5; }"
               "QToolButton:focus { border: 1px dotted #1f5fae; }")
        .arg(yellowHover ? QStringLiteral("#ffe033") : QStringLiteral("#ffffff"));
}

} // namespace

TBaseFrame::TBaseFrame(const QString &title, const QList<PageRow> &rows, bool yellowHover, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    // paintEvent tiles the whole rectangle, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // the buttons follow the page's size, never the other way round
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *outer = new QVBoxLayout(this);
    // The margins keep the buttons off the painted title, borders and bottom strip; the extra 22
    // above and 16 below add up to the 38 that fitButtons subtracts from the height.
    outer->setContentsMargins(BorderWidth + Margin, TitleHeight + 22, BorderWidth + Margin, BottomHeight + 16);
    outer->setSpacing(18);
    const QString style = buttonStyle(yellowHover);
    for (const PageRow &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(14);
        for (const PageButton &b : row) {
            auto *btn = new QToolButton(this);
            btn->setText(b.caption);
            btn->setIcon(buttonIcon(b.icon));
            btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            btn->setAutoRaise(true);
            btn->setCursor(Qt::PointingHandCursor);
            btn->setStyleSheet(style);
            // The command code also travels as the "Tag" property, and code 0 names the button
            // btnLock instead of btn0.
            btn->setProperty("Tag", b.code);
            btn->setObjectName(QStringLiteral("btn%1").arg(b.code ? QString::number(b.code) : QStringLiteral("Lock")));
            const int code = b.code;
            if (code == 0)
                connect(btn, &QToolButton::clicked, this, &TBaseFrame::lockClicked);
            else
                connect(btn, &QToolButton::clicked, this, [this, code] { emit commandClicked(code); });
            line->addWidget(btn);
            m_buttons << btn;
        }
        // Buttons have fixed sizes, so the trailing stretch keeps each row packed to the left.
        line->addStretch(1);
        outer->addLayout(line);
        m_widestRow = std::max(m_widestRow, int(row.size()));
    }
    // At least 1, so fitButtons can divide by it even when the page has no rows.
    m_rowCount = std::max(1, int(rows.size()));
    outer->addStretch(1);
    fitButtons();
}

// Linear search by exact caption; the first match wins and null means no such button.
QToolButton *TBaseFrame::button(const QString &caption) const
{
    for (QToolButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The pictures grow with the page, so the board stays readable from a small laptop screen to
// a large monitor: 48 pixels at the minimum window size, up to 128.
void TBaseFrame::fitButtons()
{
    const int w = width() - 2 * (BorderWidth + Margin);
    const int h = height() - TitleHeight - BottomHeight - 38;
    // Space per button in the widest row after the 14-pixel gaps, times 10/19 because a button is
    // 1.9 pictures wide: w = 1000 with five buttons gives (1000 - 56) / 5 = 188, then 1880 / 19 =
    // 98.
    const int byWidth = (w - 14 * (m_widestRow - 1)) / m_widestRow * 10 / 19;
    const int byHeight = (h - 18 * (m_rowCount - 1)) / m_rowCount * 10 / 19;
    int icon = std::clamp(std::min(byWidth, byHeight), 48, 128);
    // long captions widen their buttons: shrink the pictures until the widest row fits
    QFont font;
    int bw = 0;
    int bh = 0;
    // Each pass shrinks the picture by 4 until the widest row fits or the picture is 48 or
    // smaller; from a start of 50 the loop stops at 46 even if the row still overflows.
    for (;; icon -= 4) {
        font = SongFont(std::clamp(icon / 4, 14, 26));
        const QFontMetrics fm(font);
        int textWidth = 0;
        for (QToolButton *b : m_buttons)
            textWidth = std::max(textWidth, fm.horizontalAdvance(b->text()));
        bw = std::max(icon * 19 / 10, textWidth + 16);
        bh = icon + fm.height() + 22;
        if (icon <= 48 || m_widestRow * bw + 14 * (m_widestRow - 1) <= w)
            break;
    }
    // Nothing to do when the picture size and button width equal those last applied, so repeated
    // resizes do not restyle every button.
    if (icon == m_iconSize && !m_buttons.isEmpty() && m_buttons.first()->width() == bw)
        return;
    m_iconSize = icon;
    for (QToolButton *b : m_buttons) {
        b->setFont(font);
        b->setIconSize(QSize(icon, icon));
        b->setFixedSize(bw, bh);
    }
}

void TBaseFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtons();
}

void TBaseFrame::paintEvent(QPaintEvent *)
{
    // Loaded once and shared by every page.
    static const QPixmap tile(QStringLiteral(":/main/frame/tile.svg"));
    static const QPixmap titleBar(QStringLiteral(":/main/frame/title.svg"));
    static const QPixmap border(QStringLiteral(":/main/frame/border.svg"));
    static const QPixmap bottom(QStringLiteral(":/main/frame/bottom.svg"));
    QPainter p(this);
    const QRect r = rect();
    p.drawTiledPixmap(r, tile);
    p.drawPixmap(QRect(0, 0, r.width(), TitleHeight), titleBar);
    // The side borders fill only the height between the title bar and the bottom strip.
    p.drawPixmap(QRect(0, TitleHeight, BorderWidth, r.height() - TitleHeight - BottomHeight), border);
    p.save();
    // the right border is the left one mirrored, so light falls the same way on both
    p.translate(r.width(), 0);
    p.scale(-1, 1);
    p.drawPixmap(QRect(0, TitleHeight, BorderWidth, r.height() - TitleHeight - BottomHeight), border);
    p.restore();
    p.drawPixmap(QRect(0, r.height() - BottomHeight, r.width(), BottomHeight), bottom);

    // the title's mark: a gold and a pale bar
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xb5, 0x1e));
    p.drawRoundedRect(QRectF(BorderWidth + 8, 12, 6, 17), 2, 2);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(BorderWidth + 17, 12, 6, 17), 2, 2);

    p.setFont(SongFont(16, true));
    const QRect textRect(BorderWidth + 38, 0, r.width() - 2 * BorderWidth - 38, TitleHeight);
    // The title is drawn twice: a translucent black copy one pixel down and right serves as its
    // shadow, then the white text on top.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(textRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

QList<PageRow> CatalogPage(int page)
{
    struct Placed {
        int row;
        int column;
        PageButton button;
    };
    QList<Placed> placed;
    for (const TCommandRow &r : CommandCatalog())
        for (const TPagePlace &p : r.Pages)
            if (p.Page == page)
                placed.append({p.Row, p.Column, {p.Caption, r.Code, p.Icon}});
    // Sorting by row, then column, means column numbers only set the order within a row; a gap in
    // the column numbers leaves no empty space.
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QList<PageRow> rows;
    for (const Placed &p : placed) {
        // Missing row numbers become empty rows: entries in rows 0 and 2 give three rows, the
        // middle one empty.
        while (rows.size() <= p.row)
            rows.append(PageRow());
        rows[p.row].append(p.button);
    }
    return rows;
}

// Each page passes its catalog page number, from 0 here to 5 for system settings, and whether its
// captions turn yellow on hover.
TTransFrame::TTransFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("业务处理"), CatalogPage(0), false, parent)
{
}

TStorageMngFrame::TStorageMngFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("库存管理"), CatalogPage(1), false, parent)
{
}

// This page and the member page use the yellow hover; the other four use white.
TStatisticsFrame::TStatisticsFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("查询统计"), CatalogPage(2), true, parent)
{
}

TMemberFrame::TMemberFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("会员管理"), CatalogPage(3), true, parent)
{
}

TDailyFrame::TDailyFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("基础资料"), CatalogPage(4), false, parent)
{
}

TSysConfFrame::TSysConfFrame(QWidget *parent)
    : TBaseFrame(QStringLiteral("系统设置"), CatalogPage(5), false, parent)
{
}
