// The main window on a machine nobody watches: a box that nobody answers
// holds up no bell, the special days hold without sound at start, and a tray
// that appears after the program still takes the window.
#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/Clock.h"
#include "scheduler/TodayGrid.h"
#include "base/MainState.h"
#include "shell/MessageBoxPrompter.h"
#include "shell/Tfplayer.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Unattended : public ::testing::Test {
  protected:
    void SetUp() override {
        setappclock(&clock);
        ASSERT_TRUE(folder.copyTemplate());
        ASSERT_TRUE(dm.open());
    }
    void TearDown() override {
        w.reset();
        setprompter(previous);
        setappclock(nullptr);
    }

    void entry(const char* start, const char* end) {
        QSqlQuery q(dm.connection());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "insert into sch_det (scheduling, name, playtime, endtime, filepath, weather, "
            "playmodel, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday) "
            "values ('夏季作息时间', '上课', '%1', '%2', '%3', '全天侯', '单曲播放', 60, "
            "-1, -1, -1, -1, -1, -1, -1)")
                               .arg(start, end, bell)));
    }

    // The start-up as the program makes it: messages wait for the event loop.
    // `tray`: whether a tray is there from the start (the offscreen platform has
    // none); `activated`: whether the window hears that it became the active
    // one, as a window manager makes it (a bare X server does not).
    struct NoActivation : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            return e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowActivate;
        }
    } noActivation;

    void start(bool tray = false, bool activated = true) {
        {
            const DeferMessages later;
            state.loadSettings();
            w = std::make_unique<Tfplayer>(state, player);
        }
        w->setPasswordCheck([] { return true; });
        if (tray) {
            w->setTrayProbe([] { return true; });
            w->checkTray();
        }
        if (!activated)
            w->installEventFilter(&noActivation);
        w->show();
    }

    // Waits for a message box to come up; once it does, moves the clock into
    // the bell's window and leaves the box unanswered for a second and a half
    // (the trigger loop wakes once a second), then answers it. Returns the box's text.
    QString leaveTheBoxOpen(const QDateTime& inWindow) {
        QString text;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (text.isEmpty()) {
                text = box->text();
                const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                plainText = label && label->textFormat() == Qt::PlainText;
                clock.set(inWindow);
                waited.restart();
            } else if (waited.elapsed() > 1500) {
                rangWhileOpen = w->grid().rowCount() > 0 &&
                                w->grid().cell(0, TodayGrid::Mark) == TodayGrid::Ticked &&
                                player.channelOpen();
                box->done(0);
            }
        });
        poll.start();
        while (waited.elapsed() < 8000 && (text.isEmpty() || QApplication::activeModalWidget()))
            QTest::qWait(20);
        return text;
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0))};
    TempFolder folder;
    TDM dm;
    MainState state;
    FakeAudioEngine engine;
    Player player{engine};
    std::unique_ptr<Tfplayer> w;
    MessageBoxPrompter boxes;
    Prompter* previous = setprompter(&boxes);
    const QString bell = folder.file("bell.wav");
    bool rangWhileOpen = false;
    bool plainText = false;
};

TEST_F(Unattended, BoxThatNobodyAnswersHoldsUpNoBell) {
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 30);

    entry("08:00:02", "08:00:30");
    engine.initResult = false;
    start();
    EXPECT_EQ(leaveTheBoxOpen(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 3))), "初始化错误");
    EXPECT_TRUE(rangWhileOpen);
}

TEST_F(Unattended, WarningAboutAnOddFileNameHoldsUpNoBellAndShowsTheNameAsItIs) {
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 30);
    entry("08:00:02", "08:00:30");
    start();
    QTimer::singleShot(0, [] { showwarn(QStringLiteral("<b>x</b>.mp3 文件不存在!")); });
    EXPECT_EQ(leaveTheBoxOpen(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 3))),
              "<b>x</b>.mp3 文件不存在!");
    EXPECT_TRUE(plainText) << "the text is shown as it stands, not as markup";
    EXPECT_TRUE(rangWhileOpen);
}

TEST_F(Unattended, SettingsFileThatRefusesTheDayStampAtMidnightHoldsUpNoBell) {
    QFile(bell).open(QIODevice::WriteOnly);
    engine.addFile(bell, 30);
    entry("00:00:02", "00:00:30");
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    start();
    // Something where the settings file should be: every write is refused.
    QFile::remove(folder.file("setinfo.ini"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("setinfo.ini"));
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 500)));
    const QString text = leaveTheBoxOpen(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 3)));
    EXPECT_TRUE(text.contains("setinfo.ini")) << text.toStdString();
    EXPECT_TRUE(rangWhileOpen);
}

TEST_F(Unattended, HolidayHoldsEvenWhenTheSoundFailedToStart) {
    ScriptedPrompter prompts;
    QSqlQuery q(dm.connection());
    ASSERT_TRUE(q.exec("insert into holiday (date, mp3) values ('2026-12-14', -1)"));
    dm.Q_holiday->select();
    engine.initResult = false;
    start();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.log, QStringList("error::初始化错误"));
    EXPECT_TRUE(state.silentToday());
}

TEST_F(Unattended, TrayThatAppearsAfterTheProgramTakesTheWindow) {
    ScriptedPrompter prompts;
    struct Case {
        const char* name;
        QByteArray ini;
        bool hideFirst; // hidden by the user before the tray came
    } cases[] = {
        {"hidden by the user", "", true},
        {"to start hidden", "[system]\nwindow=1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
        f.close();
        bool tray = false;
        start();
        w->setTrayProbe([&tray] { return tray; });
        w->checkTray();
        EXPECT_FALSE(w->trayAvailable());
        if (c.hideFirst) {
            w->hideToTray();
            EXPECT_TRUE(w->isVisible()) << "without a tray the window is only minimised";
            EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
        }
        ASSERT_TRUE(w->isVisible());
        tray = true;
        w->checkTray(); // what the watch does every few seconds until a tray is there
        EXPECT_TRUE(w->trayAvailable());
        EXPECT_FALSE(w->isVisible()) << "the tray takes the window";
        w.reset();
    }
}

TEST_F(Unattended, ToStartHiddenTheWindowGoesIntoATrayThatIsThereOnceShown) {
    // No window manager activates the window here, as on a bare X server.
    ScriptedPrompter prompts;
    const struct {
        const char* name;
        QByteArray ini;
        bool tray;
        bool visible;
    } cases[] = {
        {"start hidden, tray there", "[system]\nwindow=1\n", true, false},
        {"start hidden, no tray: nowhere to go back from", "[system]\nwindow=1\n", false, true},
        {"shown normally", "[system]\nwindow=0\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
        f.close();
        start(c.tray, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->isVisible(), c.visible);
        // Hiding for the start leaves the tray menu as it was: "show" ticked.
        EXPECT_TRUE(w->trayMenu()->actions().at(0)->isChecked());
        EXPECT_FALSE(w->trayMenu()->actions().at(1)->isChecked());
        // The tray's "show" shows it, and it stays, active or not: the rule
        // hides the window for the start only.
        w->removeEventFilter(&noActivation);
        w->trayMenu()->actions().at(0)->trigger();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        w.reset();
    }
}

} // namespace
