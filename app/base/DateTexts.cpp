/*
 * Formats times and dates as fixed texts and maps Qt weekdays to Sunday-first numbers and names.
 */
#include "DateTexts.h"

#include <array>

QString timetext(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

QString datetext(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Monday 2.
int weekdaynumber(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

QString weekdayname(int weekdayNumber)
{
    static const std::array<const char*, 7> names = {"星期日", "星期一", "星期二", "星期三",
                                                     "星期四", "星期五", "星期六"};
    if (weekdayNumber < 1 || weekdayNumber > 7)
        return QString();
    return QString::fromUtf8(names[weekdayNumber - 1]);
}
