/*
 * Drives the Scheduler through SchedulerFixture. Each test puts rows into the fixture's database,
 * sets the fake clock and runs start(). It then reads the grid marks, the recording player's log
 * and the scripted prompts. Together the tests cover grid filling and column layout, timetable
 * selection and marking, and what a tick does to manual, reading and radio playback. They also
 * cover day change with paused bells or an unwritable settings file, and auditioning a row by its
 * target.
 */
#include "SchedulerFixture.h"

#include "data/EntryQuery.h"
#include "base/IniFile.h"

#include <QDir>
#include <QSignalSpy>

namespace {

// Names of the first two timetables of the template database, at selector positions 0 and 1.
const QString Summer = QStringLiteral("夏季作息时间");
const QString Winter = QStringLiteral("冬季作息时间");

using Scheduler_ = SchedulerFixture;

TEST_F(Scheduler_, GridHoldsTheEntriesInStartOrderWithEveryColumnAfterARefill) {
    // Entries are inserted out of start order and across two timetables, so the grid must sort and
    // filter them.
    addEntry(Summer, {"第二", "08:00:00", "08:00:40", days::Weekdays, "", "/bells/b.wav", 70});
    addEntry(Summer, {"第一", "07:00:00", "07:00:40", days::Sunday, "仅晴天", "目录/music", 100});
    addEntry(Summer, {"第三", "08:00:00", "08:01:00", days::Saturday});
    addEntry(Winter, {"别的", "06:00:00", "06:00:40"});
    // dumpplay=-1 shows as a √ in its own column, and a null weather leaves the weather cell empty
    // instead of the default 全天侯.
    sql("update sch_det set dumpplay=-1, weather=null where name='第三'");
    // Six o'clock is before every entry, so start-up marks nothing and every Mark cell stays
    // empty.
    clock.set(at(14, "06:00:00.0"));
    start();

    using R = std::vector<const char*>;
    // One row per Summer entry; the Winter entry is absent. The id column reads 2, 1, 3, which is
    // the insertion order, while the rows themselves follow start time.
    const std::vector<R> expected = {
        {"", "07:00:00", "07:00:40", "第一", "目录/music", "", "", "", "", "", "", "√", "单曲播放",
         "", "仅晴天", "2", "", "100"},
        {"", "08:00:00", "08:00:40", "第二", "/bells/b.wav", "√", "√", "√", "√", "√", "", "",
         "单曲播放", "", "", "1", "", "70"},
        {"", "08:00:00", "08:01:00", "第三", "/bells/bell.wav", "", "", "", "", "", "√", "",
         "单曲播放", "√", "", "3", "", "80"},
    };
    // Asserted first so the loops never index expected out of range.
    ASSERT_EQ(grid->rowCount(), int(expected.size()));
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < TodayGrid::ColumnCount; ++c)
            EXPECT_EQ(grid->cell(r, c), QString::fromUtf8(expected[r][c])) << r << "," << c;

    // A refill clears every mark, whatever stood there.
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setCell(r, TodayGrid::Mark, r % 2 ? TodayGrid::Ticked : TodayGrid::Excluded);
    // A refill reloads the rows and resets every Mark cell, whether it held Ticked or Excluded.
    scheduler->getsgrid2data();
    EXPECT_EQ(marks(), QStringList({"", "", ""}));
    EXPECT_EQ(grid->cell(2, TodayGrid::Subject), "第三");
}

TEST_F(Scheduler_, SelectorListsTimetablesInIdOrderAndARememberedPositionBeyondItSelectsNothing) {
    addTimetable("晚间");
    addEntry(Summer, {"夏", "07:00:00", "07:00:40"});
    addEntry(Winter, {"冬", "07:00:00", "07:00:40"});
    // ini is the whole settings file written before start-up. index and text are the expected
    // selector position and its text, which the state's selected name must match, and rows is the
    // expected grid size.
    struct Case {
        const char* ini;
        int index;
        const char* text;
        int rows;
    } cases[] = {
        {"", 0, "夏季作息时间", 1},
        {"[System]\nScheduling=1\n", 1, "冬季作息时间", 1},
        {"[System]\nScheduling=3\n", 3, "晚间", 0},
        {"[System]\nScheduling=4\n", -1, "", 0},
        {"[System]\nScheduling=-1\n", -1, "", 0},
    };
    for (const Case& c : cases) {
        writeSettings(c.ini);
        // start() rebuilds state, grid and scheduler, so each case reads its own settings file.
        start();
        // Four timetables, positions 0 to 3; a remembered position of 4 or -1 selects none and
        // leaves the grid empty.
        EXPECT_EQ(scheduler->timetables(),
                  QStringList({"夏季作息时间", "冬季作息时间", "考试时间表", "晚间"}));
        EXPECT_EQ(scheduler->timetableIndex(), c.index) << c.ini;
        EXPECT_EQ(scheduler->timetableText(), QString::fromUtf8(c.text));
        EXPECT_EQ(state->selectedName(), QString::fromUtf8(c.text));
        EXPECT_EQ(grid->rowCount(), c.rows) << c.ini;
    }
}

