#include "Scheduler.h"

#include "BellPlayer.h"
#include "NextBell.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "TimeOrder.h"
#include "TodayGrid.h"
#include "data/EntryQuery.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"
#include "base/MainState.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString System = QStringLiteral("System");
const QString Opendate = QStringLiteral("Opendate");

// The clock read afresh, as the second of the day its time text stands for.
int secondNow() {
    return secondofday(appclock().now());
}

QString yesNoMark(const QVariant& v) {
    return v.toInt() != 0 ? TodayGrid::Ticked : QString();
}

} // namespace

Scheduler::Scheduler(MainState& state, TodayGrid& grid, BellPlayer& player, QObject* parent)
    : QObject(parent), m_state(state), m_grid(grid), m_player(player), m_days(state),
      m_day(appclock().now().date()) {
    // Paused bells end any playback; resumed bells must not ring late.
    connect(&m_state, &MainState::bellsPaused, this, [this] { m_player.mp3_stopClick(); });
    connect(&m_state, &MainState::bellsResumed, this, &Scheduler::chkhaveplayed);
}

QString Scheduler::timetableText() const {
    return m_index >= 0 && m_index < m_timetables.size() ? m_timetables.at(m_index) : QString();
}

void Scheduler::openEntries(const QString& name) {
    TDM* dm = TDM::DM();
    if (!dm)
        return;
    dm->Q_mp3->close();
    dm->Q_mp3->openEntries(name);
}

void Scheduler::getschlist() {
    m_timetables.clear();
    if (TDM* dm = TDM::DM()) {
        TableQuery* q = dm->Q_scheduling;
        const int col = q->fieldIndex(QStringLiteral("scheduling"));
        const int n = q->recordCount();
        for (int r = 0; r < n; ++r)
            m_timetables << q->data(q->index(r, col)).toString();
    }
    // A remembered position beyond the list (a timetable was deleted) selects nothing.
    const int i = m_state.selectedIndex();
    m_index = i >= 0 && i < m_timetables.size() ? i : -1;
    Q_EMIT timetablesChanged();
    openEntries(timetableText().trimmed());
}

void Scheduler::startTimetables() {
    getschlist();
    const QString name = timetableText().trimmed();
    m_state.setSelected(m_index, name); // what exit writes back: -1 when nothing is selected
    openEntries(name);
}

void Scheduler::selectTimetable(int index) {
    m_index = index >= 0 && index < m_timetables.size() ? index : -1;
    m_state.setSelected(m_index, timetableText());
    Q_EMIT timetablesChanged();
    openEntries(timetableText().trimmed());
    getsgrid2data();
    chkhaveplayed();
}

void Scheduler::getsgrid2data() {
    QList<TodayGrid::Row> rows;
    TDM* dm = TDM::DM();
    QSqlQuery q(dm ? dm->connection() : QSqlDatabase());
    q.setForwardOnly(true);
    if (dm && q.prepare(EntryQuery::statement)) {
        q.bindValue(QStringLiteral(":aa"), timetableText().trimmed());
        if (!q.exec())
            reporterror(q.lastError().text());
    }
    const QSqlRecord fields = q.record();
    auto col = [&fields](const char* name) { return fields.indexOf(QLatin1String(name)); };
    const int playtime = col("playtime"), endtime = col("endtime"), name = col("name"),
              filepath = col("filepath"), playmodel = col("playmodel"), dumpplay = col("dumpplay"),
              weather = col("weather"), id = col("id"), voice = col("voice");
    // Weekday columns of the grid, Monday first, and their table columns.
    const int days[7] = {col("Monday"), col("Tuesday"),  col("Wednesday"), col("Thursday"),
                         col("Friday"), col("Saturday"), col("Sunday")};
    while (q.isActive() && q.next()) {
        TodayGrid::Row row;
        row[TodayGrid::PlayTime] = q.value(playtime).toString();
        row[TodayGrid::EndTime] = q.value(endtime).toString();
        row[TodayGrid::Subject] = q.value(name).toString();
        row[TodayGrid::Target] = q.value(filepath).toString();
        for (int d = 0; d < 7; ++d)
            row[TodayGrid::FirstWeekday + d] = yesNoMark(q.value(days[d]));
        row[TodayGrid::PlayModel] = q.value(playmodel).toString();
        row[TodayGrid::Loop] = yesNoMark(q.value(dumpplay));
        row[TodayGrid::Weather] = q.value(weather).toString();
        row[TodayGrid::Id] = q.value(id).toString();
        const QVariant v = q.value(voice);
        row[TodayGrid::Voice] = v.isNull() ? QString() : QString::number(v.toLongLong());
        rows << std::move(row);
    }
    // A refill is not a new day: what has rung today keeps its mark.
    m_grid.setRows(std::move(rows));
}

void Scheduler::setLog(BellLog* log) {
    m_journal.setLog(log, m_day);
}

