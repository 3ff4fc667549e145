// The ways a bell could be missed, rung twice or rung from the wrong
// timetable: midnight, refills during the day, and a start that found no
// output device.
#include "SchedulerFixture.h"

#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "audio/RadioPlayer.h"
#include "data/CachedEntryQuery.h"
#include "data/EntryQuery.h"
#include "editors/TempTimes.h"
#include "scheduler/BellLog.h"
#include "scheduler/PlayerBells.h"
#include "base/IniFile.h"

#include <QDir>

namespace {

const QString Summer = QStringLiteral("夏季作息时间");
const QString Winter = QStringLiteral("冬季作息时间");

using NeverMiss = SchedulerFixture;

TEST_F(NeverMiss, NightShiftBellJustAfterMidnightRingsWhateverTheDayBefore) {
    // Started at 23:59:50: the passed-entry marking of the first showing
    // marks the night-shift entry, whose end text is below the clock's.
    addEntry(Summer, {"夜班", "00:00:03", "00:00:08"});
    addEntry(Summer, {"晚", "23:59:00", "23:59:40"});
    struct Case {
        const char* name;
        QDateTime from;   // the program runs from here, one tick a second
        QDateTime jumpTo; // the clock is stepped (or the machine resumes) here; null: no step
        const char* rings;
    } cases[] = {
        {"running through midnight", at(14, "23:59:50.003"), {}, "Tue 00:00:04.0 play 夜班"},
        {"clock stepped across midnight", at(14, "23:59:50.003"), at(15, "00:00:04.003"),
         "Tue 00:00:04.0 play 夜班"},
        {"resumed from suspend", at(14, "22:00:00.003"), at(15, "00:00:05.003"),
         "Tue 00:00:05.0 play 夜班"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.from);
        start();
        played.clear();
        player->log.clear();
        ASSERT_EQ(mark("夜班"), "√");
        if (c.jumpTo.isValid()) {
            clock.set(c.jumpTo);
            scheduler->playmp3Timer();
        }
        while (clock.now() < at(15, "00:00:10.003")) {
            clock.advanceMs(1000);
            scheduler->playmp3Timer();
        }
        EXPECT_EQ(player->log.filter("play").join(','), c.rings);
        EXPECT_EQ(mark("晚"), "") << "yesterday's mark is gone";
    }
}

TEST_F(NeverMiss, NewDayFillsTheGridFromTheTimetableInForceWhateverAnEditorHasOpen) {
    addEntry(Summer, {"夏", "08:00:00", "08:00:40"});
    addEntry(Winter, {"冬一", "08:00:00", "08:00:40"});
    addEntry(Winter, {"冬二", "09:00:00", "09:00:40"});
    clock.set(at(14, "23:59:59.003"));
    start();
    // An editor left open on the other timetable over midnight.
    dm->Q_mp3->openEntries(Winter);
    clock.set(at(15, "00:00:00.003"));
    scheduler->playmp3Timer();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->cell(0, TodayGrid::Subject), "夏");
    EXPECT_EQ(dm->Q_mp3->timetable(), Winter) << "the editor's query is left as it was";
    // An editor's refill during the day reads the timetable in force, too.
    scheduler->getsgrid2data();
    EXPECT_EQ(grid->cell(0, TodayGrid::Subject), "夏");
}

TEST_F(NeverMiss, RefillDuringTheDayKeepsTheMarksOfBellsThatRangButRingsMovedOnes) {
    addEntry(Summer, {"长", "08:00:00", "08:30:00"});
    addEntry(Summer, {"雨", "08:00:00", "08:30:00", days::Every, "仅雨天"});
    addEntry(Summer, {"后", "09:00:00", "09:30:00"});
    clock.set(at(14, "08:00:00.003"));
    start();
    ticks(20);
    ASSERT_EQ(player->log.filter("play"), QStringList("Mon 08:00:01.0 play 长"));
    ASSERT_EQ(marks(), QStringList({"√", "×", ""}));

    // An edit somewhere in the timetable (the editors refill the grid).
    sql("update sch_det set name='后来' where name='后'");
    scheduler->getsgrid2data();
    ticks(20);
    EXPECT_EQ(player->log.filter("play").size(), 1) << player->log.join('\n').toStdString();
    EXPECT_EQ(marks(), QStringList({"√", "×", ""}));

    // Choosing another timetable and back keeps them too.
    scheduler->selectTimetable(1);
    scheduler->selectTimetable(0);
    ticks(10);
    EXPECT_EQ(player->log.filter("play").size(), 1);

    // An entry moved to a later start is another bell: it rings at its new time.
    sql("update sch_det set playtime='08:05:00' where name='长'");
    scheduler->getsgrid2data();
    clock.set(at(14, "08:05:00.003"));
    ticks(12);
    EXPECT_EQ(player->log.filter("play").last(), "Mon 08:05:01.0 play 长");

    // The next day everything rings again.
    clock.set(at(15, "08:05:00.503"));
    ticks(10);
    EXPECT_EQ(player->log.filter("play").last(), "Tue 08:05:01.0 play 长");
}

