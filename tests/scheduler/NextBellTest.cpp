/*
 * Table-driven tests of nextBellReason. Each Case gives grid rows as plain strings; the test turns
 * them into TodayGrid rows and compares the returned text with the expected one for a given second
 * of the day, weekday, weather mode and bell state. The cases show several rules. The earliest due
 * start wins over grid order. Marked entries, rain-only entries in sunny mode, entries for another
 * weekday and zero-length windows are skipped. Paused bells or a silent day give no reason at all.
 */
#include "scheduler/NextBell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seconds since midnight; at(7, 32, 0) is 7*3600 + 32*60 = 27120.
constexpr int at(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}
// Weekday number as nextBellReason takes it; RingingWeekdayDecides passes 1 for a Sunday.
constexpr int Monday = 2;

struct Entry {
    const char* start;
    const char* end;
    const char* subject;
    // One character per day, Monday first; only '1' becomes a ticked weekday cell, and the string
    // is read by index, so it needs seven characters.
    const char* weekdays = "1111111"; // Monday … Sunday
    const char* weather = "";
    // True puts Ticked in the Mark cell; false leaves it an empty string.
    bool marked = false;
};

struct Case {
    const char* name;
    std::vector<Entry> entries;
    int second;
    const char* expected; // "" for no reason
    bool bellsRunning = true;
    bool silentToday = false;
    bool sunnyMode = true;
    int weekday = Monday;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The rows are deliberately not in start order: 晨练 starts first but sits second.
const std::vector<Entry> Day = {{"08:00:00", "08:05:00", "早读"}, {"07:30:00", "07:35:00", "晨练"}};

// Positional rows rely on the defaults after expected; rows that change a later field use
// designated initializers instead.
const Case Cases[] = {
    {"FirstDueInStartOrder", Day, at(6, 0, 0), "下一次打铃 07:30:00 晨练"},
    {.name = "BellsPaused",
     .entries = Day,
     .second = at(6, 0, 0),
     .expected = "",
     .bellsRunning = false},
    {.name = "SilentToday",
     .entries = Day,
     .second = at(6, 0, 0),
     .expected = "",
     .silentToday = true},
    {"AllPassed", Day, at(9, 0, 0), ""},
    {"MarkedIsNotDue",
     {{"08:00:00", "08:05:00", "早读"}, {"07:30:00", "07:35:00", "晨练", "1111111", "", true}},
     at(6, 0, 0),
     "下一次打铃 08:00:00 早读"},
    {"RainOnlyInSunnyMode",
     {{"08:00:00", "08:05:00", "早读"}, {"07:30:00", "07:35:00", "晨练", "1111111", "仅雨天"}},
     at(6, 0, 0),
     "下一次打铃 08:00:00 早读"},
    {.name = "RainOnlyInRainMode",
     .entries = {{"08:00:00", "08:05:00", "早读"},
                 {"07:30:00", "07:35:00", "晨练", "1111111", "仅雨天"}},
     .second = at(6, 0, 0),
     .expected = "下一次打铃 07:30:00 晨练",
     .sunnyMode = false},
    {"OtherWeekday",
     {{"08:00:00", "08:05:00", "早读"}, {"07:30:00", "07:35:00", "晨练", "0000001"}},
     at(6, 0, 0),
     "下一次打铃 08:00:00 早读"},
    {.name = "RingingWeekdayDecides", // a Sunday
     .entries = {{"08:00:00", "08:05:00", "早读", "1000000"},
                 {"07:30:00", "07:35:00", "晨练", "0000001"}},
     .second = at(6, 0, 0),
     .expected = "下一次打铃 07:30:00 晨练",
     .weekday = 1},
    {"WindowOpenNow", Day, at(7, 32, 0), "下一次打铃 07:30:00 晨练"},
    {"WindowNotYetOpenAtItsStart", Day, at(7, 30, 0), "下一次打铃 07:30:00 晨练"},
    {"WindowClosedAtItsEnd", Day, at(7, 35, 0), "下一次打铃 08:00:00 早读"},
    {"WindowThatNeverOpens",
     {{"08:00:00", "08:05:00", "早读"}, {"07:30:00", "07:30:00", "晨练"}},
     at(6, 0, 0),
     "下一次打铃 08:00:00 早读"},
    {"NoEntries", {}, at(6, 0, 0), ""},
};

class NextBell : public ::testing::TestWithParam<Case> {};

TEST_P(NextBell, Reason) {
    const Case& c = GetParam();
    QList<TodayGrid::Row> rows;
    for (const Entry& e : c.entries) {
        TodayGrid::Row r;
        // An unmarked row gets an empty Mark cell, so only Ticked counts as marked here.
        r[TodayGrid::Mark] = e.marked ? TodayGrid::Ticked : QString();
        r[TodayGrid::PlayTime] = QString::fromUtf8(e.start);
        r[TodayGrid::EndTime] = QString::fromUtf8(e.end);
        r[TodayGrid::Subject] = QString::fromUtf8(e.subject);
        // The seven weekday cells are consecutive columns starting at FirstWeekday, matching the
        // Monday-first order of Entry::weekdays.
        for (int i = 0; i < 7; ++i)
            r[TodayGrid::FirstWeekday + i] = e.weekdays[i] == '1' ? TodayGrid::Ticked : QString();
        r[TodayGrid::Weather] = QString::fromUtf8(e.weather);
        rows << r;
    }
    TodayGrid grid;
    grid.setRows(rows);
    // Converted to std::string so gtest compares it with the const char* expectation and prints
    // both readably.
    EXPECT_EQ(nextBellReason(grid, c.second, c.weekday, c.sunnyMode, c.bellsRunning, c.silentToday)
                  .toStdString(),
              c.expected);
}

// Each instantiated test is named after its Case, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Cases, NextBell, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
