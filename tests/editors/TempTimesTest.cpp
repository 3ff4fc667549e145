/*
 * Runs the real Scheduler on the timetable in force with a TodayGrid and a player that records
 * what fires. It drives two dialogs through a SchedulerHost: Tftmptime edits a copy of today's
 * entries and writes it into the grid, while Tfchangtime moves all of today's times earlier or
 * later, or restores them. The tests check that the stored sch_det rows keep their times, that the
 * grid carries the changes, and, through single passes of the trigger loop, when a moved entry
 * fires. Both dialogs are made on first use and destroyed before the host and the scheduler they
 * were built on.
 */
#include "EditorFixture.h"
#include "editors/EntryGrid.h"
#include "editors/EntryGridModel.h"
#include "editors/SchedulerHost.h"
#include "editors/Tfchangtime.h"
#include "editors/Tftmptime.h"
#include "editors/TimeShift.h"
#include "support/QuietBells.h"
#include "scheduler/Scheduler.h"
#include "base/MainState.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The player as the trigger loop sees it: records which entries fired.
class RecordingPlayer : public QuietBells {
  public:
    // The id text of each entry passed to playmp3file2, in firing order; the second argument is
    // ignored.
    QStringList fired;
    void playmp3file2(const QString& idText, int) override { fired << idText; }
};

const QString t = QStringLiteral("夏季作息时间");

// The real scheduler on the timetable in force, with today's grid filled;
// the clock stands on Wednesday 2024-05-15 at 07:00:00.
class TempTimesTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        clock.set(QDateTime(QDate(2024, 5, 15), QTime(7, 0, 0)));
        // ids keeps the three entry ids in insertion order. The second entry also carries repeat,
        // weather and volume values, so the full copy into the grid can be checked.
        ids << insertEntry(t, {{"name", "早读"},
                               {"playtime", "07:30:00"},
                               {"endtime", "07:30:30"},
                               {"Wednesday", -1}})
            << insertEntry(t, {{"name", "第一节上课"},
                               {"playtime", "08:00:00"},
                               {"endtime", "08:00:40"},
                               {"Wednesday", -1},
                               {"dumpplay", -1},
                               {"weather", "仅晴天"},
                               {"voice", 70}})
            << insertEntry(t, {{"name", "第一节下课"},
                               {"playtime", "08:45:00"},
                               {"endtime", "08:45:30"},
                               {"Wednesday", -1},
                               {"Sunday", -1}});
        // An entry in another timetable, which must not reach today's grid.
        insertEntry("冬季作息时间", {{"name", "winter"}});
        scheduler = std::make_unique<Scheduler>(state, grid, player);
        // The host is built on the scheduler, grid and player that it passes to the dialogs.
        host = std::make_unique<SchedulerHost>(*scheduler, grid, player);
        // The timetables are started before today's grid is filled from the one in force.
        scheduler->startTimetables();
        scheduler->getsgrid2data();
        ASSERT_EQ(grid.rowCount(), 3);
    }
    void TearDown() override {
        // Teardown frees the dialogs first, then the host, then the scheduler, so nothing outlives
        // what it was built on.
        changes.reset();
        shift.reset();
        host.reset();
        scheduler.reset();
        EditorFixture::TearDown();
    }

    // Made on first use and kept, so later showings reuse the same dialog and its state.
    Tftmptime& changeDialog() {
        if (!changes)
            changes = std::make_unique<Tftmptime>(*host);
        return *changes;
    }
    Tfchangtime& shiftDialog() {
        if (!shift)
            shift = std::make_unique<Tfchangtime>(*host);
        return *shift;
    }
    // Sets a field of the copy through its grid, as typed.
    void edit(int row, int column, const QVariant& v) {
        EntryGridModel* m = changeDialog().gridModel();
        // The row is made current first, as a user's edit would be; setData must accept the value.
        changeDialog().grid()->setCurrentIndex(m->index(row, column));
        ASSERT_TRUE(m->setData(m->index(row, column), v)) << row << "," << column;
    }
    // Action 0 moves earlier, 1 later and 2 restores, as the reports and the minute sums below
    // show.
    void shiftBy(int action, int minutes) {
        auto* combo = shiftDialog().findChild<QComboBox*>("ComboBox1");
        combo->setCurrentIndex(action);
        shiftDialog().findChild<QSpinBox*>("SpinEdit1")->setValue(minutes);
        shiftDialog().findChild<QPushButton*>("Button1")->click();
    }
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.cell(r, c);
        return out;
    }
    // The summer entries as one string of start-end name items, ordered by start time and joined
    // by commas. Comparing it with stored shows whether the database was written.
    QString storedTimes() {
        return sql("select group_concat(playtime || '-' || endtime || ' ' || name, ',') from "
                   "(select * from sch_det where scheduling='夏季作息时间' order by playtime)")
            .toString();
    }
    // Sets the clock to a time on the test day and runs one pass of the trigger timer directly.
    void tickAt(QTime time) {
        clock.set(QDateTime(QDate(2024, 5, 15), time));
        scheduler->playmp3Timer();
    }

    MainState state;
    TodayGrid grid;
    RecordingPlayer player;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SchedulerHost> host;
    std::unique_ptr<Tftmptime> changes;
    std::unique_ptr<Tfchangtime> shift;
    QList<int> ids;
};

