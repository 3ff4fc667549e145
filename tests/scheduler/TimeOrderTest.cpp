/*
 * Checks that timesbefore and timesupto turn a start or end cell's text into second-of-day bounds
 * that stand in for comparing clock texts with that text. This holds even for malformed cells,
 * checked at all 86400 seconds. It also checks that secondofday drops the milliseconds, matching
 * the second shown by timetext.
 */
#include "scheduler/TimeOrder.h"
#include "base/DateTexts.h"

#include <gtest/gtest.h>

namespace {

// Grid texts as they may stand in a start or end column, well formed or not.
const char* const GridTexts[] = {
    "08:00:00", "00:00:00", "23:59:59", "",           "8:00:00", "08:00", "08:00:00 ",  " 08:00:00",
    "24:00:00", "12:60:00", "08:0a:00", "08:00:00.5", "99",      "主题",  "０８:00:00", "08-00-00",
};

// Take "08:00" as an example. "07:59:59" sorts below it, but "08:00:00" sorts above it as the
// longer string. So both bounds must come out as 28800.
TEST(TimeOrder, IntegerComparisonsAgreeWithTextComparisonAtEverySecond) {
    const QDate day(2026, 12, 14);
    for (const char* t : GridTexts) {
        const QString text = QString::fromUtf8(t);
        const int before = timesbefore(text);
        const int upto = timesupto(text);
        for (int s = 0; s < SecondsPerDay; ++s) {
            const QString clock = timetext(QDateTime(day, QTime(0, 0).addSecs(s)));
            ASSERT_EQ(clock < text, s < before) << t << " at " << clock.toStdString();
            ASSERT_EQ(clock > text, s >= upto) << t << " at " << clock.toStdString();
        }
    }
}

TEST(TimeOrder, SecondOfDayIsTheSecondTheTimeTextShows) {
    for (const char* t : {"00:00:00.000", "00:00:00.999", "08:00:01.050", "23:59:59.999"}) {
        const QDateTime dt(QDate(2026, 12, 14),
                           QTime::fromString(QLatin1String(t), "HH:mm:ss.zzz"));
        EXPECT_EQ(secondofday(dt), timesbefore(timetext(dt))) << t;
    }
}

} // namespace
