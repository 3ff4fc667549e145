// The settings dialog and the scheduled shutdown inside the main window, with
// the data module on a fresh database, a fake clock, fake sound and fake
// system services on a private bus.
#include "SntpServer.h"
#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TodayGrid.h"
#include "shell/Tfplayer.h"
#include "support/ScriptedPrompter.h"
#include "support/SystemBusMock.h"
#include "support/TempFolder.h"
#include "system/SettingsWindows.h"
#include "system/ShutdownClock.h"
#include "system/HolidayGridModel.h"
#include "system/Tf_shutprompt.h"
#include "system/Tfsetting.h"
#include "system/TimeSync.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets GoogleTest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class SettingsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake clock is installed before anything reads the time, so the window, scheduler and
        // shutdown all see the test's time.
        setappclock(&clock);
        ASSERT_TRUE(folder.copyTemplate());
        ASSERT_TRUE(dm.open());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME points into the temporary home so the autostart entry is written there;
        // TearDown restores the old value.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    }
    void TearDown() override {
        // The window and its timers are destroyed before the fake clock is unregistered and the
        // environment restored.
        w.reset();
        qputenv("XDG_CONFIG_HOME", oldConfig);
        setappclock(nullptr);
    }

    void settings(const QByteArray& ini) {
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // WriteOnly on a QFile truncates, so the file holds exactly ini, and an empty ini leaves
        // an empty file.
        f.write(ini);
    }
    QString stored(const char* section, const char* key) const {
        return IniFile(IniFile::settingsPath()).readString(section, key, "<none>");
    }
    void sql(const QString& statement) {
        QSqlQuery q(dm.connection());
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
    }

    // The start-up as the program makes it.
    void start() {
        {
            const DeferMessages later;
            state.loadSettings();
            w = std::make_unique<Tfplayer>(state, player);
        }
        // The hooks replace the real prompt and process exit: one counts asks and returns the
        // password member, the other counts exits.
        w->setPasswordCheck([this] {
            ++passwordAsks;
            return password;
        });
        w->setTerminate([this] { ++terminated; });
        w->show();
        // The settings dialog is already a child of the window after start-up, before it is first
        // shown.
        dialog = w->findChild<Tfsetting*>();
        ASSERT_TRUE(dialog);
    }

    template <class T> T* control(const char* name) const {
        T* c = dialog->findChild<T*>(QLatin1String(name));
        // A missing control is recorded as a failure with its name, but a null pointer is still
        // returned.
        EXPECT_TRUE(c) << name;
        return c;
    }

    // Runs steps once the next modal dialog is open, then closes it.
    static void whileModal(std::function<void(QDialog*)> steps) {
        // With no context object, the lambda runs on the next pass of the event loop, which is the
        // dialog's exec() loop when the test then clicks the button that opens it.
        QTimer::singleShot(0, [steps] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no modal dialog open";
                return;
            }
            steps(d);
            // Rejecting a dialog still open returns control to the test even if the steps did not
            // close it.
            if (d->isVisible())
                d->reject();
        });
    }

    QString cell(QTableView* grid, int row, int column) const {
        // Reads the display role, so values come back as the grid shows them.
        return grid->model()->data(grid->model()->index(row, column)).toString();
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0))}; // a Monday
    TempFolder folder;
    QTemporaryDir home;
    QByteArray oldConfig;
    TDM dm;
    MainState state;
    FakeAudioEngine engine;
    Player player{engine};
    ScriptedPrompter prompts;
    std::unique_ptr<Tfplayer> w;
    Tfsetting* dialog = nullptr;
    // The answer the fake password check gives; tests set it false to make the dialog refuse to
    // open.
    bool password = true;
    int passwordAsks = 0;
    int terminated = 0;
};