const QString stored = "07:30:00-07:30:30 早读,08:00:00-08:00:40 第一节上课,"
                       "08:45:00-08:45:30 第一节下课";

TEST_F(TempTimesTest, SavingPutsTheCopyIntoTodaysGridAndNeverIntoTheDatabase) {
    // Row 0 is marked beforehand; the save below must clear every mark.
    grid.setCell(0, TodayGrid::Mark, TodayGrid::Ticked);
    changeDialog().show();
    EXPECT_EQ(changeDialog().windowTitle(), "临时修改时间表");
    EXPECT_FALSE(dm->unsavedChanges());
    edit(1, EntryGridModel::PlayTime, "08:10:00");
    edit(1, EntryGridModel::EndTime, "08:10:40");
    edit(1, EntryGridModel::Name, "推迟上课");
    edit(1, EntryGridModel::Monday + 5, -1); // Saturday
    EXPECT_TRUE(dm->unsavedChanges());
    // Queues a Yes for the delete question, so the first row is removed from the copy.
    prompts.answer(true);
    changeDialog().grid()->setCurrentIndex(changeDialog().gridModel()->index(0, 1));
    changeDialog().findChild<QAction*>("N1")->trigger();
    EXPECT_EQ(prompts.log, QStringList{"ask:真的要删除该记录吗？"});
    EXPECT_EQ(changeDialog().gridModel()->rowCount(), 2);

    prompts.log.clear();
    // Saving writes the two remaining rows of the copy into today's grid.
    changeDialog().findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_FALSE(dm->unsavedChanges());
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(column(TodayGrid::Mark), QStringList({"", ""}));
    EXPECT_EQ(column(TodayGrid::PlayTime), QStringList({"08:10:00", "08:45:00"}));
    EXPECT_EQ(column(TodayGrid::Subject), QStringList({"推迟上课", "第一节下课"}));
    // Every column of the edited row, including the id kept from its stored entry and the volume
    // of 70.
    const QStringList row0 = {
        "", "08:10:00", "08:10:40", "推迟上课", "/s/a.mp3", "√", "",       "√",
        "", "",         "√",        "",         "单曲播放", "√", "仅晴天", QString::number(ids[1]),
        "", "70"};
    for (int c = 0; c < TodayGrid::ColumnCount; ++c)
        EXPECT_EQ(grid.cell(0, c), row0[c]) << c;
    EXPECT_EQ(storedTimes(), stored);

    // Closing asks nothing after a complete save; the next showing starts
    // from the stored timetable again.
    changeDialog().findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_FALSE(changeDialog().isVisible());
    EXPECT_TRUE(prompts.log.isEmpty());
    changeDialog().show();
    // The copy is rebuilt from the database, so the edit to 08:00 is gone.
    EXPECT_EQ(changeDialog().gridModel()->rowCount(), 3);
    EXPECT_EQ(changeDialog().gridModel()->index(1, EntryGridModel::PlayTime).data().toString(),
              "08:00:00");
}

