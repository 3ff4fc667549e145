/*
 * Copies the temporary timetable into today's grid. Rows of the copy that are marked deleted are
 * skipped. Each remaining entry must have well-formed start and end times in order, and its fields
 * are turned into grid cell text: flags become TodayGrid::Ticked or empty, and numbers become
 * their decimal text. The grid's rows are replaced as a whole through setRows, on failure as well
 * as on success. The data manager's unsaved-changes flag is cleared only when every entry has
 * passed.
 */
#include "TempTimes.h"

#include "EntryGridModel.h"
#include "data/RecordRules.h"
#include "data/TDM.h"
#include "scheduler/TodayGrid.h"
#include "base/FunctionUnit.h"

#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

// "hh:nn:ss" in range, the form the trigger loop compares.
bool wellFormed(const QString& t) {
    // checkTimes reports a fault by returning true, so a single time is checked by passing it as
    // both bounds.
    return !checkTimes(t, t);
}

QString tick(const QVariant& v) {
    // A null or non-numeric value converts to 0 and so shows unticked.
    return v.toLongLong() != 0 ? TodayGrid::Ticked : QString();
}

QString number(const QVariant& v) {
    // A null value leaves the cell empty instead of showing 0.
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// These are the field names of the weekday flags, in the order of the grid's weekday columns
// starting at FirstWeekday.
const char* const weekdays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

} // namespace

bool TempTimes::save(const QSqlTableModel& copy, TodayGrid& grid) {
    QList<int> entries;
    for (int r = 0; r < copy.rowCount(); ++r)
        if (!EntryGridModel::isDeletedRow(copy, r))
            entries << r;

    // Seeding from the old cells lets a failing entry leave later rows as they were. For example,
    // with an old grid of 5 rows and 3 live entries, rows 0 to 2 are seeded and rows 3 and 4 are
    // dropped; with 7 entries, rows 5 and 6 start empty.
    QList<TodayGrid::Row> rows(entries.size());
    for (int r = 0; r < rows.size() && r < grid.rowCount(); ++r)
        for (int c = 0; c < TodayGrid::ColumnCount; ++c)
            rows[r][c] = grid.cell(r, c);

    for (int r = 0; r < entries.size(); ++r) {
        const QSqlRecord e = copy.record(entries[r]);
        TodayGrid::Row& row = rows[r];
        row[TodayGrid::Mark].clear();
        const QString start = e.value(QStringLiteral("playtime")).toString().trimmed();
        const QString end = e.value(QStringLiteral("endtime")).toString().trimmed();
        // The grid gets the partly filled rows before the warning shows, so it never keeps its old
        // row count.
        if (!wellFormed(start) || !wellFormed(end)) {
            grid.setRows(std::move(rows));
            showwarn(QStringLiteral("开始时间：") + start + QStringLiteral(" 或结束时间：") + end +
                     QStringLiteral(" 格式不对! "));
            return false;
        }
        // Plain string comparison orders the times because both have passed the hh:nn:ss check;
        // for example, "07:30:00" sorts before "08:05:00".
        if (start > end) {
            grid.setRows(std::move(rows));
            showwarn(QStringLiteral("开始时间：") + start + QStringLiteral(" 不能大于结束时间：") +
                     end + QStringLiteral(" !"));
            return false;
        }
        // The untrimmed values are stored; the trimmed forms serve only the checks.
        row[TodayGrid::PlayTime] = e.value(QStringLiteral("playtime")).toString();
        row[TodayGrid::EndTime] = e.value(QStringLiteral("endtime")).toString();
        row[TodayGrid::Subject] = e.value(QStringLiteral("name")).toString();
        row[TodayGrid::Target] = e.value(QStringLiteral("filepath")).toString();
        for (int d = 0; d < 7; ++d)
            row[TodayGrid::FirstWeekday + d] = tick(e.value(QLatin1String(weekdays[d])));
        row[TodayGrid::PlayModel] = e.value(QStringLiteral("playmodel")).toString();
        row[TodayGrid::Loop] = tick(e.value(QStringLiteral("dumpplay")));
        row[TodayGrid::Weather] = e.value(QStringLiteral("weather")).toString();
        row[TodayGrid::Id] = number(e.value(QStringLiteral("id")));
        row[TodayGrid::Voice] = number(e.value(QStringLiteral("voice")));
    }
    grid.setRows(std::move(rows));
    // The flag is cleared only when the data manager exists; the grid has been updated either way.
    if (TDM* dm = TDM::DM())
        dm->clearUnsavedChanges();
    return true;
}
