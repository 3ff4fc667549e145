/*
 * Checks the holiday calendar in two layers: its static helpers, which decide whether a stored
 * value is a given date and turn an English weekday name into a number, and, through
 * SchedulerFixture with its fake clock, grid and logging player, how holidays and weekday
 * overrides change what rings. Holidays and overrides are added before start(), and each test then
 * moves the clock and drives the scheduler by hand.
 */
#include "SchedulerFixture.h"

namespace {

const QString Summer = QStringLiteral("夏季作息时间");

TEST(HolidayCalendarValues, StoredDatesAndWeekdayNames) {
    // A value is the day only as a date or as that date at midnight, in text or as a Qt type: a
    // later hour, another date, a trailing digit, an empty string or a null variant all fail.
    const QDate day(2026, 12, 18);
    struct DateCase {
        QVariant value;
        bool isDay;
    } dates[] = {
        {"2026-12-18", true},
        {"2026-12-18 00:00:00", true},
        {"2026-12-18T00:00:00.000", true},
        {QDate(2026, 12, 18), true},
        {QDateTime(day, QTime(0, 0)), true},
        {"2026-12-18 08:00:00", false},
        {QDateTime(day, QTime(8, 0)), false},
        {"2026-12-17", false},
        {"2026-12-180", false},
        {"", false},
        {QVariant(), false},
    };
    for (const DateCase& c : dates)
        EXPECT_EQ(HolidayCalendar::isDay(c.value, day), c.isDay) << c.value.toString().toStdString();

    struct NameCase {
        const char* name;
        int number;
    } names[] = {{"Sunday", 1}, {" Monday ", 2}, {"Saturday", 7}, {"monday", 0},
                 {"Mon", 0},    {"星期一", 0},   {"", 0}};
    // Names match case-sensitively after trimming, with Sunday as 1 and Saturday as 7; lower case,
    // abbreviations and other languages give 0.
    for (const NameCase& c : names)
        EXPECT_EQ(HolidayCalendar::weekdayNamed(QString::fromUtf8(c.name)), c.number) << c.name;
}

using HolidayCalendar_ = SchedulerFixture;

TEST_F(HolidayCalendar_, HolidaysSilenceOnlyWithTheirFlagAndOverridesLastTheirDate) {
    addHoliday(14, true);
    addHoliday(15, false);
    addOverride(15, "Saturday");
    addOverride(16, " Thursday");
    addOverride(17, "Funday");
    addHoliday(18, true);
    addOverride(18, "Monday");
    struct Case {
        int day;
        bool silent, inForce;
        int ringing; // the weekday number whose column rings
    } cases[] = {
        {14, true, false, 2}, {15, false, true, 7},  {16, false, true, 5},
        {17, false, true, 5}, // names no weekday: the last override's number stays
        {18, true, true, 2},  {19, false, false, 7},
    };
    clock.set(at(14, "00:00:10.0"));
    start();
    // Each case sets the clock to its day and calls setplayweek directly so the calendar is read
    // again for that date. Day 19 has no entry, so its own weekday (Saturday, 7) rings, while day
    // 18 stays silent from its holiday even though its override is in force.
    for (const Case& c : cases) {
        clock.set(at(c.day, "00:00:10.0"));
        scheduler->setplayweek();
        const HolidayCalendar& s = scheduler->specialDays();
        EXPECT_EQ(state->silentToday(), c.silent) << c.day;
        EXPECT_EQ(s.overrideInForce(), c.inForce) << c.day;
        EXPECT_EQ(s.ringingWeekday(clock.now().date()), c.ringing) << c.day;
    }
}

// With no earlier override there is no number to keep, so neither the Monday entry nor the
// every-day one rings in the 100 ticks from 08:59:59, and neither is marked.
TEST_F(HolidayCalendar_, AnOverrideNamingNoWeekdayBeforeAnyOtherRingsNothing) {
    addEntry(Summer, {"周一", "09:00:00", "09:00:30", days::Monday});
    addEntry(Summer, {"每天", "09:00:00", "09:00:30", days::Every});
    addOverride(14, "Funday");
    clock.set(at(14, "08:59:59.0"));
    start();
    ticks(100);
    EXPECT_TRUE(player->log.isEmpty()) << player->log.join('\n').toStdString();
    EXPECT_EQ(marks(), QStringList({"", ""}));
}

// The 07:00 entry, already over at start, stays unmarked too, and chkhaveplayed leaves the
// playback that was already running instead of stopping it.
TEST_F(HolidayCalendar_, OnASilentHolidayNothingRingsIsMarkedOrStopped) {
    addEntry(Summer, {"早", "07:00:00", "07:00:40"});
    addEntry(Summer, {"课", "09:00:00", "09:00:30"});
    addHoliday(14, true);
    clock.set(at(14, "08:59:00.0"));
    start();
    player->playing = true; // automatic playback left from before the holiday was resolved
    ticks(1200);
    scheduler->chkhaveplayed();
    EXPECT_TRUE(player->log.isEmpty()) << player->log.join('\n').toStdString();
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(marks(), QStringList({"", ""}));
}

} // namespace