TEST_F(TempTimesTest, AnEditCancelledWithEscapeStillCountsAsAChange) {
    changeDialog().show();
    EXPECT_FALSE(dm->unsavedChanges());
    EntryGrid* g = changeDialog().grid();
    const QString subject =
        changeDialog().gridModel()->index(1, EntryGridModel::Name).data().toString();
    const QModelIndex name = changeDialog().gridModel()->index(1, EntryGridModel::Name);
    g->setCurrentIndex(name);
    // Opens the grid's line editor on the name cell, as a double click would.
    g->edit(name);
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "no editor opened";
    editor->setText("改了又取消");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(changeDialog().gridModel()->index(1, EntryGridModel::Name).data().toString(), subject)
        << "Escape keeps the value";
    // The model keeps its value, but opening the editor already marked the data as changed.
    EXPECT_TRUE(dm->unsavedChanges());
    // Leaving asks first; No keeps the dialog.
    changeDialog().findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(prompts.log, QStringList{"ask:资料已修改，没有保存，要退出吗"});
    EXPECT_TRUE(changeDialog().isVisible());
}

TEST_F(TempTimesTest, ABadTimeStopsTheSaveWithAPartlyWrittenGrid) {
    struct Case {
        QString start, end;
        QString warning;
    } cases[] = {
        {"99:99:99", "08:00:40", "开始时间：99:99:99 或结束时间：08:00:40 格式不对! "},
        {"08:00:00", "8:00:40", "开始时间：08:00:00 或结束时间：8:00:40 格式不对! "},
        {"24:00:00", "24:00:10", "开始时间：24:00:00 或结束时间：24:00:10 格式不对! "},
        {"08-00-00", "08:00:40", "开始时间：08-00-00 或结束时间：08:00:40 格式不对! "},
        {"", "08:00:40", "开始时间： 或结束时间：08:00:40 格式不对! "},
        {"08:10:00", "08:05:00", "开始时间：08:10:00 不能大于结束时间：08:05:00 !"},
    };
    for (const Case& c : cases) {
        // Today's grid as the day left it: four rows, some marked.
        scheduler->getsgrid2data();
        QList<TodayGrid::Row> old;
        for (int r = 0; r < 4; ++r) {
            TodayGrid::Row row;
            for (int col = 0; col < TodayGrid::ColumnCount; ++col)
                row[col] = QStringLiteral("old%1.%2").arg(r).arg(col);
            row[TodayGrid::Mark] = TodayGrid::Ticked;
            old << row;
        }
        grid.setRows(old);
        changeDialog().show();
        // Row 0 gets a valid edit and row 1 a bad time, so the save fails partway.
        edit(0, EntryGridModel::Name, "改");
        edit(1, EntryGridModel::PlayTime, c.start);
        edit(1, EntryGridModel::EndTime, c.end);
        prompts.log.clear();
        changeDialog().findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_EQ(prompts.log, QStringList{"warn:" + c.warning});
        // The grid is cut to the copy's three rows, and row 0 is written in full before the
        // warning stops the save.
        ASSERT_EQ(grid.rowCount(), 3);
        EXPECT_EQ(grid.cell(0, TodayGrid::Subject), "改");
        EXPECT_EQ(grid.cell(0, TodayGrid::Mark), "");
        // The failing row: only its mark cleared; the next one untouched.
        EXPECT_EQ(grid.cell(1, TodayGrid::Mark), "");
        EXPECT_EQ(grid.cell(1, TodayGrid::PlayTime), "old1.1");
        EXPECT_EQ(grid.cell(2, TodayGrid::Mark), TodayGrid::Ticked);
        EXPECT_EQ(grid.cell(2, TodayGrid::Subject), "old2.3");
        EXPECT_TRUE(dm->unsavedChanges());
        EXPECT_EQ(storedTimes(), stored);
        // Leaving asks first; No keeps the dialog, Yes closes it.
        prompts.log.clear();
        // Without a queued answer the question is answered No, so the dialog stays open.
        changeDialog().findChild<QPushButton*>("BitBtn2")->click();
        EXPECT_TRUE(changeDialog().isVisible());
        prompts.answer(true);
        // Closing the window asks too; the queued Yes lets it close.
        changeDialog().close();
        EXPECT_FALSE(changeDialog().isVisible());
        EXPECT_EQ(prompts.log, QStringList({"ask:资料已修改，没有保存，要退出吗",
                                            "ask:资料已修改，没有保存，要退出吗"}));
    }
    // Equal times pass.
    changeDialog().show();
    // End equal to the 08:00:00 start is accepted.
    edit(1, EntryGridModel::EndTime, "08:00:00");
    prompts.log.clear();
    changeDialog().findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(column(TodayGrid::EndTime), QStringList({"07:30:30", "08:00:00", "08:45:30"}));
}

