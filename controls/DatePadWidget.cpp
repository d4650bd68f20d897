/*
 * A dialog around a QCalendarWidget subclass whose cells draw the day number above a lunar text,
 * with a label under the grid for the chosen day. Both lunar texts come from the TLunarTexts
 * functions passed in; either may be unset, and then the cell or the detail line has no lunar
 * part. The month view reads its texts back through the owning pad's cellText, and each selection
 * change rebuilds the label.
 */
#include "DatePadWidget.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One Chinese locale serves both the grid's day names and the detail line, so both are Chinese
// whatever the desktop's locale.
const QLocale Chinese(QLocale::Chinese, QLocale::China);

// The month grid with the lunar text drawn under each day's number.
class LunarMonthView : public QCalendarWidget {
public:
    LunarMonthView(const TDatePad *pad, QWidget *parent)
        : QCalendarWidget(parent)
        , m_pad(pad)
    {
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        painter->save();
        const QPalette pal = palette();
        const bool selected = date == selectedDate();
        const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
        // Qt numbers days from Monday 1 to Sunday 7, so 6 and 7 are Saturday and Sunday.
        const bool weekend = date.dayOfWeek() >= 6;
        painter->fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));

        QColor dayColor = weekend ? QColor(0xC0, 0x00, 0x00) : pal.color(QPalette::Text);
        QColor lunarColor = pal.color(QPalette::PlaceholderText);
        const QString lunar = m_pad->cellText(date);
        // The first day of a lunar month shows the month's name: set it apart.
        if (lunar.endsWith(u'月'))
            lunarColor = QColor(0x00, 0x60, 0xB0);
        // Days of the neighbouring months that fill the grid are greyed, overriding the weekend
        // and lunar-month colours; selection then overrides both.
        if (!inMonth) {
            dayColor = pal.color(QPalette::Disabled, QPalette::Text);
            lunarColor = dayColor;
        }
        if (selected)
            dayColor = lunarColor = pal.color(QPalette::HighlightedText);

        // The day band takes eleven twentieths of the cell, from 2 px down, and the lunar band the
        // rest: in a cell 60 px high at y, the day band is 33 px with its bottom at y+34, leaving
        // 25 px for the lunar text.
        const QRect dayRect(rect.x(), rect.y() + 2, rect.width(), rect.height() * 11 / 20);
        const QRect lunarRect(rect.x(), dayRect.bottom(), rect.width(), rect.bottom() - dayRect.bottom());
        QFont dayFont = font();
        // Font sizes follow the cell height with floors of 12 and 10 px: a 60 px cell gets a 24 px
        // day number and a 15 px lunar text.
        dayFont.setPixelSize(std::max(12, rect.height() * 2 / 5));
        dayFont.setBold(true);
        painter->setFont(dayFont);
        painter->setPen(dayColor);
        painter->drawText(dayRect, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
        QFont lunarFont = font();
        lunarFont.setPixelSize(std::max(10, rect.height() / 4));
        painter->setFont(lunarFont);
        painter->setPen(lunarColor);
        painter->drawText(lunarRect, Qt::AlignHCenter | Qt::AlignTop, lunar);

        // Today's frame is drawn last, over the fill, so it stays visible on a selected cell.
        if (date == QDate::currentDate()) {
            painter->setPen(QPen(QColor(0xE0, 0x80, 0x00), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

private:
    const TDatePad *m_pad;
};

} // namespace

TDatePad::TDatePad(TLunarTexts lunar, QWidget *parent)
    : QDialog(parent)
    , m_lunar(std::move(lunar))
{
    setWindowTitle(QStringLiteral("万年历"));
    auto *layout = new QVBoxLayout(this);

    // The view keeps a pointer to this pad for cellText; as the pad's child it is deleted with it.
    m_calendar = new LunarMonthView(this, this);
    m_calendar->setLocale(Chinese);
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setMinimumSize(460, 360);
    layout->addWidget(m_calendar, 1);

    m_detail = new QLabel(this);
    QFont f = m_detail->font();
    f.setPixelSize(16);
    m_detail->setFont(f);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setMinimumHeight(32);
    layout->addWidget(m_detail);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *today = new QPushButton(QStringLiteral("今天"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Neither button becomes the dialog's default when it takes focus, so Enter does not press it.
    today->setAutoDefault(false);
    close->setAutoDefault(false);
    buttons->addWidget(today);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TDatePad::refreshDetail);
    connect(today, &QPushButton::clicked, this, [this] { setSelectedDate(QDate::currentDate()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Fills the label once for the initial selection.
    refreshDetail();
}

QDate TDatePad::selectedDate() const { return m_calendar->selectedDate(); }

void TDatePad::setSelectedDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    // Also turns the grid to the date's month and year.
    m_calendar->setCurrentPage(date.year(), date.month());
}

// Empty when no cellText function was given.
QString TDatePad::cellText(const QDate &date) const { return m_lunar.cellText ? m_lunar.cellText(date) : QString(); }

QString TDatePad::detailText() const { return m_detail->text(); }

void TDatePad::refreshDetail()
{
    const QDate d = selectedDate();
    // The Chinese locale writes the date with the full weekday name; the lunar part follows an
    // ideographic space only when fullText is set and returns text.
    QString text = Chinese.toString(d, QStringLiteral("yyyy年M月d日 dddd"));
    const QString lunar = m_lunar.fullText ? m_lunar.fullText(d) : QString();
    if (!lunar.isEmpty())
        text += QStringLiteral("　农历") + lunar;
    m_detail->setText(text);
}