void Scheduler::playmp3Timer() {
    // A box shown from here would hold up this tick and the next ones.
    const DeferMessages later;
    tick();
    updateNextBell();
}

void Scheduler::updateNextBell() {
    const QDateTime now = appclock().now();
    const int second = secondofday(now);
    const int weekday = m_days.ringingWeekday(now.date());
    QList<qint64> from = {qint64(m_grid.revision()), now.date().toJulianDay(), second / 60,
                          weekday, m_state.sunnyMode(), m_state.bellsRunning(),
                          m_state.silentToday()};
    if (from == m_nextBellFrom)
        return;
    m_nextBellFrom = std::move(from);
    QString reason = nextBellReason(m_grid, second, weekday, m_state.sunnyMode(),
                                    m_state.bellsRunning(), m_state.silentToday());
    if (reason == m_nextBell)
        return;
    m_nextBell = std::move(reason);
    Q_EMIT nextBellChanged(m_nextBell);
}

void Scheduler::tick() {
    dayChangeTimer();
    const QDateTime tick = appclock().now();
    const bool away = m_lastTick.isValid() && m_lastTick.msecsTo(tick) > AwayMs;
    m_lastTick = tick;
    if (!m_state.bellsRunning()) {
        noteSilent(BellRecord::BellsPaused);
        return;
    }
    const int rows = m_grid.rowCount();
    if (rows == 0)
        return;
    if (m_state.silentToday()) {
        noteSilent(BellRecord::Holiday);
        return;
    }
    if (away)
        missedWhileAway();
    settleStart(secondNow(), true);

    // Any window open, whatever its weekday, mark or weather, keeps playback
    // alive; outside all windows automatic playback ends.
    const bool open = m_grid.anyWindowOpenAt(secondNow());
    if (!m_player.manualPlay()) {
        if (!open)
            m_player.mp3_stopClick();
        else if (m_player.textReading() || m_player.radioPlaying())
            m_player.releaseStream();
    }

    // Firing scan over all rows in grid order; a later dispatch takes over
    // from an earlier one. A reading taken for the scan finds the rows that
    // can change (unmarked, of today's weekday, window open); each of those
    // is compared once more with a fresh reading before it changes. Reading
    // the clock costs a microsecond, so the other rows are never read for.
    const QDateTime now = appclock().now();
    const int second = secondofday(now);
    if (!m_grid.anyWindowOpenAt(second))
        return;
    const int d = m_days.ringingWeekday(now.date());
    for (int r = 0; r < rows; ++r) {
        if (m_grid.marked(r) || !m_grid.ringsOn(r, d) || !m_grid.windowOpenAt(r, second) ||
            !m_grid.windowOpenAt(r, secondNow()))
            continue;
        if (m_grid.excludedBy(r, m_state.sunnyMode())) {
            m_grid.setCell(r, TodayGrid::Mark, TodayGrid::Excluded);
            m_grid.rememberHandled(r);
            m_journal.note(BellJournal::recordOf(m_grid, r, timetableText(), BellRecord::Skipped,
                                                 BellRecord::WeatherMode, now));
        } else {
            fire(r);
        }
    }
}

void Scheduler::noteSilent(BellRecord::Reason reason) {
    const QDateTime now = appclock().now();
    const int second = secondofday(now);
    if (!m_journal.logging() || !m_grid.anyWindowOpenAt(second))
        return;
    const int d = m_days.ringingWeekday(now.date());
    for (int r = 0; r < m_grid.rowCount(); ++r)
        if (!m_grid.marked(r) && m_grid.ringsOn(r, d) && m_grid.windowOpenAt(r, second) &&
            !m_journal.noted(m_grid, r))
            m_journal.note(BellJournal::recordOf(m_grid, r, timetableText(), BellRecord::Skipped,
                                                 reason, now));
}

void Scheduler::fire(int row) {
    // What the previous start in this tick became is known now, before the
    // player takes it over.
    settleStart(secondNow(), false);
    // The mark comes first: the entry rings once a day whatever the player does.
    m_grid.setCell(row, TodayGrid::Mark, TodayGrid::Ticked);
    m_grid.rememberHandled(row);
    m_started = {row,
                 BellJournal::recordOf(m_grid, row, timetableText(), BellRecord::Rung,
                                       BellRecord::NoReason, appclock().now()),
                 false};
    m_player.playmp3file2(m_grid.cell(row, TodayGrid::Id), row);
}

int Scheduler::rowOf(const QString& id, const QString& start, int hint) const {
    auto same = [&](int r) {
        return r >= 0 && r < m_grid.rowCount() && m_grid.cell(r, TodayGrid::Id) == id &&
               m_grid.cell(r, TodayGrid::PlayTime) == start;
    };
    if (same(hint))
        return hint;
    for (int r = 0; r < m_grid.rowCount(); ++r)
        if (same(r))
            return r;
    return -1;
}