TEST_F(TempTimesTest, AnEntryMovedTenMinutesEarlierRingsRightAfterItsNewStart) {
    shiftDialog().show();
    EXPECT_EQ(shiftDialog().windowTitle(), "作息时间表临时变更");
    shiftBy(0, 10);
    EXPECT_EQ(prompts.log, QStringList{"info:整体提前了：10分钟 !"});
    EXPECT_EQ(column(TodayGrid::PlayTime), QStringList({"07:20:00", "07:50:00", "08:35:00"}));
    EXPECT_EQ(column(TodayGrid::EndTime), QStringList({"07:20:30", "07:50:40", "08:35:30"}));
    EXPECT_EQ(storedTimes(), stored);

    const QString id = QString::number(ids[1]);
    // Neither the tick exactly at the new 07:50 start nor the one 100 ms later fires. Only
    // 07:50:01 does, one second after the start.
    tickAt(QTime(7, 49, 59));
    tickAt(QTime(7, 50, 0));
    EXPECT_FALSE(player.fired.contains(id));
    tickAt(QTime(7, 50, 0, 100));
    EXPECT_FALSE(player.fired.contains(id));
    tickAt(QTime(7, 50, 1));
    EXPECT_TRUE(player.fired.contains(id));
}

TEST_F(TempTimesTest, AShiftMarksWhatHasNowPassed) {
    // At 07:55 a ten-minute advance moves 07:30 and 08:00 to 07:20 and 07:50, both already past.
    clock.set(QDateTime(QDate(2024, 5, 15), QTime(7, 55, 0)));
    shiftDialog().show();
    shiftBy(0, 10);
    // 08:00 became 07:50 and is over; it will not ring late.
    EXPECT_EQ(column(TodayGrid::Mark), QStringList({"√", "√", ""}));
    // The past entries are marked, so the next tick rings nothing late.
    tickAt(QTime(7, 55, 1));
    EXPECT_TRUE(player.fired.isEmpty());
}

