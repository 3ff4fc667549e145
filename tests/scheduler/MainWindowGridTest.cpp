// Today's grid, the timetable selector and the grid's menu in the main window.
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "audio/SoundFiles.h"
#include "base/Clock.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TodayGrid.h"
#include "shell/Tfplayer.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the real main window over a real MixingEngine and Player. The fake clock is installed as
// the application clock at 10:00 on a Monday, the database is a copy of the template in a
// temporary folder, and a generated two-second tone serves as the bell.
class WindowGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        setappclock(&clock);
        ASSERT_TRUE(folder.copyTemplate());
        ASSERT_TRUE(dm.open());
        bell = sounds.tone("上课 铃.wav", 2.0, 660);
    }
    void TearDown() override {
        // The window is dropped while the fake clock is still installed.
        w.reset();
        setappclock(nullptr);
    }

    void entry(const QString& timetable, const QString& name, const char* start, const char* end,
               const QString& target, const char* weather = "全天侯") {
        QSqlQuery q(dm.connection());
        q.prepare("insert into sch_det (scheduling, name, playtime, endtime, filepath, weather, "
                  "playmodel, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, "
                  "Sunday) values (:t, :n, :s, :e, :f, :w, '单曲播放', 60, -1, -1, -1, -1, -1, "
                  "-1, -1)");
        q.bindValue(":t", timetable);
        q.bindValue(":n", name);
        q.bindValue(":s", start);
        q.bindValue(":e", end);
        q.bindValue(":f", target);
        q.bindValue(":w", weather);
        ASSERT_TRUE(q.exec());
    }

    void start() {
        // Settings are loaded before the window is built, and the password check always passes, so
        // unlocking asks nothing.
        state.loadSettings();
        w = std::make_unique<Tfplayer>(state, player);
        w->setPasswordCheck([] { return true; });
        w->show();
    }

    template <class T> T* child(const char* name) { return w->findChild<T*>(QLatin1String(name)); }
    QString panel(int i) {
        return child<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    QString mark(int row) { return w->grid().cell(row, TodayGrid::Mark); }
    QAction* menuItem(const QString& text) {
        for (QAction* a : child<QMenu>("PopupMenu3")->actions())
            if (a->text() == text)
                return a;
        // A missing item fails the test and returns null, so the caller dereferences null.
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    ScriptedPrompter prompts;
    TempFolder folder;
    TDM dm;
    SoundFiles sounds;
    QString bell;
    MainState state;
    MixingEngine engine;
    Player player{engine};
    std::unique_ptr<Tfplayer> w;
};

TEST_F(WindowGrid, GridShowsTheEntriesWithItsLayoutAndMarksWhatHasPassedWhenShown) {
    entry("夏季作息时间", "早读", "07:30:00", "07:30:40", bell);
    entry("夏季作息时间", "大课间", "10:00:00", "10:20:00", bell, "仅雨天");
    start();
    auto* grid = child<QTableView>("SGrid2");
    ASSERT_EQ(grid->model(), &w->grid());
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // A negative width from TodayGrid::columnWidth means the column is hidden; every other column
    // has exactly that width.
    for (int c = 0; c < TodayGrid::ColumnCount; ++c) {
        const int width = TodayGrid::columnWidth(c);
        EXPECT_EQ(grid->isColumnHidden(c), width < 0) << c;
        if (width >= 0) {
            EXPECT_EQ(grid->columnWidth(c), width) << c;
        }
    }
    EXPECT_EQ(grid->font().family(), "Noto Serif CJK SC");
    EXPECT_EQ(grid->font().pixelSize(), 14);
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // FormShow marked the entry that ended before the start; the open one waits.
    EXPECT_EQ(mark(0), "√");
    EXPECT_EQ(mark(1), "");
}

TEST_F(WindowGrid, SelectorIsFilledAndChoosingWhileUnlockedRefillsAndMarks) {
    entry("冬季作息时间", "早操", "09:00:00", "09:30:00", bell);
    entry("冬季作息时间", "课间", "09:55:00", "10:05:00", bell);
    start();
    auto* comb = child<QComboBox>("Comb1");
    ASSERT_EQ(comb->count(), 3);
    EXPECT_EQ(comb->itemText(2), "考试时间表");
    EXPECT_EQ(comb->currentIndex(), 0);
    // The selector stays disabled until ToolButton2Click unlocks it; it lists three timetables
    // with the first chosen.
    EXPECT_FALSE(comb->isEnabled());
    w->ToolButton2Click();
    EXPECT_TRUE(comb->isEnabled());

    // Both the index and the activated signal are needed: the signal, which a user's choice would
    // emit, makes the window refill and mark. The winter entry that ended at 09:30 is marked, and
    // the one from 09:55 to 10:05 is open.
    comb->setCurrentIndex(1);
    Q_EMIT comb->activated(1);
    EXPECT_EQ(state.selectedName(), "冬季作息时间");
    ASSERT_EQ(w->grid().rowCount(), 2);
    EXPECT_EQ(mark(0), "√");
    EXPECT_EQ(mark(1), "");
    // The trigger timer rings the open entry by itself.
    QElapsedTimer t;
    t.start();
    // The real trigger timer runs only in the event loop, so the test waits in 20 ms steps for up
    // to 5 s of real time.
    while (mark(1).isEmpty() && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(mark(1), "√");
    EXPECT_TRUE(player.channelOpen());
    EXPECT_EQ(panel(1), "自动播放");
    EXPECT_EQ(panel(2), bell);
}

TEST_F(WindowGrid, ARememberedTimetableThatIsGoneLeavesSelectorAndGridEmpty) {
    QFile ini(folder.file("setinfo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A remembered index of 9 points past the three timetables, so nothing is selected and the
    // grid stays empty.
    ini.write("[System]\nScheduling=9\n");
    ini.close();
    entry("夏季作息时间", "早读", "07:30:00", "07:30:40", bell);
    start();
    EXPECT_EQ(child<QComboBox>("Comb1")->count(), 3);
    EXPECT_EQ(child<QComboBox>("Comb1")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>("Comb1")->currentText(), "");
    EXPECT_EQ(w->grid().rowCount(), 0);
    // Exit writes the selector's index back: nothing selected.
    EXPECT_TRUE(state.windowStateValues().contains(
        qMakePair(QStringLiteral("Scheduling"), QStringLiteral("-1"))));
}

TEST_F(WindowGrid, GridMenuAuditionsTheCurrentRowAndKeepsTheEditorsForLater) {
    // All three entries lie after 23:00, so none is marked at 10:00. The second points at a file
    // that does not exist and the third at a text.
    entry("夏季作息时间", "上课", "23:00:00", "23:00:40", bell);
    entry("夏季作息时间", "没有", "23:10:00", "23:10:40", folder.file("没有.wav"));
    entry("夏季作息时间", "朗读", "23:20:00", "23:20:40", "文件/texts/通知.txt");
    start();
    // The editors' commands are there too (tested with the editors).
    for (const char* text : {"增加铃声", "临时整体变更时间", "临时修改当前时间"})
        EXPECT_TRUE(menuItem(text)->isEnabled()) << text;
    QAction* audition = menuItem("手动试听");
    ASSERT_TRUE(audition->isEnabled());
    auto* grid = child<QTableView>("SGrid2");

    // Before any row is picked, the first row is the current one.
    ASSERT_FALSE(grid->currentIndex().isValid());
    // With no current index the audition takes row 0; the stop afterwards lets the next audition
    // start from a closed channel.
    audition->trigger();
    EXPECT_TRUE(player.channelOpen());
    EXPECT_EQ(panel(2), bell);
    player.mp3_stopClick();
    ASSERT_FALSE(player.channelOpen());

    grid->selectRow(0);
    audition->trigger();
    EXPECT_TRUE(player.channelOpen());
    EXPECT_TRUE(player.manualplay());
    EXPECT_TRUE(child<QToolButton>("mp3_stop")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("mp3_pause")->isEnabled());
    EXPECT_EQ(panel(2), bell);
    EXPECT_EQ(mark(0), "") << "an audition marks nothing";
    // Played by hand, it outlives the ticks outside all windows.
    w->scheduler().playmp3Timer();
    EXPECT_TRUE(player.channelOpen());

    grid->selectRow(1);
    audition->trigger();
    // The missing file raises a warning naming its full path, and nothing else is asked.
    EXPECT_EQ(prompts.log, QStringList("warn:" + folder.file("没有.wav") + " 文件不存在!"));

    // A text goes to the reader, which needs speech set up first; what
    // plays goes on.
    grid->selectRow(2);
    audition->trigger();
    EXPECT_EQ(panel(3), "请先语音初始化");
    EXPECT_TRUE(player.channelOpen());
}

TEST_F(WindowGrid, StatusPanelKeepsTheStartDateWhileTheDayChangesAfterMidnight) {
    // The 23:00 entry has ended at the start time, so it is marked at once.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 30)));
    entry("夏季作息时间", "晚", "23:00:00", "23:00:40", bell);
    start();
    EXPECT_EQ(mark(0), "√");
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 30)));
    // dayChangeTimer clears the marks for the new day, and Timer1Timer shows the new date and
    // weekday in Label2. Status panel 0 keeps the date the program started.
    w->scheduler().dayChangeTimer();
    w->Timer1Timer();
    EXPECT_EQ(mark(0), "") << "the new day cleared the marks";
    EXPECT_EQ(child<QLabel>("Label2")->text(), "2026-12-15\n星期二");
    EXPECT_EQ(panel(0), "2026-12-14 星期一");
}

} // namespace
