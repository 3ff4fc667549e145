#pragma once

#include "BellJournal.h"
#include "HolidayCalendar.h"

#include <QObject>
#include <QDate>
#include <QStringList>

class BellPlayer;
class MainState;
class TodayGrid;

// The scheduler engine: the timetable in force and today's grid of its
// entries, the trigger loop that fires entries in their time windows, the
// passed-entry marking, the day change, the manual audition and the special
// days. Its handlers are driven by the main window's timers and menu; it
// owns no timers itself, so that tests can drive it step by step through a
// fake clock.
class Scheduler : public QObject {
    Q_OBJECT
  public:
    Scheduler(MainState& state, TodayGrid& grid, BellPlayer& player, QObject* parent = nullptr);

    // The timetable selector: the names of all timetables in id order, and
    // the selected position (-1: nothing selected).
    const QStringList& timetables() const { return m_timetables; }
    int timetableIndex() const { return m_index; }
    QString timetableText() const;

    // Fills the timetable list, selects the remembered position and opens
    // that timetable's entries; the grid is not refilled.
    void getschlist();
    // The start-up steps: the list, the selection and the entries; the
    // window fills the grid later with getsgrid2data().
    void startTimetables();
    // The user chose the timetable at that position: open its entries, fill
    // the grid, mark what has passed.
    void selectTimetable(int index);
    // Replaces the grid's rows with the entries of the timetable in force,
    // read afresh from the database (the shared entries query may stand on
    // another timetable in an open editor). Marks are cleared, except those
    // of the entries that have rung or been kept silent today.
    void getsgrid2data();
    // Opens the entries of the timetable called name in the entries query.
    static void openEntries(const QString& name);

    // The trigger tick, run just after each turn of the second. A new date
    // is started first, before anything is scanned.
    void playmp3Timer();
    // Marks the entries whose end time has gone by.
    void chkhaveplayed();
    // The same when the program was not running or the machine slept (the
    // first showing, a new day, a tick long after the last): today's bells
    // among them are logged as missed.
    void missedWhileAway();
    // Where what became of each bell is written (not owned; may be null).
    void setLog(BellLog* log);
    // Starts a new day when the clock's date differs from the day started
    // last: refill, marking, special days, then the stamp in the settings.
    void dayChangeTimer();
    // "手动试听": plays the entry in that grid row at once.
    void auditionRow(int row);
    // Resolves today's holiday and weekday override.
    void setplayweek() { m_days.setplayweek(); }
    const HolidayCalendar& specialDays() const { return m_days; }

    // What the machine must stay awake for: "下一次打铃 " and the next bell
    // due today, empty when none is.
    const QString& nextBell() const { return m_nextBell; }

  Q_SIGNALS:
    // The list or the selected position changed; the selector mirrors them.
    void timetablesChanged();
    // nextBell() changed.
    void nextBellChanged(const QString& reason);

  public:
    // A tick this long after the last means the program did not run meanwhile.
    static constexpr int AwayMs = 5000;

  private:
    void tick();
    void updateNextBell();
    void fire(int row);
    // Logs how the last timed start went, one tick after it (the sound has
    // started by then). With `retry`, a start that found no output device is
    // tried again while its window is open.
    void settleStart(int second, bool retry);
    // The passed-entry marking; returns the rows it marked.
    QList<int> markPassed();
    // Logs today's bells among those rows as missed while away.
    void noteMissed(const QList<int>& rows);
    // Logs the entries of the ringing weekday whose window is open and that
    // are kept silent for that reason.
    void noteSilent(BellRecord::Reason reason);
    int rowOf(const QString& id, const QString& start, int hint) const;

    MainState& m_state;
    TodayGrid& m_grid;
    BellPlayer& m_player;
    HolidayCalendar m_days;
    QStringList m_timetables;
    int m_index = -1;
    // The date this run last started a day; see dayChangeTimer().
    QDate m_day;
    // The last timed start, until the next tick has seen how it went.
    struct Started {
        int row = -1;
        BellRecord record;
        bool failureNoted = false;
    };
    Started m_started;
    BellJournal m_journal;
    QString m_nextBell;
    // What nextBell() was worked out from; it is worked out again when any
    // of it changes, and once a minute for the windows that close.
    QList<qint64> m_nextBellFrom;
    QDateTime m_lastTick;
};