TEST_F(NeverMiss, NextBellDueTodayIsNamedForTheSleepInhibitor) {
    addEntry(Summer, {"上课", "08:00:05", "08:00:08"});
    addEntry(Summer, {"下课", "08:45:00", "08:45:30"});
    clock.set(at(14, "08:00:00.003"));
    start();
    QStringList said;
    QObject::connect(scheduler.get(), &Scheduler::nextBellChanged,
                     [&said](const QString& r) { said << r; });
    ticks(10);
    EXPECT_EQ(scheduler->nextBell(), "下一次打铃 08:00:05 上课");
    ticks(60); // 上课 rings
    EXPECT_EQ(scheduler->nextBell(), "下一次打铃 08:45:00 下课");
    state->lockClick([] { return true; });
    prompts.answer(true);
    state->bellClick();
    ticks(1);
    EXPECT_EQ(scheduler->nextBell(), "") << "paused bells keep nobody awake";
    prompts.answer(true);
    state->bellClick();
    ticks(1);
    clock.set(at(14, "08:46:00.003"));
    ticks(1);
    EXPECT_EQ(scheduler->nextBell(), "") << "the last bell of the day has rung";
    EXPECT_EQ(said, QStringList({"下一次打铃 08:00:05 上课", "下一次打铃 08:45:00 下课", "",
                                 "下一次打铃 08:45:00 下课", ""}));
}

TEST_F(NeverMiss, GridSeesEveryEntryOfALongTimetable) {
    for (int i = 0; i < 300; ++i) {
        const QString t = QTime(6, 0).addSecs(i * 60).toString("HH:mm:ss");
        const QByteArray name = QByteArray::number(i);
        const QByteArray start = t.toLatin1(), end = QTime::fromString(t).addSecs(30).toString("HH:mm:ss").toLatin1();
        addEntry(Summer, {name.constData(), start.constData(), end.constData()});
    }
    clock.set(at(14, "05:00:00.0"));
    start();
    EXPECT_EQ(grid->rowCount(), 300);
    dm->Q_mp3->openEntries(Summer);
    EXPECT_EQ(dm->Q_mp3->rowCount(), 300) << "the shared entries query holds every row at once";
    // Today's temporary changes save every row of their copy.
    dm->Q_tmptime->openEntries(Summer);
    grid->setRows({});
    ASSERT_TRUE(TempTimes::save(*dm->Q_tmptime, *grid));
    EXPECT_EQ(grid->rowCount(), 300);
    EXPECT_EQ(grid->cell(299, TodayGrid::Subject), "299");
}

// The real player over an engine that can be told there is no output device.
class NoOutput : public SchedulerFixture {
  protected:
    BellPlayer& makePlayer() override {
        real = std::make_unique<Player>(engine);
        bells = std::make_unique<PlayerBells>(*real, *grid);
        return *bells;
    }
    void dropPlayer() override {
        bells.reset();
        real.reset();
    }
    void TearDown() override {
        scheduler.reset();
        dropPlayer();
        SchedulerFixture::TearDown();
    }
    FakeAudioEngine engine;
    std::unique_ptr<Player> real;
    std::unique_ptr<PlayerBells> bells;
};

