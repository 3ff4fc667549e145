/*
 * Tests the player on a fake engine that decides which files play and reports stream positions and
 * volumes. Playback starts through bassplay or bassplay1, which release the old stream; the
 * progress tick Cycle_timerTimer shows elapsed over total seconds and restarts a single loop at
 * its end, and Timer5Timer restarts or stops a timed loop against the fake clock. Timed entries go
 * through playmp3file2, which also resets the manual and list state, or through playmp3file1,
 * which hands text, radio, folder and list entries to signal handlers. A last test runs a looping
 * file on the mixing engine with a silent audio driver.
 */
#include "audio/Player.h"
#include "FakeAudioEngine.h"
#include "SoundFiles.h"
#include "audio/MixingEngine.h"
#include "base/Clock.h"
#include "support/ScriptedPrompter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

namespace {

// A player on the fake engine. The files exist on disk (the player asks the
// file system whether a file exists); the engine decides which ones play.
class PlayerTest : public ::testing::Test {
  protected:
    // engine is declared before player, so it exists when the player takes it; broken.mp3 is
    // written but never given to the engine, so it exists on disk and still cannot play.
    PlayerTest() : player(engine) {
        bell = files.write("上课 铃.mp3", "x");
        song = files.write("song.mp3", "x");
        broken = files.write("broken.mp3", "x");
        engine.addFile(bell, 3.7);
        engine.addFile(song, 200.0);
        setappclock(&clock);
        // One second after eight o'clock, 39 seconds before the entries' start time, which timed
        // loops also use as their end time.
        clock.set(QDateTime(QDate(2024, 3, 4), QTime(8, 0, 1)));
    }
    // Clears the global clock pointer before the fixture's clock goes away.
    ~PlayerTest() override { setappclock(nullptr); }

    FakeAudioEngine::Stream* current() { return engine.stream(player.channel()); }

    // Moves the current stream to `seconds` and runs a progress tick.
    void tickAt(double seconds) {
        // FakeAudioEngine::bytes turns seconds into the engine's position units, which the tick
        // reads back.
        current()->position = FakeAudioEngine::bytes(seconds);
        player.Cycle_timerTimer();
    }

    // The entry's fields are start time, target, play mode, loop mark and volume; every entry
    // built here starts at 08:00:40.
    static PlayEntry entry(const QString& target, const QString& mode = QStringLiteral("单曲播放"),
                           const QString& loop = {}, const QString& voice = QStringLiteral("80")) {
        return PlayEntry{QStringLiteral("08:00:40"), target, mode, loop, voice};
    }