void Scheduler::settleStart(int second, bool retry) {
    if (m_started.row < 0)
        return;
    Started started = std::exchange(m_started, Started());
    BellRecord& r = started.record;
    switch (m_player.startOutcome()) {
    case BellPlayer::Start::Started:
        m_journal.note(r);
        return;
    case BellPlayer::Start::MissingFile:
        r.outcome = BellRecord::Failed;
        r.reason = BellRecord::MissingFile;
        m_journal.note(r);
        return;
    case BellPlayer::Start::Unplayable:
        r.outcome = BellRecord::Failed;
        r.reason = BellRecord::Undecodable;
        m_journal.note(r);
        return;
    case BellPlayer::Start::Connecting:
        // A station takes a moment to answer: asked again at the next tick
        // while its window is open; never heard in it, it failed.
        if (retry) {
            const int row = rowOf(r.entryId, r.start, started.row);
            if (row >= 0 && m_grid.windowOpenAt(row, second) && !m_player.manualPlay()) {
                started.row = row;
                m_started = started;
                return;
            }
        }
        [[fallthrough]];
    case BellPlayer::Start::Unreachable:
        r.outcome = BellRecord::Failed;
        r.reason = BellRecord::StationUnreachable;
        m_journal.note(r);
        return;
    case BellPlayer::Start::NoOutput:
        break;
    }
    if (!started.failureNoted) {
        BellRecord failed = r;
        failed.outcome = BellRecord::Failed;
        failed.reason = BellRecord::NoOutputDevice;
        m_journal.note(failed);
        started.failureNoted = true;
    }
    // The entry may have moved to another row with a refill since. A sound
    // server that comes back while the window is open still rings the bell.
    const int row = rowOf(r.entryId, r.start, started.row);
    if (retry && row >= 0 && m_grid.windowOpenAt(row, second) && !m_player.manualPlay()) {
        started.row = row;
        m_started = started;
        m_player.retryStart();
    }
}

void Scheduler::chkhaveplayed() {
    markPassed();
}

void Scheduler::missedWhileAway() {
    noteMissed(markPassed());
}

QList<int> Scheduler::markPassed() {
    QList<int> marked;
    const int rows = m_grid.rowCount();
    if (!m_state.bellsRunning() || rows == 0 || m_state.silentToday())
        return marked;
    const int second = secondNow();
    for (int r = 0; r < rows; ++r) {
        if (m_grid.marked(r) || !m_grid.passedAt(r, second) || !m_grid.passedAt(r, secondNow()))
            continue;
        m_grid.setCell(r, TodayGrid::Mark,
                       m_grid.excludedBy(r, m_state.sunnyMode()) ? TodayGrid::Excluded
                                                                 : TodayGrid::Ticked);
        marked << r;
    }
    return marked;
}

void Scheduler::noteMissed(const QList<int>& rows) {
    if (!m_journal.logging() || m_state.silentToday())
        return;
    const QDateTime now = appclock().now();
    const int d = m_days.ringingWeekday(now.date());
    // Only a bell that would have rung today counts as missed.
    for (int r : rows)
        if (m_grid.ringsOn(r, d) && m_grid.cell(r, TodayGrid::Mark) == TodayGrid::Ticked &&
            !m_journal.noted(m_grid, r))
            m_journal.note(BellJournal::recordOf(m_grid, r, timetableText(), BellRecord::Skipped,
                                                 BellRecord::NotRunning, now));
}

void Scheduler::dayChangeTimer() {
    const QDate today = appclock().now().date();
    if (today == m_day)
        return;
    m_day = today;
    // The bells of the new day come first; a settings file that refuses the
    // stamp is reported afterwards, once, without holding anything up.
    const DeferMessages later;
    m_grid.forgetHandled();
    m_journal.newDay(today);
    getsgrid2data();
    const QList<int> passed = markPassed();
    setplayweek();
    // Bells of the new day that ended before it was started (the machine
    // slept over midnight) were missed, unless the new day is a holiday.
    noteMissed(passed);
    IniFile(IniFile::settingsPath()).writeString(System, Opendate, datetext(today));
}

void Scheduler::auditionRow(int row) {
    if (row < 0 || row >= m_grid.rowCount())
        return;
    const QString target = m_grid.cell(row, TodayGrid::Target);
    const QString kind = target.left(2);
    const QString rest = target.mid(2).trimmed();
    const int volume = entryvolume(m_grid.cell(row, TodayGrid::Voice));

    if (kind == QStringLiteral("文件"))
        m_player.readtext(rest, volume);
    else if (kind == QStringLiteral("电台"))
        m_player.playradio(rest, volume);
    else if (target == QStringLiteral("播放音乐列表音乐") ||
             target == QStringLiteral("播放列表框音乐"))
        m_player.playMusicListInOrder();
    else if (kind == QStringLiteral("目录"))
        m_player.playFolderInOrder(rest);
    else if (QFileInfo(target).isFile())
        m_player.playFileByHand(target, volume);
    else
        showwarn(target + QStringLiteral(" 文件不存在!"));
}
