/*
 * Tests for TodayGrid, the model of today's bell rows. They cover its column layout, the per-row
 * questions the ring loop asks (window open, passed, weekday, weather), and how answers follow
 * cells rewritten by setCell. They also check that anyWindowOpenAt gives the same answer as asking
 * every row in turn.
 */
#include "scheduler/TodayGrid.h"
#include "scheduler/TimeOrder.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The seven characters of `weekdays` run Monday to Sunday into the seven weekday columns, so
// "1000000" ticks Monday alone.
TodayGrid::Row entry(const QString& start, const QString& end, const QString& weekdays = "1111111",
                     const QString& weather = QString()) {
    TodayGrid::Row r;
    r[TodayGrid::PlayTime] = start;
    r[TodayGrid::EndTime] = end;
    for (int i = 0; i < 7; ++i)
        r[TodayGrid::FirstWeekday + i] = weekdays[i] == u'1' ? TodayGrid::Ticked : QString();
    r[TodayGrid::Weather] = weather;
    return r;
}

// Second of the day; at(8, 5, 1) is 29101.
constexpr int at(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

TEST(TodayGrid, HeadersWidthsAndWeekdayColumns) {
    const TodayGrid grid;
    const char* headers[TodayGrid::ColumnCount] = {
        "",   "开始时间", "结束时间", "主题",     "歌曲或列表", "一",   "二", "三", "四",
        "五", "六",       "日",       "播放方式", "循环",       "环境", "id", "",   "音量"};
    const int widths[TodayGrid::ColumnCount] = {20, 64, 64, 140, 238, 20, 20, 20, 20,
                                                20, 20, 20, 66,  32,  48, -1, -1, 32};
    EXPECT_EQ(grid.columnCount(), TodayGrid::ColumnCount);
    for (int c = 0; c < TodayGrid::ColumnCount; ++c) {
        EXPECT_EQ(grid.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]))
            << c;
        EXPECT_EQ(TodayGrid::columnWidth(c), widths[c]) << c;
    }
    // 1 = Sunday sits in the last weekday column; Monday … Saturday before it.
    const int columns[8] = {0, 11, 5, 6, 7, 8, 9, 10};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(TodayGrid::weekdayColumn(d), columns[d]) << d;
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST(TodayGrid, RewrittenCellsChangeWhatTheLoopSees) {
    TodayGrid grid;
    grid.setRows({entry("08:00:00", "08:05:00", "1000000", "仅雨天")});
    QSignalSpy changed(&grid, &TodayGrid::dataChanged);

    // A window is open strictly between its start and end seconds: not at 08:00:00 or 08:05:00. A
    // row has passed only after its end second.
    EXPECT_FALSE(grid.windowOpenAt(0, at(8, 0, 0)));
    EXPECT_TRUE(grid.windowOpenAt(0, at(8, 0, 1)));
    EXPECT_TRUE(grid.windowOpenAt(0, at(8, 4, 59)));
    EXPECT_FALSE(grid.windowOpenAt(0, at(8, 5, 0)));
    EXPECT_FALSE(grid.passedAt(0, at(8, 5, 0)));
    EXPECT_TRUE(grid.passedAt(0, at(8, 5, 1)));
    EXPECT_TRUE(grid.anyWindowOpenAt(at(8, 2, 0)));
    // With "1000000", day 2 (Monday) rings and day 3 (Tuesday) does not.
    EXPECT_TRUE(grid.ringsOn(0, 2));
    EXPECT_FALSE(grid.ringsOn(0, 3));
    // A rain-only row is excluded when the flag is true. A sunny-only row (see below) is excluded
    // when it is false.
    EXPECT_TRUE(grid.excludedBy(0, true));
    EXPECT_FALSE(grid.excludedBy(0, false));

    // Today's temporary changes rewrite cells; the loop must follow them.
    grid.setCell(0, TodayGrid::PlayTime, "09:00:00");
    grid.setCell(0, TodayGrid::EndTime, "09:10:00");
    EXPECT_FALSE(grid.anyWindowOpenAt(at(8, 2, 0)));
    EXPECT_TRUE(grid.anyWindowOpenAt(at(9, 0, 1)));
    EXPECT_FALSE(grid.passedAt(0, at(8, 5, 1)));
    grid.setCell(0, TodayGrid::weekdayColumn(3), TodayGrid::Ticked);
    EXPECT_TRUE(grid.ringsOn(0, 3));
    grid.setCell(0, TodayGrid::Weather, "仅晴天");
    EXPECT_FALSE(grid.excludedBy(0, true));
    EXPECT_TRUE(grid.excludedBy(0, false));
    grid.setCell(0, TodayGrid::Mark, TodayGrid::Excluded);
    EXPECT_TRUE(grid.marked(0));
    EXPECT_EQ(grid.data(grid.index(0, 0)).toString(), TodayGrid::Excluded);
    // Five cells changed, so five signals. Setting the mark again to the same value adds none.
    EXPECT_EQ(changed.count(), 5);
    grid.setCell(0, TodayGrid::Mark, TodayGrid::Excluded);
    EXPECT_EQ(changed.count(), 5) << "an unchanged cell repaints nothing";

    // Clearing the rows clears the merged windows as well.
    grid.setRows({});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_FALSE(grid.anyWindowOpenAt(at(9, 0, 1)));
}

// The merged windows answer exactly as asking every row would, for
// overlapping, touching, nested, empty and inverted windows.
TEST(TodayGrid, AnyWindowOpenAgreesWithEveryRowAtEverySecond) {
    // The fixed seed makes the rows the same on every run. About a quarter get a length from -5 to
    // 2, giving inverted, empty or one-second windows. Ends are clamped into the day.
    QRandomGenerator rng(4);
    QList<TodayGrid::Row> rows;
    auto text = [](int s) { return QTime(0, 0).addSecs(s).toString("HH:mm:ss"); };
    for (int i = 0; i < 60; ++i) {
        const int start = rng.bounded(SecondsPerDay);
        const int len = rng.bounded(4) == 0 ? rng.bounded(-5, 3) : rng.bounded(1, 3000);
        rows << entry(text(start), text(qBound(0, start + len, SecondsPerDay - 1)));
    }
    // Adds two windows that touch at 10:00:10 and one with an empty start.
    rows << entry("10:00:00", "10:00:10") << entry("10:00:10", "10:00:20") << entry("", "00:00:05");
    TodayGrid grid;
    grid.setRows(rows);
    for (int s = 0; s < SecondsPerDay; ++s) {
        bool any = false;
        for (int r = 0; r < grid.rowCount(); ++r)
            any = any || grid.windowOpenAt(r, s);
        ASSERT_EQ(grid.anyWindowOpenAt(s), any) << s;
    }
}

} // namespace
