/*
 * Tests MainState and SingleInstance against a settings file in a temporary folder. A
 * parameterised test writes start settings, calls loadSettings and checks the derived state. Every
 * other MainState test also begins with loadSettings, then drives the lock, weather, bell and exit
 * clicks through password callbacks and a ScriptedPrompter, and reads the file back to see what
 * was written and when. The last test checks that a second lock holder is refused and that a lock
 * file left by a dead process is taken over.
 */
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "base/SingleInstance.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Writes raw bytes as setinfo.ini in the given folder, so a case can set up the start settings
// exactly.
void writeSettings(const TempFolder& dir, const QByteArray& text)
{
    QFile f(dir.file("setinfo.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readSettings(const TempFolder& dir)
{
    QFile f(dir.file("setinfo.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One start file and the state it must produce: sunny mode, bells running, play volume, page index
// and selected schedule.
struct StartCase {
    const char* ini;
    bool sunny;
    bool bells;
    int playVoice;
    int page;
    int scheduling;
};

class MainStateStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(MainStateStart, ReadsStartSettings)
{
    TempFolder dir;
    writeSettings(dir, GetParam().ini);
    MainState s;
    s.loadSettings();
    EXPECT_EQ(s.sunnyMode(), GetParam().sunny);
    EXPECT_EQ(s.bellsRunning(), GetParam().bells);
    EXPECT_EQ(s.playVoice(), GetParam().playVoice);
    EXPECT_EQ(s.activePageIndex(), GetParam().page);
    EXPECT_EQ(s.selectedIndex(), GetParam().scheduling);
    EXPECT_TRUE(s.locked());
    EXPECT_FALSE(s.silentToday());
}

// The expected values follow from the stored ones. An empty file gives all defaults. Weather=yes
// is not an integer, so sunny stays true. Play_Voice 150 becomes 100 and -5 becomes 0.
// Scheduling=$a is hexadecimal 10. ActivePageIndex=7 falls back to 1. Play_Voice=0x20 gives 32.
INSTANTIATE_TEST_SUITE_P(
    Settings, MainStateStart,
    ::testing::Values(StartCase{"", true, true, 90, 1, 0},
                      StartCase{"[System]\nWeather=0\nRunplaymp3=0\n", false, false, 90, 1, 0},
                      StartCase{"[system]\nWeather=yes\nPlay_Voice=150\n", true, true, 100, 1, 0},
                      StartCase{"[SYSTEM]\nPlay_Voice=-5\nActivePageIndex=2\nScheduling=$a\n", true,
                                true, 0, 2, 10},
                      StartCase{"[System]\nActivePageIndex=7\nPlay_Voice=0x20\n", true, true, 32, 1,
                                0}));

TEST(MainState, FirstStartCreatesSettingsWithOpendate)
{
    TempFolder dir;
    FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(7, 59, 0)));
    // The fake clock is installed only around loadSettings, the call that stamps the opening date.
    setappclock(&clock);
    MainState s;
    s.loadSettings();
    setappclock(nullptr);
    EXPECT_EQ(IniFile(dir.file("setinfo.ini")).readString("System", "Opendate", ""), "2026-12-13");
    EXPECT_EQ(s.startDateText(), QString::fromUtf8("2026-12-13 星期日"));
}

TEST(MainState, MissingFoldersCountAsEmptyButStayStored)
{
    TempFolder dir;
    const QByteArray ini = "[System]\nMusicPath=/no/such/folder\nDefaultMusicPath=" +
                           dir.path().toUtf8() + "\n";
    writeSettings(dir, ini);
    MainState s;
    s.loadSettings();
    // A folder that does not exist reads as an empty path, while the stored text stays in the
    // file.
    EXPECT_EQ(s.musicPath(), QString());
    EXPECT_EQ(s.defaultMusicPath(), dir.path());
    EXPECT_EQ(IniFile(dir.file("setinfo.ini")).readString("System", "MusicPath", ""),
              "/no/such/folder");
}

TEST(MainState, UnlockNeedsPasswordLockDoesNot)
{
    TempFolder dir;
    MainState s;
    s.loadSettings();
    int asked = 0;
    bool answer = false;
    auto ask = [&] {
        ++asked;
        return answer;
    };
    // While locked, a click asks for the password and stays locked when the answer is false.
    s.lockClick(ask);
    EXPECT_TRUE(s.locked());
    EXPECT_EQ(asked, 1);
    answer = true;
    s.lockClick(ask);
    EXPECT_FALSE(s.locked());
    EXPECT_EQ(s.lockHint(), QString::fromUtf8("解锁状态"));
    EXPECT_EQ(asked, 2);
    // From the unlocked state, a click locks again without calling ask.
    s.lockClick(ask);
    EXPECT_TRUE(s.locked());
    EXPECT_EQ(s.lockHint(), QString::fromUtf8("已锁定"));
    EXPECT_EQ(asked, 2) << "locking must not ask for the password";
}

TEST(MainState, SwitchesIgnoredWhileLocked)
{
    TempFolder dir;
    ScriptedPrompter p;
    // The two queued answers are never used, because locked clicks must not prompt.
    p.answer(true);
    p.answer(true);
    MainState s;
    s.loadSettings();
    const QByteArray before = readSettings(dir);
    s.weatherClick();
    s.bellClick();
    EXPECT_TRUE(p.log.isEmpty());
    EXPECT_TRUE(s.sunnyMode());
    EXPECT_TRUE(s.bellsRunning());
    EXPECT_EQ(readSettings(dir), before);
}

TEST(MainState, WeatherSwitchAsksAndFlips)
{
    TempFolder dir;
    ScriptedPrompter p;
    MainState s;
    s.loadSettings();
    s.lockClick([] { return true; });
    // A refusal leaves the mode unchanged; the prompt text depends on the mode being switched to.
    p.answer(false);
    s.weatherClick();
    EXPECT_TRUE(s.sunnyMode());
    p.answer(true);
    s.weatherClick();
    EXPECT_FALSE(s.sunnyMode());
    EXPECT_EQ(s.weatherImage(), 1);
    p.answer(true);
    s.weatherClick();
    EXPECT_TRUE(s.sunnyMode());
    EXPECT_EQ(p.log, QStringList({QString::fromUtf8("ask:您确定要切换到雨天模式？"),
                                  QString::fromUtf8("ask:您确定要切换到雨天模式？"),
                                  QString::fromUtf8("ask:您确定要切换到晴天模式？")}));
    // The mode is remembered only at exit.
    EXPECT_FALSE(IniFile(dir.file("setinfo.ini")).valueExists("System", "Weather"));
}

TEST(MainState, BellSwitchWritesAtOnceAndSignals)
{
    TempFolder dir;
    ScriptedPrompter p;
    MainState s;
    s.loadSettings();
    s.lockClick([] { return true; });
    QSignalSpy paused(&s, &MainState::bellsPaused);
    QSignalSpy resumed(&s, &MainState::bellsResumed);
    p.answer(true);
    // The bell switch writes Runplaymp3 to the file at once and emits bellsPaused or bellsResumed.
    s.bellClick();
    EXPECT_FALSE(s.bellsRunning());
    EXPECT_EQ(s.bellImage(), 3);
    EXPECT_EQ(paused.count(), 1);
    EXPECT_FALSE(IniFile(dir.file("setinfo.ini")).readBool("System", "Runplaymp3", true));
    p.answer(true);
    s.bellClick();
    EXPECT_TRUE(s.bellsRunning());
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_TRUE(IniFile(dir.file("setinfo.ini")).readBool("System", "Runplaymp3", false));
    EXPECT_EQ(p.log.last(), QString::fromUtf8("ask:您确定要运行打铃系统？"));
    EXPECT_EQ(p.log.first(), QString::fromUtf8("ask:您确认要暂停打铃系统，确认后将不会自动打铃？"));
}

TEST(MainState, ExitWritesFiveKeysInOrder)
{
    TempFolder dir;
    writeSettings(dir, "[System]\nPwd=x\n");
    MainState s;
    s.loadSettings();
    s.setPlayVoice(150);
    const QByteArray before = readSettings(dir);
    // A refused exit returns false and leaves the file byte for byte as it was.
    EXPECT_FALSE(s.exitClick([] { return false; }));
    EXPECT_EQ(readSettings(dir), before) << "a refused password writes nothing";

    s.setSelected(2, QString::fromUtf8("考试时间表"));
    ASSERT_TRUE(s.exitClick([] { return true; }));
    const QByteArray text = readSettings(dir);
    // Play_Voice was set to 150 but is written as 100. Weather=1 and Runplaymp3=1 come from the
    // start defaults, and Scheduling=2 from setSelected.
    const QList<QByteArray> keys = {"ActivePageIndex=1", "Scheduling=2", "Weather=1",
                                    "Runplaymp3=1", "Play_Voice=100"};
    qsizetype at = -1;
    for (const QByteArray& k : keys) {
        const qsizetype found = text.indexOf(k);
        ASSERT_GE(found, 0) << k.constData() << " missing in\n" << text.constData();
        // Each key must be found after the one before it, which checks the written order.
        EXPECT_GT(found, at) << k.constData() << " out of order";
        at = found;
    }
    EXPECT_TRUE(text.contains("Pwd=x"));
}

TEST(SingleInstance, SecondHolderRefusedStaleLockTakenOver)
{
    TempFolder dir;
    // The lock file is placed inside the temporary folder through XDG_RUNTIME_DIR.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    {
        // Both holders are destroyed at the end of this scope, so the live lock is released before
        // the stale-lock case starts.
        SingleInstance first(QStringLiteral("BelvoraTest"));
        ASSERT_TRUE(first.acquire());
        SingleInstance second(QStringLiteral("BelvoraTest"));
        EXPECT_FALSE(second.acquire());
    }
    // A lock left by a process that no longer runs (a killed instance).
    QProcess gone;
    // The shell prints its own process id and exits, which yields an id of a process that is no
    // longer running.
    gone.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 deadPid = gone.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(deadPid, 0);
    SingleInstance probe(QStringLiteral("BelvoraTest"));
    QFile stale(probe.lockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The stale lock holds the process id, the name and the host name, one per line.
    stale.write(QByteArray::number(deadPid) + "\nbelvora\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    stale.close();
    EXPECT_TRUE(probe.acquire());
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