TEST_F(Scheduler_, ChoosingAnotherTimetableAtTenMarksWhatHasPassedAndRingsWhatIsOpen) {
    addEntry(Winter, {"早操", "09:00:00", "09:30:00", days::Weekdays});
    addEntry(Winter, {"雨操", "09:00:00", "09:30:00", days::Weekdays, "仅雨天"});
    addEntry(Winter, {"课间", "09:55:00", "10:05:00", days::Weekdays});
    addEntry(Winter, {"周日课间", "09:55:00", "10:05:00", days::Sunday});
    clock.set(at(14, "10:00:00.0"));
    start();
    ASSERT_EQ(grid->rowCount(), 0);
    // Counts emissions of timetablesChanged from here on; selecting once must emit exactly once.
    QSignalSpy listChanged(scheduler.get(), &Scheduler::timetablesChanged);

    scheduler->selectTimetable(1);
    EXPECT_EQ(state->selectedIndex(), 1);
    EXPECT_EQ(state->selectedName(), Winter);
    EXPECT_EQ(listChanged.count(), 1);
    // At ten 早操 has passed and is ticked, and the rain-only twin is crossed. The open 课间 waits for
    // a tick, and the Sunday entry stays empty on this Monday.
    EXPECT_EQ(marks(), QStringList({"√", "×", "", ""}));
    // Selecting only marks; nothing is played until the timer runs.
    EXPECT_TRUE(player->log.isEmpty());
    // The first tick, 100 ms later, rings the open window and ticks its row.
    ticks(1);
    EXPECT_EQ(player->log, QStringList({"Mon 10:00:00.1 play 课间"}));
    EXPECT_EQ(marks(), QStringList({"√", "×", "√", ""}));
}

// What a tick does to playback that the week does not show: hands off what
// the user started, cuts sound that competes with a reading or the radio
// inside a window, and does nothing at all on a silent day.
TEST_F(Scheduler_, TickLeavesManualPlaybackAndCutsReadingOrRadioInsideWindows) {
    addEntry(Summer, {"课间", "10:00:00", "10:05:00", days::Sunday});
    clock.set(at(14, "09:59:00.0"));
    start();

    // Pretends the user started playback by hand.
    player->playing = player->manual = true;
    ticks(10);
    EXPECT_TRUE(player->playing) << "manual playback outside all windows is left alone";
    player->manual = false;
    ticks(1);
    EXPECT_FALSE(player->playing) << "automatic playback outside all windows is stopped";

    clock.set(at(14, "10:00:01.0"));
    // released means the tick ended playback. Inside a window only automatic playback running
    // beside a reading or the radio is cut; manual playback is kept whatever else runs.
    struct Case {
        bool manual, reading, radio, released;
    } cases[] = {{false, true, false, true},
                 {false, false, true, true},
                 {false, false, false, false},
                 {true, true, true, false}};
    for (const Case& c : cases) {
        player->playing = true;
        player->manual = c.manual;
        player->reading = c.reading;
        player->radio = c.radio;
        ticks(1);
        EXPECT_EQ(!player->playing, c.released) << c.manual << c.reading << c.radio;
    }
    // The Sunday entry's window keeps playback alive on Monday but never rings.
    EXPECT_EQ(mark("课间"), "");

    // At eleven, outside every window, automatic playback would normally be stopped.
    state->setSilentToday(true);
    player->playing = true;
    player->manual = player->reading = false;
    clock.set(at(14, "11:00:00.0"));
    ticks(10);
    EXPECT_TRUE(player->playing) << "a silent day stops nothing";
}

TEST_F(Scheduler_, DayChangeRefillsMarksAndResolvesOnceWhenTheDateDiffers) {
    addEntry(Summer, {"夜", "00:00:00", "00:00:10"});
    addEntry(Summer, {"早", "07:00:00", "07:00:40"});
    addEntry(Summer, {"午", "12:00:00", "12:00:40"});
    addHoliday(16, true);
    clock.set(at(14, "23:59:00.0"));
    start();
    EXPECT_EQ(IniFile(folder.file("setinfo.ini")).readString("System", "Opendate", ""),
              "2026-12-14");
    // At 23:59 every entry has passed, and start-up has stored today's date as Opendate.
    EXPECT_EQ(marks(), QStringList({"√", "√", "√"}));
    scheduler->dayChangeTimer();
    EXPECT_EQ(marks(), QStringList({"√", "√", "√"})) << "same day: nothing happens";

    // Bells paused over midnight: the grid is refilled all the same; the
    // marking waits for the bells ("夜" has passed by then).
    state->lockClick([] { return true; });
    prompts.answer(true);
    state->bellClick();
    ASSERT_FALSE(state->bellsRunning());
    // Half a minute into the next day; 夜's 00:00:00–00:00:10 window is already over.
    clock.set(at(15, "00:00:30.0"));
    scheduler->dayChangeTimer();
    EXPECT_EQ(marks(), QStringList({"", "", ""}));
    EXPECT_EQ(IniFile(folder.file("setinfo.ini")).readString("System", "Opendate", ""),
              "2026-12-15");

    // Once a day only: a refill later the same day would clear the marks.
    grid->setCell(1, TodayGrid::Mark, TodayGrid::Ticked);
    clock.set(at(15, "00:01:30.0"));
    scheduler->dayChangeTimer();
    // The date already matches, so the hand-set tick on 早 survives the second call.
    EXPECT_EQ(marks(), QStringList({"", "√", ""}));
    prompts.answer(true);
    // Resuming at 00:01:30 ticks 夜, which has passed, keeps 早 and leaves 午 for noon.
    state->bellClick();
    EXPECT_EQ(marks(), QStringList({"√", "√", ""})) << "resumed bells mark what has passed";

    // With bells running the marking follows the refill, and the new day's
    // holiday is resolved after it.
    clock.set(at(16, "00:00:30.0"));
    scheduler->dayChangeTimer();
    EXPECT_EQ(marks(), QStringList({"√", "", ""}));
    EXPECT_TRUE(state->silentToday());
}

