// Internet radio: stations through the real engine (dummy output) from a
// station on loopback, and the radio state of the player on the fake engine.
#include "FakeAudioEngine.h"
#include "RadioStation.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "audio/RadioDecoder.h"
#include "audio/RadioPlayer.h"
#include "scheduler/PlayerBells.h"
#include "scheduler/TodayGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <functional>

namespace {

// Polls `done` every 20 ms until it holds, or returns false once more than `ms` have passed. Qt
// events are processed between polls, so the player's own timers and queued work can run while a
// test waits.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

class RadioEngineTest : public ::testing::Test {
  protected:
    // The dummy SDL driver must be chosen before init, so the engine plays in real time without a
    // sound device. `station` is declared before `engine`, so the station is listening before the
    // engine exists and outlives the engine's streams on teardown.
    RadioEngineTest() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        EXPECT_TRUE(engine.init());
    }

    // Largest sample magnitude of what the stream has just played.
    int loudness(StreamHandle h) const {
        // A failed read gives -1. A stream that plays only silence still reads successfully and
        // gives 0, which the failure tests rely on.
        std::vector<int16_t> data(AudioEngine::kSampleBytes / 2);
        if (engine.channelGetData(h, data.data(), AudioEngine::kSampleBytes) < 0)
            return -1;
        int peak = 0;
        for (int16_t s : data)
            peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    double seconds(StreamHandle h) const {
        return engine.channelBytes2Seconds(h, engine.channelGetPosition(h));
    }
    // Releasing never waits for the network.
    void releaseQuickly(StreamHandle h) {
        // After freeing, a length of -1 shows the engine no longer knows the handle.
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(engine.streamFree(h));
        EXPECT_LT(t.elapsed(), 500);
        EXPECT_EQ(engine.channelGetLength(h), -1);
    }

    RadioStation station;
    MixingEngine engine;
};

TEST_F(RadioEngineTest, AStationPlaysItsSoundWithoutAnEndAndStopsWhenReleased) {
    const StreamHandle h = engine.streamCreateURL(station.url("/live.mp3"));
    ASSERT_NE(h, 0u);
    // Creation returns before any network traffic, so the first state seen is Connecting.
    EXPECT_EQ(engine.channelConnection(h), AudioEngine::Connecting);
    ASSERT_TRUE(engine.channelSetVolume(h, 0.8f));
    ASSERT_TRUE(engine.channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) > 1.5; }, 15000)) << "the station never played";
    EXPECT_EQ(engine.channelConnection(h), AudioEngine::Connected);
    EXPECT_EQ(engine.channelIsActive(h), AudioEngine::Playing);
    // The tone at half scale, as decoded (the volume is the output's).
    EXPECT_GT(loudness(h), 12000);
    float fft[AudioEngine::kFftBins];
    ASSERT_TRUE(engine.channelGetFFT(h, fft));
    // Bin 10 is centred on 10 * 44100 / 1024 ≈ 430.7 Hz; 440 Hz falls at 440 * 1024 / 44100 ≈
    // 10.2, so the peak is bin 10.
    EXPECT_EQ(std::max_element(fft, fft + AudioEngine::kFftBins) - fft, 10); // 440 Hz
    // A live station reports a length beyond the bytes of 1e9 seconds, that is, no end.
    EXPECT_GT(engine.channelGetLength(h), engine.channelSeconds2Bytes(h, 1e9));
    // A file's stream is no network stream.
    EXPECT_EQ(engine.channelConnection(h + 1000), AudioEngine::NotNetwork);
    releaseQuickly(h);
    // A released handle answers like one that never existed.
    EXPECT_EQ(engine.channelConnection(h), AudioEngine::NotNetwork);
    // The station logs one "GET" line per request; exactly one shows that playing caused no
    // reconnection.
    EXPECT_EQ(station.requests("/live.mp3"), 1);
}

TEST_F(RadioEngineTest, AnHlsPlaylistPlaysItsSegmentsButNeverAFileOfThisMachine) {
    const StreamHandle h = engine.streamCreateURL(station.url("/hls.m3u8"));
    ASSERT_NE(h, 0u);
    engine.channelPlay(h, false);
    ASSERT_TRUE(waitFor([&] { return seconds(h) > 1.0; }, 15000));
    EXPECT_GT(loudness(h), 12000);
    EXPECT_GE(station.requests("/seg.mp3"), 1);
    releaseQuickly(h);

    // The station's /local.m3u8 playlist must end Unreachable without playing anything, which is
    // what the test name calls never opening a file of this machine.
    const StreamHandle local = engine.streamCreateURL(station.url("/local.m3u8"));
    engine.channelPlay(local, false);
    EXPECT_TRUE(
        waitFor([&] { return engine.channelConnection(local) == AudioEngine::Unreachable; }, 8000));
    EXPECT_EQ(seconds(local), 0.0);
    releaseQuickly(local);
}

