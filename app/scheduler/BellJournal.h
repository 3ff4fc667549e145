#pragma once

#include "BellLog.h"

#include <QDate>
#include <QSet>

class TodayGrid;

// What the trigger loop tells the bell log: each bell that rang or failed,
// and each bell kept silent on purpose, the silent ones once per entry and
// day (a window stays open for many ticks). Entries are known by id and
// start time, as the log knows them, so a restarted program does not log
// the same bell again.
class BellJournal {
  public:
    // The log to write to (not owned; nullptr: nothing is written). Today's
    // records are read so that nothing is logged twice.
    void setLog(BellLog* log, const QDate& today);
    // A new day: nothing of it has been logged yet; the log drops its oldest days.
    void newDay(const QDate& today);

    bool logging() const { return m_log != nullptr; }
    // Logs the record; a silent bell already logged today is left out.
    void note(const BellRecord& r);
    // Something was logged today for the entry in that row.
    bool noted(const TodayGrid& grid, int row) const;
    // The record of the entry in that row of today's grid.
    static BellRecord recordOf(const TodayGrid& grid, int row, const QString& timetable,
                               BellRecord::Outcome outcome, BellRecord::Reason reason,
                               const QDateTime& when);

  private:
    BellLog* m_log = nullptr;
    QSet<QString> m_today;
};