TEST_F(SettingsWindowTest, OpensAfterThePasswordOnTheLastTabThenOnTheLastUsed) {
    ASSERT_NO_FATAL_FAILURE(start());
    QToolButton* button = w->findChild<QToolButton*>("ToolButton7");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "系统设置");

    password = false;
    button->click(); // nothing opens: exec() would not return here
    EXPECT_EQ(passwordAsks, 1);
    EXPECT_FALSE(dialog->isVisible());

    password = true;
    QStringList titles;
    int openedOn = -1;
    // The first showing opens on tab 6, the last one; switching to tab 3 there is remembered for
    // the next showing.
    whileModal([&](QDialog* d) {
        EXPECT_EQ(d, dialog);
        auto* pages = control<QTabWidget>("PageControl1");
        openedOn = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i)
            titles << pages->tabText(i);
        pages->setCurrentIndex(3);
    });
    button->click();
    EXPECT_EQ(dialog->windowTitle(), "系统设置");
    EXPECT_EQ(titles, (QStringList{"修改密码", "定时关机", "开机运行", "初始音量", "时间同步",
                                   "假日不播音", "指定日期播音"}));
    EXPECT_EQ(openedOn, 6);
    whileModal([&](QDialog*) { openedOn = control<QTabWidget>("PageControl1")->currentIndex(); });
    button->click();
    EXPECT_EQ(openedOn, 3);
    // Each of the three clicks asked once, including the refused one.
    EXPECT_EQ(passwordAsks, 3);
}

TEST_F(SettingsWindowTest, TheVolumeTabShowsTheStoredVolumeWithinItsRangeAndSavesIt) {
    struct Case {
        QByteArray ini;
        int position;
    } cases[] = {{"", 90},
                 {"[System]\nVoice=150\n", 100},
                 {"[System]\nVoice=-5\n", 0},
                 {"[System]\nVoice=37\n", 37}};
    ASSERT_NO_FATAL_FAILURE(start());
    auto* slider = control<QSlider>("TrackBar4");
    auto* label = control<QLabel>("Label3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        // Each case rewrites the file before showing, so the volume is read at each showing.
        ASSERT_NO_FATAL_FAILURE(settings(c.ini));
        dialog->show();
        EXPECT_EQ(slider->value(), c.position);
        EXPECT_EQ(label->text(), QString::number(c.position) + "/100");
        dialog->hide();
    }
    dialog->show();
    slider->setValue(42);
    EXPECT_EQ(label->text(), "42/100");
    // The file still holds 37 from the last case, showing that moving the slider alone writes
    // nothing.
    EXPECT_EQ(stored("System", "Voice"), "37") << "nothing is saved before the button";
    control<QPushButton>("SpeedButton2")->click();
    EXPECT_EQ(stored("System", "Voice"), "42");
    EXPECT_EQ(prompts.log, QStringList("info:保存成功!"));
    EXPECT_EQ(passwordAsks, 0) << "the volume asks for no password";
}