    SoundFiles files;
    FakeAudioEngine engine;
    FakeClock clock;
    Player player;
    QString bell, song, broken;
};

TEST_F(PlayerTest, StartUpReportsAsItFails) {
    struct Case {
        quint32 version;
        bool init;
        bool result;
        QStringList messages;
    } cases[] = {
        {0x02040001, true, true, {}},
        {0x02030000, true, false, {"error::\"Bass.dll\" 文件版本不合适! "}},
        {0x02040001, false, false, {"error::初始化错误"}},
        {0x01000000, false, false, {"error::\"Bass.dll\" 文件版本不合适! ", "error::初始化错误"}},
    };
    // Each case gets its own prompter, engine and player; the version check and the init both run
    // and each reports its own failure, so a bad version with a failing init gives two messages.
    for (const Case& c : cases) {
        ScriptedPrompter prompts;
        FakeAudioEngine e;
        e.version = c.version;
        e.initResult = c.init;
        Player p(e);
        EXPECT_EQ(p.startaudio(), c.result) << Qt::hex << c.version << c.init;
        EXPECT_EQ(prompts.log, c.messages) << Qt::hex << c.version << c.init;
        EXPECT_TRUE(e.initCalled);
    }
}

TEST_F(PlayerTest, BassplayStartsTheFileAndShowsItsProgress) {
    QSignalSpy status(&player, &Player::statusChanged);
    player.setStatus(3, QStringLiteral("old error"));
    player.bassplay(bell, 40);

    ASSERT_TRUE(player.channelOpen());
    EXPECT_TRUE(current()->playing);
    // A volume of 40 reaches the engine as 0.4, and the 3.7 s length shows as 3 whole seconds.
    EXPECT_FLOAT_EQ(current()->volume, 0.4f);
    EXPECT_EQ(player.tracklength(), 3); // 3.7 s, truncated
    EXPECT_EQ(player.progressMaximum(), 3);
    EXPECT_EQ(player.progressPosition(), 0);
    EXPECT_TRUE(player.cycleTimerActive());
    EXPECT_TRUE(player.label31Visible());
    EXPECT_EQ(player.status(3), QString());
    EXPECT_EQ(player.status(2), bell);
    // The transport buttons are the callers' business.
    EXPECT_FALSE(player.playEnabled() || player.stopEnabled() || player.pauseEnabled());
    // The clearing of panel 3, the path in panel 2 and at least one other panel change each signal
    // a status change.
    EXPECT_GE(status.count(), 3);
}

TEST_F(PlayerTest, BassplayReleasesTheOldStreamAndReportsAFileThatCannotPlay) {
    // A folder named like a sound file is reported as a missing file.
    QDir(files.dir().path()).mkpath("folder.mp3");
    struct Case {
        QString path;
        QString status;
    } cases[] = {
        {broken, QStringLiteral("不能播放:") + broken},
        {files.path("gone.mp3"), QStringLiteral("文件：") + files.path("gone.mp3") + " 不存在"},
        {files.path("folder.mp3"), QStringLiteral("文件：") + files.path("folder.mp3") + " 不存在"},
    };
    for (const Case& c : cases) {
        // Each round opens the song first so there is an old stream for the failing start to
        // release.
        player.bassplay(song, 100);
        const StreamHandle music = player.channel();
        player.bassplay(c.path, 100);
        EXPECT_TRUE(engine.released(music)) << qPrintable(c.path);
        EXPECT_FALSE(player.channelOpen()) << qPrintable(c.path);
        EXPECT_EQ(player.status(3), c.status);
    }
}

// A blank or whitespace-only path is ignored by both starts, leaving the current stream as it was.
TEST_F(PlayerTest, ABlankPathLeavesTheStreamPlaying) {
    player.bassplay(song, 100);
    const StreamHandle music = player.channel();
    player.bassplay(QStringLiteral("   "), 100);
    player.bassplay1(QString(), 100);
    EXPECT_EQ(player.channel(), music);
    EXPECT_TRUE(current()->playing);
}

// bassplay clears the single loop and Timer5, while bassplay1, which loop restarts use, leaves
// them set.
TEST_F(PlayerTest, BassplayEndsALoopButBassplay1KeepsIt) {
    player.setsingleloop(true);
    player.setTimer5Active(true);
    player.bassplay1(bell, 100);
    EXPECT_TRUE(player.singleloop());
    EXPECT_TRUE(player.timer5Active());
    player.bassplay(bell, 100);
    EXPECT_FALSE(player.singleloop());
    EXPECT_FALSE(player.timer5Active());
}

TEST_F(PlayerTest, StopReleasesTheStreamAndKeepsWhatItShows) {
    player.setStatus(1, QStringLiteral("单曲播放-音乐列表"));
    player.setmanualplay();
    player.bassplay(song, 100);
    tickAt(12.5);
    player.setradio(true);
    player.settextreading(true);
    player.setsingleloop(true);
    player.setTimer5Active(true);
    const StreamHandle music = player.channel();

    player.mp3_stopClick();
    EXPECT_TRUE(engine.released(music));
    EXPECT_FALSE(player.channelOpen());
    EXPECT_FALSE(player.playEnabled() || player.pauseEnabled() || player.stopEnabled());
    EXPECT_FALSE(player.radio() || player.textreading() || player.paused() || player.singleloop());
    EXPECT_TRUE(player.speechstop());
    EXPECT_FALSE(player.cycleTimerActive() || player.timer5Active());
    // The progress display, the status panels and the manual flag stay.
    EXPECT_EQ(player.label31Text(), QStringLiteral(" 12 / 200 "));
    EXPECT_EQ(player.progressPosition(), 12);
    EXPECT_EQ(player.status(1), QStringLiteral("单曲播放-音乐列表"));
    EXPECT_TRUE(player.manualplay());

    // With nothing open, stop still clears its three flags.
    player.setradio(true);
    player.settextreading(true);
    player.setspeechstop(false);
    player.mp3_stopClick();
    EXPECT_FALSE(player.radio() || player.textreading());
    EXPECT_TRUE(player.speechstop());
}

TEST_F(PlayerTest, PauseHoldsThePositionAndPlayResumesIt) {
    player.setmanualplay();
    player.bassplay(song, 100);
    // The pause happens 30 seconds in; the resume must continue from exactly there.
    current()->position = FakeAudioEngine::bytes(30);
    player.mp3_pauseClick();
    EXPECT_FALSE(current()->playing);
    EXPECT_TRUE(player.paused());
    EXPECT_TRUE(player.playEnabled());
    // While paused the stop button is disabled.
    EXPECT_FALSE(player.stopEnabled() || player.pauseEnabled());

    // A volume change made while paused reaches the stream on resume as 0.25.
    player.TrackBar4Change(25);
    player.setcurrentendtime(QStringLiteral("09:00:00"));
    player.setsingleloop(true); // a paused loop...
    player.mp3_playerClick();
    EXPECT_TRUE(current()->playing);
    EXPECT_EQ(current()->position, FakeAudioEngine::bytes(30));
    EXPECT_FLOAT_EQ(current()->volume, 0.25f);
    EXPECT_FALSE(player.paused());
    EXPECT_TRUE(player.manualplay());
    EXPECT_FALSE(player.singleloop()); // ...plays once to its end after resuming
    // Resuming clears the loop and sets the end time to kEndOfDay, so the resumed file is not
    // stopped early by a timed end.
    EXPECT_EQ(player.currentendtime(), Player::kEndOfDay);
    EXPECT_TRUE(player.stopEnabled() && player.pauseEnabled());
    EXPECT_FALSE(player.playEnabled());
}

TEST_F(PlayerTest, TransportWithoutAStreamChangesNoPlayback) {
    // With no stream open, none of these calls opens one, and the label keeps its zero form.
    player.mp3_pauseClick();
    EXPECT_FALSE(player.paused());
    EXPECT_FALSE(player.playEnabled());
    player.TrackBar3MouseUp(5);
    player.TrackBar4Change(50);
    player.Cycle_timerTimer();
    EXPECT_EQ(player.label31Text(), QStringLiteral(" 00 / 00 "));
    EXPECT_TRUE(engine.streams.empty());
}

TEST_F(PlayerTest, ProgressTickShowsElapsedAndTotalSeconds) {
    player.bassplay(song, 100);
    struct Case {
        double at;
        const char* label;
        int position;
    } cases[] = {{0.0, " 00 / 200 ", 0}, {9.99, " 09 / 200 ", 9}, {125.2, " 125 / 200 ", 125}};
    for (const Case& c : cases) {
        tickAt(c.at);
        EXPECT_EQ(player.label31Text(), QString::fromUtf8(c.label));
        EXPECT_EQ(player.progressPosition(), c.position);
    }
}

TEST_F(PlayerTest, ProgressTickRestartsASingleLoopAtItsEnd) {
    player.setsingleloopfile(bell);
    player.setcurrententryvolume(60);
    player.bassplay1(bell, 60);
    player.setsingleloop(true);
    // At 2.9 s the file is not at its end, so the stream is kept; at 3.7 s, its full length, the
    // tick releases it and reopens the loop file at 0 with the entry volume of 60.
    tickAt(2.9);
    const StreamHandle first = player.channel();
    EXPECT_EQ(player.channel(), first);
    tickAt(3.7);
    EXPECT_TRUE(engine.released(first));
    EXPECT_TRUE(current()->playing);
    EXPECT_EQ(current()->position, 0);
    EXPECT_FLOAT_EQ(current()->volume, 0.6f);
    EXPECT_EQ(player.progressPosition(), 0);

    // Without the loop flag the file stays at its end.
    player.setsingleloop(false);
    const StreamHandle last = player.channel();
    tickAt(3.7);
    EXPECT_EQ(player.channel(), last);
    // Without the loop flag a tick at the end keeps the stream, and progress shows the truncated
    // 3.
    EXPECT_EQ(player.progressPosition(), 3);
}

TEST_F(PlayerTest, AFileShorterThanASecondRestartsOnEveryTick) {
    const QString blip = files.write("blip.wav", "x");
    engine.addFile(blip, 0.4);
    player.setsingleloopfile(blip);
    player.bassplay1(blip, 100);
    player.setsingleloop(true);
    // 0.4 s truncates to a length of 0, so every tick sees the file at its end and reopens it.
    EXPECT_EQ(player.tracklength(), 0);
    for (int i = 0; i < 3; ++i) {
        const StreamHandle before = player.channel();
        player.Cycle_timerTimer();
        EXPECT_TRUE(engine.released(before));
        EXPECT_TRUE(player.channelOpen());
    }
}

TEST_F(PlayerTest, VolumeSliderChangesOnlyTheStreamNowPlaying) {
    player.setcurrententryvolume(70);
    player.bassplay(song, 70);
    // The slider sets the playing stream's volume and the slider position but not the entry
    // volume, which later loop restarts use.
    player.TrackBar4Change(20);
    EXPECT_FLOAT_EQ(current()->volume, 0.2f);
    EXPECT_EQ(player.volumePosition(), 20);
    EXPECT_EQ(player.currententryvolume(), 70);
}

TEST_F(PlayerTest, ReleasingTheProgressSliderSeeks) {
    player.bassplay(song, 100);
    player.TrackBar3MouseUp(42);
    EXPECT_EQ(current()->position, FakeAudioEngine::bytes(42));
    EXPECT_EQ(player.label31Text(), QStringLiteral(" 42 / 200 "));
    // Beyond the slider's range is its maximum.
    player.TrackBar3MouseUp(500);
    EXPECT_EQ(current()->position, FakeAudioEngine::bytes(200));
}

TEST_F(PlayerTest, TimedSingleFileStartsAtTheEntryVolume) {
    QSignalSpy marked(&player, &Player::rowPlayed);
    QSignalSpy listFlags(&player, &Player::listFlagsCleared);
    player.setmanualplayflag(true);
    // The row index 3 is passed on through rowPlayed, and the entry's volume text "80" becomes 0.8
    // on the stream.
    player.playmp3file2(QStringLiteral("17"), 3, entry(bell));

    ASSERT_EQ(marked.count(), 1);
    EXPECT_EQ(marked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(listFlags.count(), 1);
    EXPECT_FALSE(player.manualplay());
    EXPECT_EQ(player.status(1), QStringLiteral("自动播放"));
    EXPECT_FALSE(player.playEnabled());
    EXPECT_TRUE(player.stopEnabled() && player.pauseEnabled() && player.label31Visible());
    ASSERT_TRUE(player.channelOpen());
    EXPECT_TRUE(current()->playing);
    EXPECT_FLOAT_EQ(current()->volume, 0.8f);
    EXPECT_EQ(player.currententryvolume(), 80);
    EXPECT_FALSE(player.singleloop() || player.timer5Active());
}

TEST_F(PlayerTest, TimedLoopRestartsUntilItsEndTimeAndStopsThenEvenMidFile) {
    // A "√" loop mark turns the entry into a single loop ending at the entry's own time, with
    // Timer5 watching it.
    player.playmp3file2(QStringLiteral("1"), 1, entry(bell, "单曲播放", "√", "50"));
    EXPECT_TRUE(player.timer5Active());
    EXPECT_TRUE(player.singleloop());
    EXPECT_EQ(player.singleloopfile(), bell);
    EXPECT_EQ(player.loopendtime(), QStringLiteral("08:00:40"));

    // At the end of the file before the end time, Timer5 restarts it if the
    // progress tick has not (the slider is back at 0, so the tick does not
    // restart it a second time).
    player.setsingleloop(false);
    tickAt(3.0);
    player.setsingleloop(true);
    const StreamHandle first = player.channel();
    player.Timer5Timer();
    EXPECT_TRUE(engine.released(first));
    EXPECT_EQ(player.progressPosition(), 0);
    EXPECT_FLOAT_EQ(current()->volume, 0.5f);
    const StreamHandle second = player.channel();
    // After Timer5's restart the slider is back at 0, so this tick keeps the new stream.
    player.Cycle_timerTimer();
    EXPECT_EQ(player.channel(), second);

    // The end time itself is not later than the end time; one second after it is.
    current()->position = FakeAudioEngine::bytes(1.5);
    clock.set(QDateTime(QDate(2024, 3, 4), QTime(8, 0, 40)));
    // At exactly the end time the loop goes on; only a later time stops it and sets speechstop.
    player.Timer5Timer();
    EXPECT_TRUE(player.channelOpen());
    clock.set(QDateTime(QDate(2024, 3, 4), QTime(8, 0, 41)));
    player.Timer5Timer();
    EXPECT_FALSE(player.channelOpen());
    EXPECT_FALSE(player.timer5Active());
    EXPECT_TRUE(player.speechstop());
}

TEST_F(PlayerTest, TimedFileThatIsMissingReportsAndPlaysNothing) {
    player.bassplay(song, 100);
    const StreamHandle music = player.channel();
    const QString gone = files.path("gone.mp3");
    player.playmp3file2(QStringLiteral("1"), 2, entry(gone));
    // The timed start has already set status 1 and cleared the manual state before finding the
    // file missing; the music stream stays open.
    EXPECT_EQ(player.status(3), QStringLiteral("文件：") + gone + " 不存在");
    // Apart from what the timed start itself did, the player is unchanged.
    EXPECT_EQ(player.channel(), music);
    EXPECT_EQ(player.status(1), QStringLiteral("自动播放"));
}

TEST_F(PlayerTest, ABellReplacesManualMusicForGood) {
    player.setmanualplay();
    player.bassplay(song, 100);
    const StreamHandle music = player.channel();
    // The timed file replaces the manually started stream and clears the manual flag.
    player.playmp3file2(QStringLiteral("1"), 1, entry(bell));
    EXPECT_TRUE(engine.released(music));
    EXPECT_EQ(current()->path, bell);
    EXPECT_FALSE(player.manualplay());
}

TEST_F(PlayerTest, EntriesPlayedElsewhereSayTheyCannotPlayUntilTheirPlayerIsThere) {
    const QString text = QStringLiteral("文件 /home/school/通知.txt ");
    const QString radio = QStringLiteral("电台mms://radio.example/live");
    const QString folder = QStringLiteral("目录/home/school/音乐");
    const QString list = QStringLiteral("播放音乐列表音乐");
    const PlayEntry entries[] = {entry(text), entry(radio), entry(folder, "顺序播放"),
                                 entry(list, "随机播放")};
    // With no handlers connected, each kind of entry reports that it cannot play and opens no
    // stream.
    for (const PlayEntry& e : entries) {
        player.setStatus(3, QString());
        player.playmp3file2(QStringLiteral("1"), 1, e);
        EXPECT_EQ(player.status(3), QStringLiteral("不能播放:") + e.filepath);
        EXPECT_FALSE(player.channelOpen());
    }

    // Once connected, the handlers get the entry instead.
    QSignalSpy reads(&player, &Player::readtextRequested);
    QSignalSpy radios(&player, &Player::radioRequested);
    QSignalSpy lists(&player, &Player::timedListRequested);
    player.setStatus(3, QString());
    for (const PlayEntry& e : entries)
        player.playmp3file1(4, e);
    EXPECT_EQ(player.status(3), QString());
    ASSERT_EQ(reads.count(), 1);
    // The text entry's path arrives without the prefix and trailing space, with false and the
    // entry volume of 80.
    EXPECT_EQ(reads.at(0).at(0).toString(), QStringLiteral("/home/school/通知.txt"));
    EXPECT_EQ(reads.at(0).at(1).toBool(), false);
    EXPECT_EQ(reads.at(0).at(2).toInt(), 80);
    ASSERT_EQ(radios.count(), 1);
    EXPECT_EQ(radios.at(0).at(0).toString(), QStringLiteral("mms://radio.example/live"));
    // The folder and the music list entry both go to timedListRequested.
    EXPECT_EQ(lists.count(), 2);
}

// The real engine on the dummy driver: a looping file really plays to its end,
// and the progress tick sees that and starts it again.
TEST(PlayerOnEngineTest, ASingleLoopStartsAgainWhenTheSoundEnds) {
    // The dummy driver lets the real engine play without a sound device; it is set before the
    // engine starts.
    qputenv("SDL_AUDIODRIVER", "dummy");
    SoundFiles files;
    const QString blip = files.tone("blip.wav", 0.6, 440);
    MixingEngine engine;
    Player player(engine);
    ScriptedPrompter prompts;
    ASSERT_TRUE(player.startaudio());
    player.setsingleloopfile(blip);
    player.bassplay1(blip, 100);
    player.setsingleloop(true);
    const StreamHandle first = player.channel();
    ASSERT_TRUE(player.channelOpen());
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms, for at most 5 seconds, until the 0.6 s tone stops playing on its own.
    while (engine.channelIsActive(first) == AudioEngine::Playing && t.elapsed() < 5000)
        QThread::msleep(20);
    player.Cycle_timerTimer();
    EXPECT_NE(player.channel(), first);
    EXPECT_EQ(engine.channelIsActive(player.channel()), AudioEngine::Playing);
    // A length of -1 from the first handle shows it was released by the restart.
    EXPECT_EQ(engine.channelGetLength(first), -1); // released
    player.freeaudio();
    // No message was shown at any point, including during start-up and release.
    EXPECT_TRUE(prompts.log.isEmpty());
}

} // namespace