TEST_F(RadioEngineTest, StationsThatCannotBeHeardAreReportedAndTriedAgainWithoutHanging) {
    const struct {
        const char* what;
        QString url;
        int waitMs; // for the failure: the time-out, for a station that never answers
    } cases[] = {
        {"accepts and never sends", station.url("/silent"), 15000},
        {"an HTML page", station.url("/page.html"), 8000},
        {"not found", station.url("/none.mp3"), 8000},
        {"refused", QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(RadioStation::refusedPort()),
         8000},
        {"an address of 2,000 characters", station.url("/" + QString(2000, 'a')), 8000},
    };
    // For every case, creation returns within 200 ms and the stream reaches Unreachable within the
    // case's wait. It must also read back silent, stay at position 0, and free within 500 ms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer made;
        made.start();
        const StreamHandle h = engine.streamCreateURL(c.url);
        ASSERT_NE(h, 0u);
        EXPECT_LT(made.elapsed(), 200) << "made at once, connected on its own thread";
        ASSERT_TRUE(engine.channelPlay(h, false));
        EXPECT_TRUE(waitFor([&] { return engine.channelConnection(h) == AudioEngine::Unreachable; },
                            c.waitMs));
        EXPECT_EQ(loudness(h), 0);
        EXPECT_EQ(seconds(h), 0.0);
        releaseQuickly(h);
    }
    // A station that failed is asked again, a few seconds later, not in a loop.
    const StreamHandle h = engine.streamCreateURL(station.url("/page.html"));
    // Counted before play, so only the requests this stream makes are measured.
    const int before = station.requests("/page.html");
    engine.channelPlay(h, false);
    // A predicate that is never true turns waitFor into a 4.5 s pause that keeps processing
    // events.
    waitFor([] { return false; }, 4500);
    const int asked = station.requests("/page.html") - before;
    // At least two requests show the stream tries again by itself; at most four in 4.5 s rule out
    // a tight retry loop.
    EXPECT_GE(asked, 2);
    EXPECT_LE(asked, 4);
    releaseQuickly(h);
}

TEST_F(RadioEngineTest, ADroppedConnectionIsMadeAgainAndTheStationPlaysOn) {
    const StreamHandle h = engine.streamCreateURL(station.url("/drop.mp3"));
    ASSERT_NE(h, 0u);
    engine.channelPlay(h, false);
    // The first connection carries two seconds of sound and ends.
    ASSERT_TRUE(waitFor([&] { return station.requests("/drop.mp3") >= 2; }, 20000));
    // Over 4 s played is more than the first connection's two seconds, so sound went on through
    // the second connection.
    ASSERT_TRUE(waitFor([&] { return seconds(h) > 4.0; }, 15000));
    EXPECT_EQ(engine.channelConnection(h), AudioEngine::Connected);
    EXPECT_GT(loudness(h), 12000);
    // Still two requests: the second connection held, with no further reconnects.
    EXPECT_EQ(station.requests("/drop.mp3"), 2);
    releaseQuickly(h);
}

TEST(RadioAddresses, OnlyNetworkStreamsAreOpenedAndMmsBecomesFfmpegsSchemes) {
    qputenv("SDL_AUDIODRIVER", "dummy");
    MixingEngine engine;
    engine.init();
    SoundFiles files;
    const QString song = files.tone("song.wav", 1.0, 440);
    // Local files in several spellings, ffmpeg's concat, subfile, pipe and data inputs, rtmp and
    // an empty string must all yield handle 0, with nothing opened.
    for (const QString& address :
         {QStringLiteral("file://") + song, QStringLiteral("file:") + song, song,
          QStringLiteral("concat:") + song + "|" + song,
          QStringLiteral("subfile,,start,0,end,0,,:") + song, QStringLiteral("pipe:0"),
          QStringLiteral("data:audio/mpeg;base64,AAAA"),
          QStringLiteral("rtmp://radio.example/live"), QString()}) {
        EXPECT_EQ(engine.streamCreateURL(address), 0u) << qPrintable(address);
    }
    using V = std::vector<std::string>;
    // An mms address in any case becomes mmsh, then mmst, in that order. Only the scheme is
    // lowercased: host and path keep their case.
    EXPECT_EQ(RadioDecoder::urlsFor("MMS://radio.example/live"),
              (V{"mmsh://radio.example/live", "mmst://radio.example/live"}));
    EXPECT_EQ(RadioDecoder::urlsFor("HTTPS://Radio.example/A.m3u8"),
              (V{"https://Radio.example/A.m3u8"}));
}