TEST_F(SettingsWindowTest, TheShutdownAndAutorunTabsSaveWhatTheyShowAndKeepItForTheRun) {
    // window=1 is the start-hidden setting, kept in a checkbox that is never visible.
    ASSERT_NO_FATAL_FAILURE(settings("[system]\nwindow=1\n"));
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->show();
    EXPECT_FALSE(control<QCheckBox>("CheckBox5")->isChecked());
    EXPECT_EQ(control<QTimeEdit>("TimeEdit1")->time(), QTime(22, 0));
    EXPECT_TRUE(control<QRadioButton>("thistimes")->isChecked());
    auto* hidden = control<QCheckBox>("chk_window_min");
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(hidden->isChecked()) << "the start-hidden setting is carried through";

    control<QCheckBox>("CheckBox5")->setChecked(true);
    control<QTimeEdit>("TimeEdit1")->setTime(QTime(22, 30));
    // CheckBox6 drives warnFirst() and the checked thistimes radio drives onceOnly(), as the
    // checks below show.
    control<QCheckBox>("CheckBox6")->setChecked(true);
    control<QPushButton>("SpeedButton1")->click();
    control<QCheckBox>("CheckBox7")->setChecked(true);
    control<QPushButton>("SB_save1")->click();
    EXPECT_EQ(prompts.log, (QStringList{"info:保存成功!", "info:保存成功!"}));
    EXPECT_EQ(passwordAsks, 2) << "both saves ask again";
    EXPECT_EQ(stored("System", "shuttime"), "22:30");
    EXPECT_EQ(stored("System", "autoshut"), "1");
    EXPECT_EQ(stored("system", "window"), "1");
    // The autostart entry lands under the XDG_CONFIG_HOME set in SetUp.
    EXPECT_TRUE(QFile::exists(home.filePath("config/autostart/belvora.desktop")));
    // The running ShutdownClock takes the saved values at once, not at the next start.
    ShutdownClock& shutdown = w->findChild<SettingsWindows*>()->shutdown();
    EXPECT_TRUE(shutdown.armed());
    EXPECT_EQ(shutdown.shuttime(), "22:30");
    EXPECT_TRUE(shutdown.warnFirst());
    EXPECT_TRUE(shutdown.onceOnly());

    // Shown again later, the two tabs show what they showed, not the file.
    dialog->hide();
    // Overwriting the file between showings separates the two tabs, which keep their own state,
    // from the start-hidden box, which rereads it.
    ASSERT_NO_FATAL_FAILURE(settings("[System]\nautoshut=0\n"));
    dialog->show();
    EXPECT_TRUE(control<QCheckBox>("CheckBox5")->isChecked());
    EXPECT_EQ(control<QTimeEdit>("TimeEdit1")->time(), QTime(22, 30));
    EXPECT_TRUE(control<QCheckBox>("CheckBox7")->isChecked());
    EXPECT_FALSE(hidden->isChecked()) << "read afresh at every showing";
}

