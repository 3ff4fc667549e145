/*
 * Tests a shutdown clock that powers the machine off at a set time of day, can warn a while
 * before, and writes its settings back. The fixture installs a frozen fake clock as the
 * application clock and writes a settings file into a temporary folder. It then builds the
 * shutdown clock from the loaded settings and counts its warn and end signals and its power-off
 * calls. Each test moves the time step by step and calls the check directly, and saving is driven
 * through scripted prompt answers. Two tests drop the counted power-off and send the real request
 * to a fake logind on a private bus.
 */
#include "system/ShutdownClock.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "support/ScriptedPrompter.h"
#include "support/SystemBusMock.h"
#include "support/TempFolder.h"
#include "system/Logind.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A program folder with a settings file, a clock that stands still until
// moved, and a shutdown clock whose power-offs and ends are counted.
class ShutdownClockTest : public ::testing::Test {
  protected:
    // The application clock is this fake one, which moves only when start() or tick() sets it.
    void SetUp() override { setappclock(&clock); }
    void TearDown() override {
        // The shutdown clock is destroyed first, while the fake application clock it was built
        // against is still installed.
        shutdown.reset();
        setappclock(nullptr);
    }

    // Overwrites the settings file in the temporary folder; the ASSERT inside means callers wrap
    // it in ASSERT_NO_FATAL_FAILURE so that a failed open stops the test.
    void settings(const QByteArray& ini) {
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QString stored(const char* key) const {
        return IniFile(IniFile::settingsPath()).readString("System", key, "<none>");
    }

    // The program starts at that time of day.
    void start(const char* time, bool countPowerOffs = true) {
        // Every run lands on the same date, so only the time of day varies between cases; the
        // milliseconds let steps probe exact edges such as 21:54:59.999.
        clock.set(QDateTime(QDate(2026, 12, 14), QTime::fromString(time, "HH:mm:ss.zzz")));
        // Settings are loaded before the shutdown clock is built, so it starts from whatever the
        // file said.
        state.loadSettings();
        shutdown = std::make_unique<ShutdownClock>(state);
        if (countPowerOffs)
            shutdown->setPowerOff([this] {
                ++powerOffs;
                return false; // refused: the program ends all the same
            });
        QObject::connect(shutdown.get(), &ShutdownClock::warn, [this] { ++warnings; });
        QObject::connect(shutdown.get(), &ShutdownClock::end, [this] { ++ends; });
    }
    // One tick of the check at that time of day.
    void tick(const char* time) {
        // Keeps the date and changes only the time, so a tick never moves to another day.
        clock.set(QDateTime(clock.now().date(), QTime::fromString(time, "HH:mm:ss.zzz")));
        // Called by hand rather than from a timer, so each step is one check at one exact moment.
        shutdown->chkshutdown();
        QCoreApplication::processEvents(); // deferred boxes
    }

    FakeClock clock;
    TempFolder folder;
    ScriptedPrompter prompts;
    MainState state;
    // Rebuilt by each start(), so one fixture can run several table cases.
    std::unique_ptr<ShutdownClock> shutdown;
    // Counts since the last reset; the table tests clear them per case themselves.
    int warnings = 0, powerOffs = 0, ends = 0;
};

// Each Step gives the counts expected after ticking at that time, cumulative since start, and
// autoshutAfter is the switch stored afterwards. In the first case the warning comes five minutes
// early: at 21:54:59.999 there is none, at 21:55:00.000 there is one, and the single power-off
// comes at exactly 22:00:00.000. With shuttime 00:03 the warning moment is 23:58 the day before,
// so a start at 00:00:10 is already inside it.
TEST_F(ShutdownClockTest, WarnsOnceAndShutsDownByTheTimeOfDay) {
    struct Step {
        const char* time;
        int warnings, powerOffs;
    };
    struct Case {
        const char* what;
        QByteArray ini;
        const char* start;
        std::vector<Step> steps;
        const char* autoshutAfter;
    } cases[] = {
        {"22:00 with the warning, this run only",
         "[System]\nautoshut=1\nshuttime=22:00\nbeforetime=1\nalltimes=0\n",
         "21:54:00.000",
         {{"21:54:59.999", 0, 0},
          {"21:55:00.000", 1, 0},
          {"21:57:30.000", 1, 0},
          {"21:59:59.999", 1, 0},
          {"22:00:00.000", 1, 1},
          {"22:00:01.000", 1, 1}},
         "0"},
        {"started at 23:00, every run: both on the first tick",
         "[System]\nautoshut=1\nshuttime=22:00\nbeforetime=1\nalltimes=1\n",
         "23:00:00.000",
         {{"23:00:00.200", 1, 1}},
         "1"},
        {"started at 21:58: the warning at once",
         "[System]\nautoshut=1\nshuttime=22:00\nbeforetime=1\n",
         "21:58:00.000",
         {{"21:58:00.200", 1, 0}, {"22:00:00.000", 1, 1}},
         "0"},
        {"00:03: the warning moment lies before midnight",
         "[System]\nautoshut=1\nshuttime=00:03\nbeforetime=1\nalltimes=1\n",
         "00:00:10.000",
         {{"00:00:10.200", 1, 0}, {"00:02:59.000", 1, 0}, {"00:03:00.000", 1, 1}},
         "1"},
        {"no warning asked for",
         "[System]\nautoshut=1\nshuttime=22:00\n",
         "21:50:00.000",
         {{"21:56:00.000", 0, 0}, {"22:00:00.000", 0, 1}},
         "0"},
        {"switched off",
         "[System]\nautoshut=0\nshuttime=22:00\nbeforetime=1\n",
         "23:00:00.000",
         {{"23:00:00.200", 0, 0}},
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is reused across cases, so the counters are cleared and start() builds a
        // fresh shutdown clock.
        warnings = powerOffs = ends = 0;
        ASSERT_NO_FATAL_FAILURE(settings(c.ini));
        start(c.start);
        // Armed exactly when the file switches the schedule on.
        EXPECT_EQ(shutdown->armed(), c.ini.contains("autoshut=1")) << "the timer sleeps while off";
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.time);
            tick(s.time);
            EXPECT_EQ(warnings, s.warnings);
            EXPECT_EQ(powerOffs, s.powerOffs);
            EXPECT_EQ(ends, s.powerOffs)
                << "the program ends whether or not the power-off was granted";
        }
        EXPECT_FALSE(shutdown->armed() && powerOffs) << "nothing runs after the end";
        // A run-only schedule that fired has its switch written back to "0", an every-day one
        // keeps "1", and one switched off stays "0".
        EXPECT_EQ(stored("autoshut"), c.autoshutAfter);
        // Only a once-only shutdown writes the window's state.
        const bool onceOnly = powerOffs && !c.ini.contains("alltimes=1");
        EXPECT_EQ(stored("Scheduling") != "<none>", onceOnly);
        // The warning travels as a signal, not through the prompter, so no case leaves anything in
        // the prompt log.
        EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
        QFile::remove(folder.file("setinfo.ini"));
    }
}

