// Dates of the holiday and override lists as the database hands them over
// (text of any shape, or a date value), and the weekday names of the
// override list. A stored value names at most one day, and the program's own
// date texts always name theirs.
#include "FuzzSupport.h"
#include "editors/HolidayRows.h"
#include "base/DateTexts.h"
#include "scheduler/HolidayCalendar.h"

#include <QDateTime>
#include <QVariant>

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentPrompter::install();
    FuzzedDataProvider in(data, size);
    // Days from 1900 to 2100, the range of the date pickers and then some.
    const QDate day = QDate(1900, 1, 1).addDays(in.ConsumeIntegralInRange(0, 73048));
    const int offset = in.ConsumeIntegralInRange(-400, 400);
    const QString text = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    // A text names one day at most: the one its first ten characters spell.
    if (HolidayCalendar::isDay(QVariant(text), day)) {
        FUZZ_REQUIRE(QDate::fromString(text.trimmed().left(10), Qt::ISODate) == day);
        // A text that also reads as a date and time is that day's midnight.
        const QDateTime moment = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (moment.isValid())
            FUZZ_REQUIRE(moment.date() == day && moment.time() == QTime(0, 0));
        if (offset != 0)
            FUZZ_REQUIRE(!HolidayCalendar::isDay(QVariant(text), day.addDays(offset)));
    }

    // What the program writes it reads back, as text and as a date value.
    const QString written = datetext(day);
    FUZZ_REQUIRE(HolidayCalendar::isDay(QVariant(written), day));
    FUZZ_REQUIRE(HolidayCalendar::isDay(QVariant(written + QStringLiteral(" 00:00:00")), day));
    FUZZ_REQUIRE(!HolidayCalendar::isDay(QVariant(written + QStringLiteral(" 00:00:01")), day));
    FUZZ_REQUIRE(HolidayCalendar::isDay(QVariant(day), day));
    FUZZ_REQUIRE(HolidayCalendar::isDay(QVariant(QDateTime(day, QTime(0, 0))), day));
    FUZZ_REQUIRE(!HolidayCalendar::isDay(QVariant(), day));

    // Weekday names: trimmed, exact case, and the names the override dialog
    // stores map to the weekday numbers the grid uses.
    const int named = HolidayCalendar::weekdayNamed(text);
    FUZZ_REQUIRE(named >= 0 && named <= 7);
    FUZZ_REQUIRE(named == HolidayCalendar::weekdayNamed(text.trimmed()));
    FUZZ_REQUIRE((named != 0) == !HolidayRows::chinesename(text.trimmed()).isEmpty());
    if (named != 0)
        FUZZ_REQUIRE(HolidayRows::chinesename(text.trimmed()) == weekdayname(named));
    const QString own = HolidayRows::weekdays().at((day.dayOfWeek() + 6) % 7);
    FUZZ_REQUIRE(HolidayCalendar::weekdayNamed(own) == weekdaynumber(day));
    return 0;
}