TEST_F(SettingsWindowTest, TheHiddenWindowStillWarnsAndShutsDown) {
    // The logind mock runs on the private bus and records each PowerOff call with its argument.
    MockService logind = MockService::logind();
    ASSERT_NO_FATAL_FAILURE(logind.start());
    ASSERT_NO_FATAL_FAILURE(
        settings("[System]\nautoshut=1\nshuttime=22:00\nbeforetime=1\nalltimes=0\n"));
    // With shuttime 22:00 the warning comes five minutes earlier, at 21:55, so this time is two
    // seconds before it.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(21, 54, 58)));
    ASSERT_NO_FATAL_FAILURE(start());
    w->hide(); // in the tray, where an unattended bell computer keeps it
    auto* prompt = w->findChild<Tf_shutprompt*>();
    ASSERT_TRUE(prompt);
    // Waiting over a second lets at least one check run before the warning is due; the fake clock
    // does not move by itself.
    QTest::qWait(1200);
    EXPECT_FALSE(prompt->isVisible());

    clock.set(QDateTime(QDate(2026, 12, 14), QTime(21, 55, 0)));
    // The warning appears although the main window is hidden, as a stay-on-top window that is not
    // modal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->isVisible(); }, 3000));
    EXPECT_FALSE(prompt->isModal());
    EXPECT_TRUE(prompt->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(prompt->windowTitle(), "关机提醒");
    QStringList texts;
    for (const QLabel* l : prompt->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{"警告:", "计算机将在五分钟之后自动关机，",
                                  "请保存自己的资料，以免丢失!"}));
    prompt->findChild<QPushButton*>()->click(); // "确 定"
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(prompt->findChild<QPushButton*>()->text(), "确 定");

    clock.set(QDateTime(QDate(2026, 12, 14), QTime(21, 59, 0)));
    QTest::qWait(1200);
    // At 21:59 the warning stays closed, because it is shown only once per run.
    EXPECT_FALSE(prompt->isVisible()) << "shown once per run";
    EXPECT_EQ(terminated, 0);
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(22, 0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminated > 0; }, 3000));
    // PowerOff is called with its interactive flag false.
    EXPECT_EQ(logind.calls("PowerOff"), QStringList("False"));
    EXPECT_EQ(stored("System", "autoshut"), "0") << "once only: the next start does not shut down";
    EXPECT_EQ(stored("System", "ActivePageIndex"), "1") << "the window's state is kept as at exit";
    // A further second shows the terminate hook fires only once.
    QTest::qWait(1200);
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(SettingsWindowTest, ABellRingsWhileTheTimeSynchronisationWaitsOnASilentServer) {
    const QString bell = folder.file("bell.wav");
    // An empty file is enough, since the fake engine is given the bell's length by addFile.
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 30);
    // One Monday row due at 08:00:02, two seconds after the fake clock's start, so it falls due
    // while the sync is waiting.
    sql(QStringLiteral("insert into sch_det (scheduling, name, playtime, endtime, filepath, "
                       "weather, playmodel, "
                       "voice, Monday) values ('夏季作息时间', '上课', '08:00:02', '08:00:30', "
                       "'%1', '全天侯', "
                       "'单曲播放', 60, -1)")
            .arg(bell));
    // A local SNTP server that takes requests but never answers keeps the sync waiting until its
    // timeout.
    SntpServer silent(SntpServer::Answer::Silent);
    ASSERT_TRUE(silent.ok());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(w->grid().rowCount(), 1);
    TimeSync& sync = dialog->timeSync();
    sync.setServers({"127.0.0.1"});
    sync.setPort(silent.port());
    // The 6000 ms timeout keeps the sync running while the bell falls due; the last wait allows
    // 10000 ms for it to end.
    sync.setTimeoutMs(6000);

    dialog->show();
    auto* label = control<QLabel>("Label5");
    auto* button = control<QPushButton>("btn_sntp");
    EXPECT_EQ(label->text(), "网络时间同步需要有网络才可以。");
    button->click();
    // The button is disabled while a run is going, so a second click cannot start another.
    EXPECT_FALSE(button->isEnabled()) << "one run at a time";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return label->text() == "正在与 127.0.0.1 同步时间……"; }, 3000))
        << label->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requests() == 1; }, 3000));

    // Moving the clock past 08:00:02 must make the scheduler ring, showing that the waiting sync
    // does not block the event loop.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.channelOpen(); }, 3000))
        << "the bell did not ring";
    // The row's Mark cell becomes Ticked once the bell has played.
    EXPECT_EQ(w->grid().cell(0, TodayGrid::Mark), TodayGrid::Ticked);
    EXPECT_TRUE(sync.running()) << "it rang while the server kept the synchronisation waiting";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.running(); }, 10000));
    // After the timeout the label names the server with the failure text, and the button is
    // enabled again.
    EXPECT_EQ(label->text(), "127.0.0.1同步时间错误");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(SettingsWindowTest, ThePasswordTabChangesThePasswordAndEnterMovesOn) {
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->show();
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    auto* old = control<QLineEdit>("Edit1");
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);
    dialog->activateWindow();
    // The dialog must be the active window for key clicks to move focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    old->setFocus();
    // Return in the old-password box moves focus to Edit2 and then Edit3, as Tab would.
    QTest::keyClick(old, Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), control<QLineEdit>("Edit2")) << "Enter moves on as Tab does";
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), control<QLineEdit>("Edit3"));
    old->setText("wrong");
    // A wrong old value gives the warning and changes nothing.
    control<QPushButton>("BitBtn1")->click();
    // With the old box cleared, the fresh store's empty password matches, and the confirmation
    // with blanks still matches once trimmed.
    control<QLineEdit>("Edit1")->clear();
    control<QLineEdit>("Edit2")->setText("新密码");
    control<QLineEdit>("Edit3")->setText(" 新密码 ");
    control<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(prompts.log, (QStringList{"warn:旧密码不对", "info:密码修改成功!"}));
    // The password tab changes the password without the window's own password check.
    EXPECT_EQ(passwordAsks, 0);
}

