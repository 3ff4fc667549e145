#pragma once

class QSqlTableModel;
class TodayGrid;

// Today's temporary timetable: the in-memory copy of the entries (Q_tmptime)
// written into today's grid. The database is never touched.
class TempTimes {
  public:
    // Replaces today's grid with the copy's entries, in the copy's order,
    // every played mark cleared. Stops at the first entry whose times are
    // malformed or out of order, with its warning: the grid then already has
    // the new row count, the rows before hold the new values, the failing
    // row has only its mark cleared and later rows keep what they held.
    // True (and the unsaved-changes flag cleared) when every entry passed.
    static bool save(const QSqlTableModel& copy, TodayGrid& grid);
};
