/*
 * Installs one application-wide event filter that, on each QDateTimeEdit's polish, replaces a
 * display format equal to the locale's short date, short time or short date-time layout with the
 * fixed ShortDateFormat and LongTimeFormat layouts. Any other format is left as it is.
 */
#include "DateFormats.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>

const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
const QString LongTimeFormat = QStringLiteral("HH:mm:ss");

namespace {

class DateFormatFixer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polish comes before the first show, after the box's own constructor has set its format,
        // so a format set by the screen is already in place when compared.
        if (event->type() == QEvent::Polish)
            if (auto *e = qobject_cast<QDateTimeEdit *>(watched))
                fix(e);
        // Returns false so the polish event still reaches the box; the filter only looks.
        return false;
    }

private:
    static void fix(QDateTimeEdit *e)
    {
        const QLocale l = e->locale();
        const QString shortDate = l.dateFormat(QLocale::ShortFormat);
        const QString shortTime = l.timeFormat(QLocale::ShortFormat);
        const QString dateTime = l.dateTimeFormat(QLocale::ShortFormat);
        const QString f = e->displayFormat();
        // The sections shown must agree with the matched layout too, so a date-only box is never
        // given the time layout or the reverse.
        const bool hasDate = e->displayedSections() & QDateTimeEdit::DateSections_Mask;
        const bool hasTime = e->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        if (f == dateTime && hasDate && hasTime)
            e->setDisplayFormat(ShortDateFormat + u' ' + LongTimeFormat);
        else if (f == shortDate && hasDate && !hasTime)
            e->setDisplayFormat(ShortDateFormat);
        else if (f == shortTime && hasTime && !hasDate)
            e->setDisplayFormat(LongTimeFormat);
    }
};

} // namespace

void FixDateTimeFormats(QCoreApplication *app)
{
    // The application property records that the filter is installed, so repeated calls add no
    // second one; the filter is the application's child and goes with it.
    if (!app || app->property("vonaDateFormats").toBool())
        return;
    app->setProperty("vonaDateFormats", true);
    app->installEventFilter(new DateFormatFixer(app));
}
