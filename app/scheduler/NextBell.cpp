/*
 * Finds the earliest-starting bell still due in today's grid and builds the wake-lock reason text
 * from it. The caller supplies the second of the day, the ringing weekday and the state flags.
 */
#include "NextBell.h"

#include "TimeOrder.h"

QString nextBellReason(const TodayGrid& grid, int secondOfDay, int ringingWeekday, bool sunnyMode,
                       bool bellsRunning, bool silentToday) {
    if (!bellsRunning || silentToday)
        return QString();
    int first = -1;
    int firstOpens = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.marked(r) || !grid.ringsOn(r, ringingWeekday) || grid.excludedBy(r, sunnyMode))
            continue;
        // The same bounds as windowOpenAt(): open for s in [opens, closes).
        const int opens = timesupto(grid.cell(r, TodayGrid::PlayTime));
        const int closes = timesbefore(grid.cell(r, TodayGrid::EndTime));
        if (opens >= closes || secondOfDay >= closes)
            continue;
        // Strict less-than keeps the earlier grid row when two entries open at the same second.
        // For example, if rows 3 and 5 both open at 28800, row 3 is chosen.
        if (first < 0 || opens < firstOpens) {
            first = r;
            firstOpens = opens;
        }
    }
    if (first < 0)
        return QString();
    return QStringLiteral("下一次打铃 ") + grid.cell(first, TodayGrid::PlayTime) + u' ' +
           grid.cell(first, TodayGrid::Subject);
}