TEST_F(NoOutput, BellWithoutAnOutputDeviceIsReportedAndRingsWhenTheDeviceComesBack) {
    const QString bell = folder.file("bell.wav");
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 3.0);
    addEntry(Summer, {"上课", "08:00:00", "08:00:10", days::Every, "全天侯", bell, 70});
    addEntry(Summer, {"下课", "08:01:00", "08:01:03", days::Every, "全天侯", bell, 70});
    clock.set(at(14, "08:00:00.003"));
    start();
    engine.noOutput = true;

    clock.advanceMs(1000);
    scheduler->playmp3Timer();
    const StreamHandle first = real->channel();
    ASSERT_TRUE(engine.stream(first));
    EXPECT_EQ(real->status(3), "") << "nothing is known yet";

    clock.advanceMs(1000);
    scheduler->playmp3Timer();
    EXPECT_EQ(real->status(3), "没有声音输出设备:" + bell);
    EXPECT_EQ(real->channel(), first);
    EXPECT_EQ(engine.stream(first)->plays, 2) << "tried again";

    // The sound server is back while the window is open: the bell rings.
    engine.noOutput = false;
    clock.advanceMs(1000);
    scheduler->playmp3Timer();
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(1000);
        scheduler->playmp3Timer();
    }
    ASSERT_TRUE(engine.stream(first));
    EXPECT_EQ(engine.stream(first)->plays, 3) << "played once more when the device came back, then left to play";
    EXPECT_TRUE(engine.stream(first)->playing);
    EXPECT_FLOAT_EQ(engine.stream(first)->volume, 0.7f);

    // Still no device when the window closes: it is not tried after it.
    engine.noOutput = true;
    clock.set(at(14, "08:01:00.003"));
    clock.advanceMs(1000);
    scheduler->playmp3Timer();
    const StreamHandle second = real->channel();
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(1000);
        scheduler->playmp3Timer();
    }
    EXPECT_FALSE(real->channelOpen()) << "the window closed; nothing is left playing";
    EXPECT_TRUE(engine.released(second));
    EXPECT_EQ(mark("下课"), "√");
}

TEST_F(NoOutput, TimedEntryWithoutAUsableVolumePlaysAtFull) {
    const QString bell = folder.file("bell.wav");
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 3.0);
    struct Case {
        const char* voice;
        float volume;
    } cases[] = {{"", 1.0f}, {"abc", 1.0f}, {" 60 ", 0.6f}, {"0", 0.0f}, {"150", 1.0f}};
    clock.set(at(14, "08:00:00.003"));
    start();
    for (const Case& c : cases) {
        TodayGrid::Row row;
        row[TodayGrid::PlayTime] = "07:00:00";
        row[TodayGrid::EndTime] = "09:00:00";
        row[TodayGrid::Target] = bell;
        row[TodayGrid::PlayModel] = "单曲播放";
        row[TodayGrid::Voice] = c.voice;
        for (int d = 1; d <= 7; ++d)
            row[TodayGrid::weekdayColumn(d)] = TodayGrid::Ticked;
        grid->setRows({row});
        ticks(1);
        ASSERT_TRUE(engine.stream(real->channel())) << c.voice;
        EXPECT_FLOAT_EQ(engine.stream(real->channel())->volume, c.volume) << c.voice;
        grid->forgetHandled();
    }
}

} // namespace

namespace {

// The bell log as the trigger loop writes it, over the real player.
class LoggedBells : public NoOutput {
  protected:
    void SetUp() override {
        NoOutput::SetUp();
        log = std::make_unique<BellLog>();
        QFile(bell).open(QIODevice::WriteOnly);
        QFile(broken).open(QIODevice::WriteOnly); // a file the engine cannot decode
        engine.addFile(bell, 30.0);
    }
    void TearDown() override {
        NoOutput::TearDown();
        log.reset();
    }
    // As the program starts: the log is there before the first showing
    // marks what passed while the program was not running.
    void start() {
        NoOutput::start();
        scheduler->setLog(log.get());
        scheduler->getsgrid2data();
        scheduler->missedWhileAway();
    }
    // "08:00:00 主题 结果 原因" of every record of that day.
    QStringList logged(int day) const {
        QStringList out;
        for (const BellRecord& r : log->recordsBetween(QDate(2026, 12, day), QDate(2026, 12, day)))
            out << r.start + ' ' + r.subject + ' ' + BellLog::outcomeText(r.outcome) + ' ' +
                       BellLog::reasonText(r.reason);
        return out;
    }
    void secondTicks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            scheduler->playmp3Timer();
        }
    }
    std::unique_ptr<BellLog> log;
    const QString bell = folder.file("bell.wav");
    const QString broken = folder.file("broken.wav");
};