TEST_F(TempTimesTest, TheRunningTotalIsReportedAfterEveryShift) {
    struct Step {
        int action, minutes;
        const char* report;
    };
    // Each inner list is one showing. The report gives the running total, with its sign shown as
    // earlier or later. For example 5 earlier then 5 later reports 0 earlier, and 5, 60 and then 0
    // minutes later report 65 later.
    const std::vector<std::vector<Step>> showings = {
        {{0, 5, "整体提前了：5分钟 !"}, {1, 5, "整体提前了：0分钟 !"}},
        {{0, 5, "整体提前了：5分钟 !"}, {0, 5, "整体提前了：10分钟 !"}},
        {{1, 5, "整体推迟了：5分钟 !"},
         {1, 60, "整体推迟了：65分钟 !"},
         {0, 0, "整体推迟了：65分钟 !"}},
    };
    for (const auto& steps : showings) {
        scheduler->getsgrid2data();
        shiftDialog().show(); // the total starts again at each showing
        int minutes = 0;
        for (const Step& s : steps) {
            prompts.log.clear();
            shiftBy(s.action, s.minutes);
            // Earlier counts as negative minutes.
            minutes += s.action == 0 ? -s.minutes : s.minutes;
            EXPECT_EQ(prompts.log, QStringList{QString("info:") + s.report});
        }
        // The shifts compose: 08:00 moved by the running total.
        EXPECT_EQ(grid.cell(1, TodayGrid::PlayTime), TimeShift::shifted("08:00:00", minutes));
        shiftDialog().hide();
    }
}

TEST_F(TempTimesTest, ShiftsStopAtTheEdgesOfTheDay) {
    struct Case {
        const char* time;
        int minutes;
        const char* result;
    } cases[] = {
        {"12:00:00", -60, "11:00:00"},
        {"00:05:00", -10, "00:00:00"},
        {"00:00:00", -1, "00:00:00"},
        {"23:55:00", 10, "23:59:59"},
        {"23:59:59", 1, "23:59:59"},
        {"23:00:59", 59, "23:59:59"},
        {"8:00:00", -5, "07:55:00"},
        {"07:05:09", 0, "07:05:09"},
        {"24:00:00", 5, "24:00:00"},
        {"99:99:99", 5, "99:99:99"},
        {"", 5, ""},
        {"ab:cd:ef", 5, "ab:cd:ef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeShift::shifted(c.time, c.minutes), c.result) << c.time << " " << c.minutes;
}

TEST_F(TempTimesTest, RestoreReloadsTheStoredTimetableAlsoAfterAnEmptySave) {
    changeDialog().show();
    // Three Yes answers are queued, one for each delete.
    prompts.answer(true), prompts.answer(true), prompts.answer(true);
    for (int i = 0; i < 3; ++i) {
        changeDialog().grid()->setCurrentIndex(changeDialog().gridModel()->index(0, 1));
        changeDialog().findChild<QAction*>("N1")->trigger();
    }
    EXPECT_EQ(changeDialog().gridModel()->rowCount(), 0);
    // Saving an empty copy empties today's grid too.
    changeDialog().findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_FALSE(dm->unsavedChanges());
    prompts.log.clear();
    changeDialog().close();
    EXPECT_TRUE(prompts.log.isEmpty()); // nothing unsaved: no question
    EXPECT_EQ(storedTimes(), stored);

    // At 07:40 the restored 07:30 entry has already passed.
    clock.set(QDateTime(QDate(2024, 5, 15), QTime(7, 40, 0)));
    shiftDialog().show();
    auto* minutes = shiftDialog().findChild<QSpinBox*>("SpinEdit1");
    // Restore ignores the minutes, so their box is disabled.
    shiftDialog().findChild<QComboBox*>("ComboBox1")->setCurrentIndex(2);
    EXPECT_FALSE(minutes->isEnabled());
    shiftDialog().findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(prompts.log, QStringList{"info:作息表时间已还原!"});
    EXPECT_EQ(column(TodayGrid::PlayTime), QStringList({"07:30:00", "08:00:00", "08:45:00"}));
    // Restoring marks what has passed by the clock, here only 07:30.
    EXPECT_EQ(column(TodayGrid::Mark), QStringList({"√", "", ""}));
    EXPECT_EQ(shiftDialog().shift().total(), 0);
    shiftDialog().findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
    EXPECT_TRUE(minutes->isEnabled());
    // When the box is enabled again it holds 5 minutes.
    EXPECT_EQ(minutes->value(), 5);
}

} // namespace
