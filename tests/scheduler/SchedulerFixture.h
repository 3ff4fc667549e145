#pragma once

#include "RecordingPlayer.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/Clock.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TodayGrid.h"
#include "base/MainState.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Weekday sets of an entry, Monday first as the grid shows them.
namespace days {
constexpr const char* Weekdays = "1111100";
constexpr const char* Every = "1111111";
constexpr const char* Monday = "1000000";
constexpr const char* Tuesday = "0100000";
constexpr const char* Saturday = "0000010";
constexpr const char* Sunday = "0000001";
} // namespace days

// A program folder with a fresh database, the data module, a fake clock
// (UTC, so stepping it costs nothing), a scripted prompter and a scheduler
// over a recording player. start() is the program's start-up as far as the
// scheduler is concerned.
class SchedulerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setappclock(&clock);
        ASSERT_TRUE(folder.copyTemplate());
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->open());
    }
    void TearDown() override {
        scheduler.reset();
        player.reset();
        grid.reset();
        state.reset();
        dm.reset();
        setappclock(nullptr);
    }

    static QDateTime at(int day, const char* time) {
        return QDateTime(QDate(2026, 12, day), QTime::fromString(QLatin1String(time), "HH:mm:ss.z"),
                         Qt::UTC);
    }

    void sql(const QString& statement, const QVariantMap& params = {}) {
        QSqlQuery q(dm->connection());
        q.prepare(statement);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ASSERT_TRUE(q.exec()) << statement.toStdString() << ": "
                              << q.lastError().text().toStdString();
    }

    struct Entry {
        const char* name;
        const char* start;
        const char* end;
        const char* weekdays = days::Every;
        const char* weather = "全天侯";
        QString target = QStringLiteral("/bells/bell.wav");
        int voice = 80;
    };
    void addEntry(const QString& timetable, const Entry& e) {
        static const char* const cols[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
        QString names, values;
        QVariantMap p{{"t", timetable}, {"n", QString::fromUtf8(e.name)},    {"s", e.start},
                      {"e", e.end},     {"w", QString::fromUtf8(e.weather)}, {"f", e.target},
                      {"v", e.voice},   {"m", QStringLiteral("单曲播放")}};
        for (int d = 0; d < 7; ++d) {
            names += QStringLiteral(", ") + QLatin1String(cols[d]);
            values += e.weekdays[d] == '1' ? QStringLiteral(", -1") : QStringLiteral(", 0");
        }
        sql(QStringLiteral(
                "insert into sch_det (scheduling, name, playtime, endtime, weather, "
                "filepath, voice, playmodel%1) values (:t, :n, :s, :e, :w, :f, :v, :m%2)")
                .arg(names, values),
            p);
    }
    void addTimetable(const QString& name) {
        sql(QStringLiteral("insert into scheduling (scheduling) values (:n)"), {{"n", name}});
        dm->Q_scheduling->select();
    }
    void addHoliday(int day, bool silent) {
        sql(QStringLiteral("insert into holiday (date, mp3) values (:d, :m)"),
            {{"d", QDate(2026, 12, day).toString(Qt::ISODate)}, {"m", silent ? -1 : 0}});
        dm->Q_holiday->select();
    }
    void addOverride(int day, const QString& weekday) {
        sql(QStringLiteral("insert into playweek (pdate, playweek) values (:d, :w)"),
            {{"d", QDate(2026, 12, day).toString(Qt::ISODate)}, {"w", weekday}});
        dm->Q_playweek->select();
    }
    void writeSettings(const QByteArray& ini) {
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    // The start-up of the program as far as the scheduler goes: settings,
    // the selector and the entries, the grid, the special days, and the
    // passed-entry marking of the first showing.
    void start() {
        scheduler.reset();
        dropPlayer();
        grid.reset();
        state = std::make_unique<MainState>();
        state->loadSettings();
        grid = std::make_unique<TodayGrid>();
        scheduler = std::make_unique<Scheduler>(*state, *grid, makePlayer());
        scheduler->startTimetables();
        scheduler->getsgrid2data();
        scheduler->setplayweek();
        scheduler->chkhaveplayed();
    }

    // The player behind the scheduler, made anew at every start-up; the
    // record of what was played goes on across start-ups.
    virtual BellPlayer& makePlayer() {
        player = std::make_unique<RecordingPlayer>(*grid);
        player->log = played;
        return *player;
    }
    virtual void dropPlayer() {
        if (player)
            played = player->log;
        player.reset();
    }

    // The row of the entry with that subject.
    int row(const char* subject) const {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->cell(r, TodayGrid::Subject) == QString::fromUtf8(subject))
                return r;
        ADD_FAILURE() << "no row " << subject;
        return 0;
    }
    QString mark(const char* subject) const { return grid->cell(row(subject), TodayGrid::Mark); }
    QStringList marks() const {
        QStringList m;
        for (int r = 0; r < grid->rowCount(); ++r)
            m << grid->cell(r, TodayGrid::Mark);
        return m;
    }

    // Steps the clock by 100 ms and runs one tick, n times.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(100);
            scheduler->playmp3Timer();
        }
    }

    FakeClock clock{at(14, "08:00:00.0")};
    ScriptedPrompter prompts;
    TempFolder folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<MainState> state;
    std::unique_ptr<TodayGrid> grid;
    std::unique_ptr<RecordingPlayer> player;
    QStringList played;
    std::unique_ptr<Scheduler> scheduler;
};