TEST_F(LoggedBells, LogSaysWhatBecameOfEveryBellOnceAndWhy) {
    addEntry(Summer, {"早到", "07:00:00", "07:00:10", days::Every, "全天侯", bell});
    addEntry(Summer, {"上课", "08:00:00", "08:00:03", days::Every, "全天侯", bell});
    addEntry(Summer, {"没有", "08:00:10", "08:00:13", days::Every, "全天侯", folder.file("无.wav")});
    addEntry(Summer, {"坏的", "08:00:20", "08:00:23", days::Every, "全天侯", broken});
    addEntry(Summer, {"雨天", "08:00:30", "08:00:33", days::Every, "仅雨天", bell});
    addEntry(Summer, {"无声", "08:00:40", "08:00:45", days::Every, "全天侯", bell});
    addEntry(Summer, {"暂停", "08:01:00", "08:01:05", days::Every, "全天侯", bell});
    addEntry(Summer, {"睡着", "09:00:00", "09:00:05", days::Every, "全天侯", bell});
    addEntry(Summer, {"周六", "07:30:00", "07:30:05", days::Saturday, "全天侯", bell});
    clock.set(at(14, "08:00:00.003"));
    start();
    secondTicks(38);
    engine.noOutput = true;
    secondTicks(10); // 无声: no device for its whole window
    engine.noOutput = false;
    state->lockClick([] { return true; });
    prompts.answer(true);
    state->bellClick(); // paused over 暂停's window
    secondTicks(20);
    prompts.answer(true);
    state->bellClick();
    // The machine sleeps from 08:01:08 to 10:00.
    clock.set(at(14, "10:00:00.003"));
    secondTicks(2);
    EXPECT_EQ(logged(14), QStringList({
                              "07:00:00 早到 未响铃 程序未运行或计算机休眠",
                              "08:00:00 上课 已响铃 ",
                              "08:00:10 没有 失败 文件不存在",
                              "08:00:20 坏的 失败 不能播放",
                              "08:00:30 雨天 未响铃 天气模式",
                              "08:00:40 无声 失败 没有声音输出设备",
                              "08:01:00 暂停 未响铃 打铃已暂停",
                              "09:00:00 睡着 未响铃 程序未运行或计算机休眠",
                          }));

    // Started again the same day: nothing is logged twice.
    start();
    secondTicks(2);
    EXPECT_EQ(logged(14).size(), 8);

    // A holiday: the bells of the day are logged as kept silent, once.
    addHoliday(15, true);
    clock.set(at(15, "07:59:59.503"));
    secondTicks(10);
    EXPECT_EQ(logged(15), QStringList({"08:00:00 上课 未响铃 节假日"}));
}

TEST_F(LoggedBells, StationIsLoggedOnceItIsHeardOrAsFailedWhenItNeverAnswers) {
    addEntry(Summer, {"新闻", "08:00:00", "08:00:08", days::Every, "全天侯", "电台http://a.example/live"});
    addEntry(Summer, {"广播", "08:00:10", "08:00:18", days::Every, "全天侯", "电台http://b.example/live"});
    addEntry(Summer, {"沉默", "08:00:20", "08:00:25", days::Every, "全天侯", "电台http://c.example/live"});
    clock.set(at(14, "08:00:00.003"));
    start();
    RadioPlayer radio(*real); // as the main window makes it, beside the player
    // 新闻 answers on its third second.
    secondTicks(3);
    EXPECT_TRUE(logged(14).isEmpty()) << "still connecting: " << logged(14).join('|').toStdString();
    engine.connection[radio.stream()] = AudioEngine::Connected;
    secondTicks(8);
    // 广播 is refused; 沉默 never answers in its window.
    engine.connection[radio.stream()] = AudioEngine::Unreachable;
    secondTicks(20);
    EXPECT_EQ(logged(14), QStringList({
                              "08:00:00 新闻 已响铃 ",
                              "08:00:10 广播 失败 电台无法连接",
                              "08:00:20 沉默 失败 电台无法连接",
                          }));
}

} // namespace
