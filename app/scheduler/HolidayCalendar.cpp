/*
 * Decides from the holiday and date-override queries whether today is silent and which weekday's
 * entries ring today. setplayweek() reads the clock's date, finds the first matching row in each
 * query, and writes silence into MainState and the override into its own fields. ringingWeekday()
 * then returns the override while one is in force, and the real weekday number otherwise.
 */
#include "HolidayCalendar.h"

#include "base/Clock.h"
#include "base/DateTexts.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/MainState.h"

#include <QTime>
#include <array>

namespace {

// The first row of the query whose date column is that day, or -1.
int locateDay(TableQuery* q, const char* column, const QDate& day) {
    if (!q)
        return -1;
    const int col = q->fieldIndex(QLatin1String(column));
    // An unknown column gives -1, so a missing column reads as no matching day rather than a bad
    // index.
    if (col < 0)
        return -1;
    const int n = q->recordCount();
    for (int r = 0; r < n; ++r)
        if (HolidayCalendar::isDay(q->data(q->index(r, col)), day))
            return r;
    return -1;
}

QVariant valueAt(TableQuery* q, int row, const char* column) {
    return q->data(q->index(row, q->fieldIndex(QLatin1String(column))));
}

} // namespace

bool HolidayCalendar::isDay(const QVariant& value, const QDate& day) {
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate() == day;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime t = value.toDateTime();
        // A date-time matches only at exactly midnight; one second past midnight on the right day
        // does not match.
        return t.date() == day && t.time() == QTime(0, 0);
    }
    // Stored as text: "yyyy-mm-dd", or with a time of day that must be midnight.
    const QString s = value.toString().trimmed();
    // Text such as "yyyy-mm-dd", "yyyy-mm-dd 00:00:00" or "yyyy-mm-ddT00:00:00.000" matches its
    // day; a trailing "08:00:00" or any other separator does not.
    if (QDate::fromString(s.left(10), Qt::ISODate) != day)
        return false;
    QString rest = s.mid(10);
    if (rest.isEmpty())
        return true;
    if (rest.at(0) != QLatin1Char(' ') && rest.at(0) != QLatin1Char('T'))
        return false;
    return QTime::fromString(rest.mid(1).trimmed(), Qt::ISODateWithMs) == QTime(0, 0);
}

int HolidayCalendar::weekdayNamed(const QString& name) {
    static const std::array<const char*, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
    const QString t = name.trimmed();
    for (int i = 0; i < 7; ++i)
        if (t == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

int HolidayCalendar::ringingWeekday(const QDate& date) const {
    return m_overrideInForce ? m_weekdayOverride : weekdaynumber(date);
}

void HolidayCalendar::setplayweek() {
    const QDate today = appclock().now().date();
    TDM* dm = TDM::DM();

    const int holiday = dm ? locateDay(dm->Q_holiday, "date", today) : -1;
    // A holiday row silences today only when its mp3 value is non-zero. Without a data module,
    // holiday is -1 and the query is never read.
    m_state.setSilentToday(holiday >= 0 && valueAt(dm->Q_holiday, holiday, "mp3").toInt() != 0);

    const int swapped = dm ? locateDay(dm->Q_playweek, "pdate", today) : -1;
    // Recomputed at every call, so an override row that has been removed stops applying at the
    // next call.
    m_overrideInForce = swapped >= 0;
    if (m_overrideInForce) {
        // A text that names no weekday keeps the number of the last override.
        if (const int d = weekdayNamed(valueAt(dm->Q_playweek, swapped, "playweek").toString()))
            m_weekdayOverride = d;
    }
}