// The holiday and override grids: row numbers, the switch to editable, the
// checks of an edit, deleting, and today worked out again on closing.
TEST_F(SettingsWindowTest, TheSpecialDayGridsShowChangeAndDeleteRowsAndTodayFollowsOnClose) {
    // The ids are not in date order, and one holiday falls on the clock's day, which makes today
    // silent.
    sql("insert into holiday (id, date, mp3, remark) values (5, '2026-12-14', -1, '校庆')");
    sql("insert into holiday (id, date, mp3, remark) values (9, '2026-10-01', -1, '国庆')");
    sql("insert into holiday (id, date, mp3, remark) values (12, '2027-01-01', 0, '元旦')");
    sql("insert into playweek (id, pdate, playweek) values (7, '2026-12-19', 'Monday')");
    // The query models are reselected so the inserted rows are loaded before the window starts.
    dm.Q_holiday->select();
    dm.Q_playweek->select();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(state.silentToday());
    auto* grid3 = control<QTableView>("Grid3");
    auto* grid4 = control<QTableView>("Grid4");
    EXPECT_EQ(grid3->toolTip(), "点右键操作");

    // Headers in the order shown with their widths (a date is never cut
    // short), rows numbered in date order.
    auto shown = [](QTableView* g) {
        QStringList titles;
        const QHeaderView* h = g->horizontalHeader();
        // The width of a date string in the grid's font; a date column wider than that is reported
        // as "date", so font differences do not break the check.
        const int dateWidth = g->fontMetrics().horizontalAdvance("2026-12-14");
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (h->isSectionHidden(logical))
                continue;
            const QString title = g->model()->headerData(logical, Qt::Horizontal).toString();
            const int width = h->sectionSize(logical);
            titles << title + "@" +
                          (title == "日期" && width > dateWidth ? "date" : QString::number(width));
        }
        return titles;
    };
    EXPECT_EQ(shown(grid3), (QStringList{"No@30", "日期@date", "备注@105", "不播音@42"}));
    EXPECT_EQ(shown(grid4), (QStringList{"No@38", "日期@date", "播放星期音乐@108"}));
    HolidayGridModel* holidays = dialog->holidays();
    // Column 0 is the row number, shown as 1, 2, 3 in date order whatever the stored ids.
    const int id = 0, date = dm.Q_holiday->fieldIndex("date"),
              remark = dm.Q_holiday->fieldIndex("remark"), mp3 = dm.Q_holiday->fieldIndex("mp3");
    EXPECT_EQ((QStringList{cell(grid3, 0, id), cell(grid3, 1, id), cell(grid3, 2, id)}),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cell(grid3, 0, date), "2026-10-01");
    // An mp3 value of -1 shows as Checked and 0 as Unchecked.
    EXPECT_EQ(holidays->index(1, mp3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(holidays->index(2, mp3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Read-only until "修改表格资料"; then the holiday grid in every column but
    // the number, the override grid in its date only.
    auto editable = [](QAbstractItemModel* m, int column) {
        return bool(m->flags(m->index(0, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    };
    // Before editing is switched on, the date is neither editable nor checkable, and setData
    // refuses a change.
    EXPECT_FALSE(editable(holidays, date));
    EXPECT_FALSE(holidays->setData(holidays->index(0, remark), "x"));
    // Both grids are switched to editing through their menu handlers.
    dialog->editHolidaysClick();
    dialog->editPlayweekClick();
    EXPECT_EQ((std::vector<bool>{editable(holidays, id), editable(holidays, date),
                                 editable(holidays, remark), editable(holidays, mp3)}),
              (std::vector<bool>{false, true, true, true}));
    HolidayGridModel* overrides = dialog->overrides();
    EXPECT_EQ((std::vector<bool>{editable(overrides, 0),
                                 editable(overrides, dm.Q_playweek->fieldIndex("pdate")),
                                 editable(overrides, dm.Q_playweek->fieldIndex("playweek"))}),
              (std::vector<bool>{false, true, false}));

    // A date must be a date.
    dialog->show();
    // Empty, blank, an out-of-range month and a word are each refused with one warning, and
    // setData returns false.
    for (const char* bad : {"", "  ", "2026-13-01", "明天"}) {
        SCOPED_TRACE(bad);
        prompts.log.clear();
        EXPECT_FALSE(holidays->setData(holidays->index(2, date), QString::fromUtf8(bad)));
        EXPECT_EQ(prompts.log, QStringList("warn:日期不对，请按 yyyy-mm-dd 输入"));
    }
    prompts.log.clear();
    // Blanks around a valid date are accepted, and it is stored trimmed, as the final query shows.
    EXPECT_TRUE(holidays->setData(holidays->index(2, date), " 2027-01-02 "));
    // Ticking the box stores -1 in mp3 for that row, as the final query shows.
    EXPECT_TRUE(holidays->setData(holidays->index(2, mp3), Qt::Checked, Qt::CheckStateRole));

    // Deleting asks first; No keeps the row.
    grid3->setCurrentIndex(holidays->index(1, date)); // today's holiday
    // The prompter's first answer is No, so this delete keeps the row.
    dialog->deleteHolidayClick();
    EXPECT_EQ(holidays->rowCount(), 3);
    prompts.answer(true);
    dialog->deleteHolidayClick(); // the edit above is posted first
    EXPECT_EQ(prompts.log, (QStringList{"ask:真的要删除当前记录？", "ask:真的要删除当前记录？"}));
    EXPECT_EQ(holidays->rowCount(), 2);
    // The rows are renumbered from 1 after a delete.
    EXPECT_EQ((QStringList{cell(grid3, 0, id), cell(grid3, 1, id)}), (QStringList{"1", "2"}));
    EXPECT_TRUE(state.silentToday()) << "until the dialog closes";

    // Closing posts what is pending and works today out again.
    overrides->setData(overrides->index(0, dm.Q_playweek->fieldIndex("pdate")), "2026-12-14");
    dialog->close();
    // Today is no longer silent, because its holiday row was deleted.
    EXPECT_FALSE(state.silentToday());
    EXPECT_TRUE(w->scheduler().specialDays().overrideInForce());
    QSqlQuery q(dm.connection());
    ASSERT_TRUE(q.exec("select id, date, mp3 from holiday order by id"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    // Id 5 is gone, and id 12 keeps both the edited date and the ticked mp3.
    EXPECT_EQ(rows, (QStringList{"9|2026-10-01|-1", "12|2027-01-02|-1"}));
}

TEST_F(SettingsWindowTest, TheGridsMenusOpenTheAddDialogsAndTheGridShowsTheNewRow) {
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->show();
    // Queued before the add handler opens its modal dialog; clicking Button1 accepts the dialog's
    // defaults.
    whileModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "增加不播音日期");
        d->findChild<QPushButton*>("Button1")->click();
    });
    dialog->addHolidayClick();
    EXPECT_EQ(dialog->holidays()->rowCount(), 1);
    whileModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "指定日期播放星期音乐");
        // ComboBox1 chooses the weekday whose music the new date plays.
        d->findChild<QComboBox*>("ComboBox1")->setCurrentText("Sunday");
        d->findChild<QPushButton*>("Button1")->click();
    });
    dialog->addPlayweekClick();
    ASSERT_EQ(dialog->overrides()->rowCount(), 1);
    EXPECT_EQ(cell(control<QTableView>("Grid4"), 0, dm.Q_playweek->fieldIndex("playweek")),
              "Sunday");
    QStringList items;
    // The grid's context menu holds the add, edit and delete actions in that order.
    for (const QAction* a : control<QTableView>("Grid3")->findChild<QMenu*>()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"增加不播音日期", "修改表格资料", "删除当前记录"}));
    dialog->close();
    EXPECT_TRUE(state.silentToday()) << "a holiday added for today holds once the dialog closes";
    EXPECT_TRUE(w->scheduler().specialDays().overrideInForce());
}

} // namespace