// The radio state of the player, on the fake engine.
class RadioPlayerTest : public ::testing::Test {
  protected:
    // Player is built on the fake engine and RadioPlayer on the player, matching the member order.
    // The song is a one-byte file that the fake engine treats as 200 seconds long.
    RadioPlayerTest() : player(engine), radio(player) {
        song = files.write("song.mp3", "x");
        engine.addFile(song, 200.0);
    }
    StreamHandle station() const { return radio.stream(); }

    SoundFiles files;
    FakeAudioEngine engine;
    Player player;
    RadioPlayer radio;
    QString song;
    const QString address = QStringLiteral("http://radio.example:8000/live.mp3");
};

TEST_F(RadioPlayerTest, ATimedStationTakesOverFromMusicAtTheEntrysVolumeAndStopEndsIt) {
    // Manual play, single loop, pause and timer5 are all set first, so the asserts below show that
    // the station clears every one of them.
    player.setmanualplay();
    player.bassplay(song, 100);
    player.setsingleloop(true);
    player.setpaused(true);
    player.setTimer5Active(true);
    const StreamHandle music = player.channel();
    // The entry's text carries a prefix before the address and a trailing space; status(2) below
    // shows the bare address. Its last field "80" becomes the stream volume 0.8.
    player.playmp3file2(
        QStringLiteral("7"), 0,
        PlayEntry{"08:05:00", QStringLiteral("电台 ") + address + " ", "单曲播放", "", "80"});
    EXPECT_TRUE(engine.released(music));
    EXPECT_TRUE(player.radio());
    EXPECT_FALSE(player.manualplay());
    EXPECT_FALSE(player.paused() || player.singleloop() || player.timer5Active() ||
                 player.cycleTimerActive());
    EXPECT_FALSE(player.playEnabled());
    EXPECT_TRUE(player.stopEnabled());
    ASSERT_NE(station(), 0u);
    EXPECT_EQ(player.channel(), station());
    EXPECT_EQ(engine.stream(station())->path, address);
    EXPECT_TRUE(engine.stream(station())->playing);
    EXPECT_FLOAT_EQ(engine.stream(station())->volume, 0.8f);
    EXPECT_EQ(player.status(2), address);

    // The trigger loop's release inside the window spares the station...
    player.releasestream();
    EXPECT_EQ(player.channel(), station());
    // ... but not a sound started over it.
    player.bassplay(song, 100);
    const StreamHandle over = player.channel();
    player.releasestream();
    EXPECT_TRUE(engine.released(over));
    EXPECT_FALSE(player.channelOpen());

    // The auditions come the scheduler's way, as by hand.
    TodayGrid grid;
    PlayerBells bells(player, grid);
    // The slider is set to 30 and the entry to 45; the stream gets 0.45.
    player.setVolumePosition(30);
    bells.playradio(address, 45);
    const StreamHandle again = station();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(bells.manualPlay());
    EXPECT_TRUE(bells.radioPlaying());
    EXPECT_FLOAT_EQ(engine.stream(again)->volume, 0.45f) << "the entry's volume, not the slider's";
    // Stopping frees the station's stream, and radio.stream() drops to 0.
    bells.mp3_stopClick();
    EXPECT_TRUE(engine.released(again));
    EXPECT_FALSE(bells.radioPlaying());
    EXPECT_EQ(station(), 0u);
}

TEST_F(RadioPlayerTest, AStationThatCannotBeHeardSaysSoAndStaysInTheSilentRadioState) {
    // Not a station's address: nothing is opened at all.
    for (const QString& bad :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("concat:a|b"), QString()}) {
        // Music is started first in each round, so channelOpen() being false shows it was released
        // as well.
        player.bassplay(song, 100);
        player.playradio(bad, true, 100);
        EXPECT_FALSE(player.channelOpen());
        EXPECT_TRUE(engine.streams.empty());
        // The status is the refusal prefix followed by the address as given, so the empty address
        // leaves just the prefix.
        EXPECT_EQ(player.status(3), QStringLiteral("不能播放:") + bad);
        EXPECT_TRUE(player.radio());
        EXPECT_TRUE(player.stopEnabled());
        EXPECT_FALSE(player.playEnabled());
    }
    // Unreachable for now: said once the engine knows, cleared when it plays.
    player.playradio(address, false, 100);
    ASSERT_NE(station(), 0u);
    EXPECT_EQ(player.status(3), QString());
    // The test flips the fake engine's connection map; the player has to notice on its own within
    // 3 s while waitFor runs the event loop.
    engine.connection[station()] = AudioEngine::Unreachable;
    ASSERT_TRUE(waitFor([&] { return !player.status(3).isEmpty(); }, 3000));
    EXPECT_EQ(player.status(3), QStringLiteral("不能播放:") + address);
    EXPECT_TRUE(player.radio());
    EXPECT_EQ(player.channel(), station());
    engine.connection[station()] = AudioEngine::Connected;
    EXPECT_TRUE(waitFor([&] { return player.status(3).isEmpty(); }, 3000));
}

} // namespace