// Each unreadable time (out of range, not a time, empty) gives neither warning nor power-off. Two
// checks a second apart must still produce exactly one prompt naming the bad value, and the log is
// cleared per value so that holds for each.
TEST_F(ShutdownClockTest, ATimeNobodyCanReadMeansNoShutdownAndIsReportedOnce) {
    for (const char* bad : {"25:99", "abc", ""}) {
        SCOPED_TRACE(bad);
        prompts.log.clear();
        powerOffs = 0;
        ASSERT_NO_FATAL_FAILURE(
            settings(QByteArray("[System]\nautoshut=1\nbeforetime=1\nshuttime=") + bad + "\n"));
        start("23:59:00.000");
        tick("23:59:00.200");
        tick("23:59:01.200");
        EXPECT_EQ(powerOffs, 0);
        EXPECT_EQ(warnings, 0);
        EXPECT_EQ(prompts.log, QStringList(QStringLiteral("warn:定时关机时间设置错误：") + bad));
    }
}

// A once-only schedule has to write its switch back off before powering off; a folder in place of
// the file makes that write fail.
TEST_F(ShutdownClockTest, AOnceOnlyShutdownThatCannotSwitchItselfOffDoesNotPowerOff) {
    ASSERT_NO_FATAL_FAILURE(settings("[System]\nautoshut=1\nshuttime=22:00\n"));
    start("21:00:00.000");
    // Something where the settings file should be: every write is refused.
    QFile::remove(folder.file("setinfo.ini"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("setinfo.ini"));
    // The first check reaches the shutdown moment and fails to write; the second, a second later,
    // shows the clock stays disarmed instead of retrying and reporting again.
    tick("22:00:00.000");
    tick("22:00:01.000");
    EXPECT_EQ(powerOffs, 0) << "the next start would power off again";
    EXPECT_EQ(ends, 0) << "the bells go on";
    ASSERT_EQ(prompts.log.size(), 1) << "reported once, not every second";
    EXPECT_TRUE(prompts.log[0].startsWith("error:") && prompts.log[0].contains("setinfo.ini"))
        << prompts.log[0].toStdString();
    EXPECT_FALSE(shutdown->armed());
}

// save() takes the switch, the time, the warning flag, the run-only flag and a password check. A
// refused password writes nothing. A time in the current minute (22:30 at 22:30:00.001) is refused
// as too early, while 22:30 at 22:29:59 passes. An every-day schedule is confirmed first and
// written only on Yes, and switching off needs only the password and says nothing.
TEST_F(ShutdownClockTest, SavingChecksTheTimeAsksForEveryDayAndWritesTheSwitch) {
    const QString everyDay =
        QStringLiteral("ask:您确定要每天 22:30 以后关机吗? \n如果选择是，则每次在 22:30 "
                       "后运行本软件就会自动关机!");
    const QByteArray old = "[System]\nautoshut=0\nshuttime=21:00\nbeforetime=0\nalltimes=0\n";
    struct Case {
        const char* what;
        bool password;
        const char* now;
        bool on;
        const char* time;
        bool warn, onceOnly;
        std::vector<bool> answers;
        QStringList messages;
        QStringList stored; // alltimes autoshut shuttime beforetime
        bool armed;
    } cases[] = {
        {"password refused",
         false,
         "20:00:00.000",
         true,
         "22:30",
         true,
         true,
         {},
         {},
         {"0", "0", "21:00", "0"},
         false},
        {"the current minute is too early",
         true,
         "22:30:00.001",
         true,
         "22:30",
         true,
         true,
         {},
         {"warn:关机时间不能少于现在时间"},
         {"0", "0", "21:00", "0"},
         false},
        {"every day, answered No",
         true,
         "20:00:00.000",
         true,
         "22:30",
         true,
         false,
         {false},
         {everyDay},
         {"0", "0", "21:00", "0"},
         false},
        {"every day, answered Yes",
         true,
         "20:00:00.000",
         true,
         "22:30",
         true,
         false,
         {true},
         {everyDay, "info:保存成功!"},
         {"1", "1", "22:30", "1"},
         true},
        {"this run only",
         true,
         "22:29:59.000",
         true,
         "22:30",
         false,
         true,
         {},
         {"info:保存成功!"},
         {"0", "1", "22:30", "0"},
         true},
        {"switched off: only the switch is written, nothing said",
         true,
         "23:00:00.000",
         false,
         "22:30",
         true,
         false,
         {},
         {},
         {"0", "0", "21:00", "0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same old file, with the schedule off at 21:00.
        ASSERT_NO_FATAL_FAILURE(settings(old));
        start(c.now);
        prompts.log.clear();
        // Answers are queued before save() runs, for the confirmation it may ask.
        for (bool a : c.answers)
            prompts.answer(a);
        const bool saved = shutdown->save(c.on, QTime::fromString(c.time, "HH:mm"), c.warn,
                                          c.onceOnly, [&c] { return c.password; });
        // A save succeeds when it reports success, or when it switches off after the password
        // passes, which it does silently.
        EXPECT_EQ(saved, c.messages.contains("info:保存成功!") || (c.password && !c.on));
        EXPECT_EQ(prompts.log, c.messages);
        EXPECT_EQ((QStringList{stored("alltimes"), stored("autoshut"), stored("shuttime"),
                               stored("beforetime")}),
                  c.stored);
        EXPECT_EQ(shutdown->armed(), c.armed);
        // The in-memory schedule is checked only when armed; a refused save leaves the clock
        // unarmed.
        if (c.armed) {
            EXPECT_EQ(shutdown->shuttime(), c.time);
            EXPECT_EQ(shutdown->warnFirst(), c.warn);
            EXPECT_EQ(shutdown->onceOnly(), c.onceOnly);
        }
    }
}

// A warning already shown stays shown: after a save moves the time from 22:00 to 22:30, 22:26 lies
// inside the new warning window, yet no second warning comes and promptShown() still reports true.
TEST_F(ShutdownClockTest, AWarningShownIsNotShownAgainForANewTime) {
    ASSERT_NO_FATAL_FAILURE(settings("[System]\nautoshut=1\nshuttime=22:00\nbeforetime=1\n"));
    start("21:56:00.000");
    tick("21:56:00.200");
    ASSERT_EQ(warnings, 1);
    ASSERT_TRUE(shutdown->save(true, QTime(22, 30), true, true, [] { return true; }));
    tick("22:26:00.000");
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(shutdown->promptShown());
    EXPECT_EQ(powerOffs, 0);
}

// The real power-off request, to a fake logind on the private bus.
class ShutdownThroughLogind : public ShutdownClockTest {
  protected:
    MockService logind = MockService::logind();
};

// Every case ends the program once, whether logind grants, refuses or is absent; where logind runs
// it records one PowerOff call with the argument False, the non-interactive flag.
TEST_F(ShutdownThroughLogind, PowerOffIsAskedForNotInteractivelyAndARefusalChangesNothing) {
    struct Case {
        const char* what;
        bool logind, refuses;
    } cases[] = {{"granted", true, false}, {"refused", true, true}, {"no logind", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake per case, started only when logind should exist; the fixture's own fake
        // stays down in this test.
        MockService service = MockService::logind();
        if (c.logind) {
            ASSERT_NO_FATAL_FAILURE(service.start());
        }
        // Makes PowerOff with one boolean argument answer AccessDenied.
        if (c.refuses)
            service.refuse("org.freedesktop.login1.Manager", "PowerOff", "b",
                           "org.freedesktop.DBus.Error.AccessDenied");
        ASSERT_NO_FATAL_FAILURE(settings("[System]\nautoshut=1\nshuttime=22:00\nalltimes=1\n"));
        ends = 0;
        // With counting off, the shutdown clock sends its own power-off request.
        start("22:00:00.000", false);
        tick("22:00:00.200");
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(service.calls("PowerOff"), c.logind ? QStringList("False") : QStringList());
    }
}

// A logind announcement with true reaches sessionEnding, which ends the program and asks for the
// power-off. An announcement with false means a shutdown called off and must not count, and a
// second sessionEnding changes nothing.
TEST_F(ShutdownThroughLogind, TheMachineGoingDownEndsTheProgramAndAsksForThePowerOff) {
    ASSERT_NO_FATAL_FAILURE(logind.start());
    ASSERT_NO_FATAL_FAILURE(settings("")); // no scheduled shutdown at all
    start("10:00:00.000", false);
    Logind watch;
    QObject::connect(&watch, &Logind::shuttingDown, shutdown.get(), &ShutdownClock::sessionEnding);
    QSignalSpy down(&watch, &Logind::shuttingDown);

    auto announce = [this](bool start) {
        const QDBusMessage r =
            logind.mock("EmitSignal", {"org.freedesktop.login1.Manager", "PrepareForShutdown", "b",
                                       QVariant(QVariantList{start})});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(announce(false)); // a shutdown called off
    ASSERT_NO_FATAL_FAILURE(announce(true));
    // Waits for the announcement with true; the further 200 ms gives any second signal time to
    // arrive before the count.
    ASSERT_TRUE(down.wait(5000));
    QTest::qWait(200);
    EXPECT_EQ(down.size(), 1) << "only the start of a shutdown counts";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(logind.calls("PowerOff"), QStringList("False"));
    // This second call must neither end the program again nor send another PowerOff.
    shutdown->sessionEnding(); // the session manager says the same: once is enough
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(logind.calls("PowerOff").size(), 1);
}

} // namespace
