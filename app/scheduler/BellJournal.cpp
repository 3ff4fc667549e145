/*
 * Keeps an in-memory set of today's BellLog keys, seeded from the log in setLog() and grown by
 * note(), so that skipped bells are logged once per entry and day while rung and failed ones are
 * always passed on. recordOf() only copies the cells of one grid row into a record.
 */
#include "BellJournal.h"

#include "TodayGrid.h"

namespace {
QString keyOf(const TodayGrid& grid, int row) {
    return BellLog::key(grid.cell(row, TodayGrid::Id), grid.cell(row, TodayGrid::PlayTime));
}
} // namespace

void BellJournal::setLog(BellLog* log, const QDate& today) {
    m_log = log;
    // Cleared first so that a null log leaves no keys from an earlier log or day.
    m_today.clear();
    if (m_log) {
        m_log->prune(today);
        m_today = m_log->keysOn(today);
    }
}

void BellJournal::newDay(const QDate& today) {
    setLog(m_log, today);
}

bool BellJournal::noted(const TodayGrid& grid, int row) const {
    return m_today.contains(keyOf(grid, row));
}

BellRecord BellJournal::recordOf(const TodayGrid& grid, int row, const QString& timetable,
                                 BellRecord::Outcome outcome, BellRecord::Reason reason,
                                 const QDateTime& when) {
    BellRecord r;
    r.when = when;
    r.timetable = timetable;
    r.subject = grid.cell(row, TodayGrid::Subject);
    r.target = grid.cell(row, TodayGrid::Target);
    r.entryId = grid.cell(row, TodayGrid::Id);
    r.start = grid.cell(row, TodayGrid::PlayTime);
    r.outcome = outcome;
    r.reason = reason;
    return r;
}

void BellJournal::note(const BellRecord& r) {
    if (!m_log)
        return;
    const QString key = BellLog::key(r.entryId, r.start);
    // Only skips are deduplicated; a rung or failed bell whose key was already seen is still
    // recorded.
    if (r.outcome == BellRecord::Skipped && m_today.contains(key))
        return;
    // The key is added before the write is queued, so a later skip of the same entry is suppressed
    // even before the log flushes.
    m_today.insert(key);
    m_log->record(r);
}