TEST_F(Scheduler_, UnwritableSettingsFileStartsEachDayOnlyOnce) {
    addEntry(Summer, {"长铃", "00:00:00", "23:00:00"});
    clock.set(at(14, "23:59:00.0"));
    start();
    // A folder where the settings file should be: every write is refused.
    QFile::remove(folder.file("setinfo.ini"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("setinfo.ini"));
    // Drops whatever start-up reported, so only the day change's report is counted.
    prompts.log.clear();

    clock.set(at(15, "00:00:20.0"));
    scheduler->dayChangeTimer();
    ticks(10);
    // The refill cleared 长铃's mark and its window is open, so the first tick rings it once.
    EXPECT_EQ(player->log, QStringList({"Tue 00:00:20.1 play 长铃"}));
    EXPECT_TRUE(prompts.log.isEmpty()) << "the report waits until the bells are seen to";
    // Delivers the queued report of the failed write.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.log.size(), 1) << prompts.log.join('\n').toStdString();
    // Each minute Opendate on disk still reads the 14th. If that started the day again, the marks
    // would clear, 长铃 would ring again and a further report would appear.
    for (int minute = 0; minute < 3; ++minute) {
        clock.advanceMs(60000);
        scheduler->dayChangeTimer();
        ticks(10);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(player->log.size(), 1)
        << "the bell rang again: " << player->log.join('\n').toStdString();
    EXPECT_EQ(prompts.log.size(), 1);
}

TEST_F(Scheduler_, AuditionPlaysTheRowByItsTargetIgnoringTimesAndBells) {
    // An empty file whose name holds a space; an audition needs the file to exist, not to hold
    // audio.
    QFile bell(folder.file("铃 声.wav"));
    ASSERT_TRUE(bell.open(QIODevice::WriteOnly));
    bell.close();
    clock.set(at(14, "03:00:00.0"));
    start();
    // A silent day does not stop an audition.
    state->setSilentToday(true);
    struct Case {
        QString target;
        QString voice;
        // A target starting with 文件 reads the trimmed path, 电台 plays the address, and either list
        // text plays the music list. 目录 plays the folder, and an existing file plays it by hand at
        // the row's voice. A missing file or a directory gives a warning instead.
        QString logged; // empty: a warning instead
    } cases[] = {
        {"文件 /texts/通知.txt ", "60", "read /texts/通知.txt 60"},
        {"电台http://radio.example/live", "60", "radio http://radio.example/live 60"},
        {"播放音乐列表音乐", "60", "list"},
        {"播放列表框音乐", "60", "list"},
        {"目录/music/早晨", "60", "folder /music/早晨"},
        {folder.file("铃 声.wav"), "35", "file " + folder.file("铃 声.wav") + " 35"},
        {folder.file("没有.wav"), "35", ""},
        {folder.path(), "35", ""},
    };
    for (const Case& c : cases) {
        TodayGrid::Row row;
        // The window is hours away from the 03:00 clock, showing times play no part.
        row[TodayGrid::PlayTime] = "23:00:00";
        row[TodayGrid::EndTime] = "23:00:10";
        row[TodayGrid::Target] = c.target;
        row[TodayGrid::Voice] = c.voice;
        grid->setRows({row});
        player->log.clear();
        prompts.log.clear();
        scheduler->auditionRow(0);
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(player->log.isEmpty()) << c.target.toStdString();
            EXPECT_EQ(prompts.log, QStringList("warn:" + c.target + " 文件不存在!"));
        } else {
            ASSERT_EQ(player->log.size(), 1) << c.target.toStdString();
            // Drops the day and time stamp; the rest is kept whole, so the space in the file name
            // survives.
            EXPECT_EQ(player->log[0].section(' ', 2), c.logged);
            EXPECT_TRUE(prompts.log.isEmpty());
        }
        EXPECT_EQ(grid->cell(0, TodayGrid::Mark), "") << "an audition marks nothing";
    }
    player->log.clear();
    // Only row 0 exists, so row 1 must play nothing.
    scheduler->auditionRow(1);
    EXPECT_EQ(player->log.size(), 0) << "no row, nothing to play";
}

} // namespace
