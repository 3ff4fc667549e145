/*
 * A Google Test suite that drives a MixingEngine with sounds made by SoundFiles. It checks which
 * files open, the byte arithmetic of length and position, seeking, real-time playback, stopping
 * and restarting, the spectrum and sample data, and calls on released or invalid handles. One
 * engine and one SoundFiles serve the whole suite. Tests open streams through open(), which
 * records each one so that TearDown frees it after the test. Waits poll through waitFor, except
 * where the elapsed real time is itself what gets measured.
 */
#include "SoundFiles.h"
#include "audio/MixingEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// 44100 frames per second times 4 bytes per frame, two 16-bit channels, gives 176400.
constexpr int kBytesPerSecond = 44100 * 4;

// One engine on SDL's dummy driver (real time, no sound) for the whole suite:
// the dummy device opens once at a time, so starts cost a moment each.
class AudioEngineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Also when run outside CTest: never the machine's sound device.
        qputenv("SDL_AUDIODRIVER", "dummy");
        files = new SoundFiles;
        engine = new MixingEngine;
        // Every later test relies on a working engine.
        ASSERT_TRUE(engine->init());
        // Confirms the dummy driver was really chosen, so no test reaches a real device.
        ASSERT_EQ(engine->outputDriver(), "dummy");
    }
    static void TearDownTestSuite() {
        delete engine;
        delete files;
    }
    void TearDown() override {
        // Only streams made through open() are in the list; one made directly must be freed by its
        // test.
        for (StreamHandle h : opened)
            engine->streamFree(h);
    }

    StreamHandle open(const QString& path) {
        const StreamHandle h = engine->streamCreateFile(path);
        // A zero handle means failure and is not recorded.
        if (h)
            opened.push_back(h);
        return h;
    }

    // Waits (up to a few seconds) until `done` holds.
    static bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms; with the default 5000 ms, it gives up after roughly 250 tries.
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    static double seconds(StreamHandle h) {
        // The byte position is converted to seconds of the stream's output.
        return engine->channelBytes2Seconds(h, engine->channelGetPosition(h));
    }

    static int peakBin(StreamHandle h, float* magnitude) {
        // Zero-filled; max_element returns the first bin holding the largest magnitude, and its
        // index is the result.
        std::array<float, AudioEngine::kFftBins> m{};
        EXPECT_TRUE(engine->channelGetFFT(h, m.data()));
        const auto it = std::max_element(m.begin(), m.end());
        *magnitude = *it;
        return int(it - m.begin());
    }

    static inline SoundFiles* files = nullptr;
    static inline MixingEngine* engine = nullptr;
    std::vector<StreamHandle> opened;
};

TEST_F(AudioEngineTest, VersionCarriesTheInterfaceLevel) {
    // The major interface level sits in the upper 16 bits of the version.
    EXPECT_EQ(engine->getVersion() >> 16, AudioEngine::kVersionMajor);
}

TEST_F(AudioEngineTest, StreamsAreMadeOnlyForPlayableFiles) {
    const QString wav = files->tone("tone.wav", 1.0, 440);
    const QByteArray wavBytes = SoundFiles::read(wav);
    const QString mp3 = files->mp3(wav, "tone.mp3");
    const QByteArray mp3Bytes = SoundFiles::read(mp3);
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "这是一个文本文件，不是声音。This is plain text, not sound.\n";
    QByteArray noMagic = wavBytes;
    // The first four bytes, the RIFF tag, are overwritten.
    noMagic.replace(0, 4, "XXXX");
    QByteArray noChannels = wavBytes;
    noChannels[22] = 0; // channel count of the fmt chunk
    noChannels[23] = 0;
    // This creates a directory whose name ends in .mp3.
    QDir(files->dir().path()).mkpath("x.mp3");
    QDir(files->dir().path()).mkpath("铃 声 目录");
    QFile::copy(mp3, files->path("铃 声 目录/上课 铃声 一.mp3"));
    // An external convert tool makes a small PNG; the copy named .mp3 holds no audio stream.
    SoundFiles::run("convert", {"-size", "8x8", "xc:red", files->path("picture.png")});
    QFile::copy(files->path("picture.png"), files->path("picture.mp3"));

    struct Case {
        const char* what;
        QString path;
        bool playable;
    } cases[] = {
        {"WAV", wav, true},
        {"MP3", mp3, true},
        {"mono WAV", files->tone("mono.wav", 0.5, 440, 1), true},
        {"WAV named .mp3", files->write("wav-inside.mp3", wavBytes), true},
        {"MP3 cut in the middle", files->write("half.mp3", mp3Bytes.left(mp3Bytes.size() / 2)),
         true},
        {"blanks and Chinese in the path", files->path("铃 声 目录/上课 铃声 一.mp3"), true},
        {"missing file", files->path("nothere.mp3"), false},
        {"empty path", QString(), false},
        {"empty file", files->write("empty.mp3", {}), false},
        {"text renamed .mp3", files->write("text.mp3", text), false},
        {"MP3 cut to its first 200 bytes", files->write("cut.mp3", mp3Bytes.left(200)), false},
        {"WAV header only", files->write("header.wav", wavBytes.left(44)), false},
        {"WAV without RIFF magic", files->write("nomagic.wav", noMagic), false},
        {"WAV with no channels", files->write("nochannels.wav", noChannels), false},
        {"picture renamed .mp3 (no audio stream)", files->path("picture.mp3"), false},
        {"directory named x.mp3", files->path("x.mp3"), false},
    };
    // A case is playable exactly when its handle is non-zero. Every valid handle is at least
    // kFirstStreamHandle and has a positive length.
    for (const Case& c : cases) {
        const StreamHandle h = open(c.path);
        EXPECT_EQ(h != 0, c.playable) << c.what;
        if (h) {
            EXPECT_GE(h, AudioEngine::kFirstStreamHandle) << c.what;
            EXPECT_GT(engine->channelGetLength(h), 0) << c.what;
        }
    }
}

TEST_F(AudioEngineTest, LengthAndPositionCountBytesOfTheOutput) {
    // 2 s exactly: 88200 frames of 4 bytes.
    const StreamHandle wav = open(files->tone("two.wav", 2.0, 440));
    ASSERT_TRUE(wav);
    // 2 s is 2 × 176400 = 352800 bytes.
    EXPECT_EQ(engine->channelGetLength(wav), 2 * kBytesPerSecond);
    EXPECT_EQ(engine->channelGetPosition(wav), 0);
    EXPECT_DOUBLE_EQ(engine->channelBytes2Seconds(wav, 2 * kBytesPerSecond), 2.0);
    // 1.5 s is 264600 bytes.
    EXPECT_EQ(engine->channelSeconds2Bytes(wav, 1.5), kBytesPerSecond * 3 / 2);
    // Whole frames only: 1 s and 1/3 of a frame is one second's worth.
    EXPECT_EQ(engine->channelSeconds2Bytes(wav, 1.0 + 0.3 / 44100), kBytesPerSecond);
    // The player truncates toward zero: 2.9999 s is 2 whole seconds.
    EXPECT_EQ(int(engine->channelBytes2Seconds(wav, 3 * kBytesPerSecond - 4)), 2);

    // The MP3 encoder adds a delay and padding; the length leaves them out.
    const StreamHandle mp3 = open(files->mp3(files->tone("three.wav", 3.0, 440), "three.mp3"));
    ASSERT_TRUE(mp3);
    // Within 0.03 s of the 3 s of source sound.
    EXPECT_NEAR(engine->channelBytes2Seconds(mp3, engine->channelGetLength(mp3)), 3.0, 0.03);
}

TEST_F(AudioEngineTest, SetPositionMovesAStoppedStream) {
    const StreamHandle h = open(files->tone("seek.wav", 2.0, 440));
    ASSERT_TRUE(h);
    // Seeks to 176400 bytes, one second in, without playing.
    ASSERT_TRUE(engine->channelSetPosition(h, kBytesPerSecond));
    EXPECT_EQ(engine->channelGetPosition(h), kBytesPerSecond);
    EXPECT_TRUE(engine->channelSetPosition(h, 2 * kBytesPerSecond)); // the very end
    // One frame past the end is rejected.
    EXPECT_FALSE(engine->channelSetPosition(h, 2 * kBytesPerSecond + 4));
    EXPECT_FALSE(engine->channelSetPosition(h, -4));
    // The two rejected seeks leave the position at the end.
    EXPECT_EQ(engine->channelGetPosition(h), 2 * kBytesPerSecond);
    // A seek does not start playback.
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Stopped);
}

TEST_F(AudioEngineTest, PlaysInRealTimeAndStopKeepsThePosition) {
    const StreamHandle h = open(files->tone("play.wav", 10.0, 440));
    ASSERT_TRUE(h);
    ASSERT_TRUE(engine->channelPlay(h, false));
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Playing);
    // Waits until playback is really under way before measuring.
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.3; }));
    // Real time: a further 0.5 s of waiting is about 0.5 s of sound.
    const double a = seconds(h);
    QThread::msleep(500);
    // Allows 0.2 s either way for scheduling.
    EXPECT_NEAR(seconds(h) - a, 0.5, 0.2);

    ASSERT_TRUE(engine->channelStop(h));
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Stopped);
    const qint64 stoppedAt = engine->channelGetPosition(h);
    QThread::msleep(300);
    // A stopped stream keeps its position through 300 ms.
    EXPECT_EQ(engine->channelGetPosition(h), stoppedAt);

    // Resume goes on from there, restart from the beginning.
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return engine->channelGetPosition(h) > stoppedAt; }));
    // Resuming continues close to the stop point, less than a second of bytes past it.
    EXPECT_LT(engine->channelGetPosition(h) - stoppedAt, kBytesPerSecond);
    ASSERT_TRUE(engine->channelPlay(h, true));
    // Restart jumps back below the stop point.
    EXPECT_LT(engine->channelGetPosition(h), stoppedAt);
}

TEST_F(AudioEngineTest, AStreamThatPlayedToItsEndStandsAtItsLength) {
    const StreamHandle h = open(files->tone("short.wav", 0.5, 440));
    ASSERT_TRUE(h);
    ASSERT_TRUE(engine->channelPlay(h, false));
    // The stream stops by itself at its end.
    ASSERT_TRUE(waitFor([&] { return engine->channelIsActive(h) == AudioEngine::Stopped; }));
    EXPECT_EQ(engine->channelGetPosition(h), engine->channelGetLength(h));
}

TEST_F(AudioEngineTest, SpectrumOfAFullScaleSineIsTheSameAtAnyVolume) {
    // The tone frequency is set from bin 100, so its peak should fall in bin 100.
    const StreamHandle h = open(files->tone("sine.wav", 10.0, SoundFiles::binHz(100)));
    ASSERT_TRUE(h);
    ASSERT_TRUE(engine->channelSetVolume(h, 1.0f));
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.1; }));

    // The test expects the same spectrum and samples at both volumes, so both are read before the
    // volume is applied.
    for (float volume : {1.0f, 0.3f}) {
        ASSERT_TRUE(engine->channelSetVolume(h, volume));
        float magnitude = 0;
        EXPECT_EQ(peakBin(h, &magnitude), 100) << volume;
        // A full-scale sine has a magnitude near 1.0 in its bin.
        EXPECT_NEAR(magnitude, 1.0, 0.01) << volume;

        std::array<int16_t, AudioEngine::kSampleBytes / 2> data{};
        ASSERT_EQ(engine->channelGetData(h, data.data(), AudioEngine::kSampleBytes),
                  AudioEngine::kSampleBytes);
        const auto [lo, hi] = std::minmax_element(data.begin(), data.end());
        // Peaks beyond ±32000, close to the 16-bit limits, show the level is unscaled.
        EXPECT_GT(*hi, 32000) << volume;
        EXPECT_LT(*lo, -32000) << volume;
    }
}

TEST_F(AudioEngineTest, MonoIsHeardAtFullLevelOnBothChannels) {
    const StreamHandle h = open(files->tone("mono-sine.wav", 10.0, SoundFiles::binHz(60), 1));
    ASSERT_TRUE(h);
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.1; }));
    std::array<int16_t, AudioEngine::kSampleBytes / 2> data{};
    ASSERT_EQ(engine->channelGetData(h, data.data(), AudioEngine::kSampleBytes),
              AudioEngine::kSampleBytes);
    int16_t peak = 0;
    // Samples are interleaved left and right, so each pair must match.
    for (size_t i = 0; i < data.size(); i += 2) {
        EXPECT_EQ(data[i], data[i + 1]);
        peak = std::max<int16_t>(peak, data[i]);
    }
    // A mono tone reaches full level on each side, not half.
    EXPECT_GT(peak, 32000);
}

TEST_F(AudioEngineTest, SetPositionLandsOnTheRightSound) {
    // One second at bin 100, then one at bin 200.
    const QString wav =
        files->tones("steps.wav", 1.0, {SoundFiles::binHz(100), SoundFiles::binHz(200)});
    // The same check runs on the WAV and on its MP3 copy.
    for (const QString& path : {wav, files->mp3(wav, "steps.mp3")}) {
        const StreamHandle h = open(path);
        ASSERT_TRUE(h) << qPrintable(path);
        // 1.25 s is a quarter second into the second tone.
        ASSERT_TRUE(engine->channelSetPosition(h, engine->channelSeconds2Bytes(h, 1.25)));
        ASSERT_TRUE(engine->channelPlay(h, false));
        // By 1.4 s, the analysed sound comes from the second tone only.
        ASSERT_TRUE(waitFor([&] { return seconds(h) >= 1.4; })) << qPrintable(path);
        float magnitude = 0;
        EXPECT_EQ(peakBin(h, &magnitude), 200) << qPrintable(path);
        // Still short of the 2.0 s end, so the sound read is not the silence after it.
        EXPECT_LT(seconds(h), 2.0) << qPrintable(path);
        engine->channelStop(h);
    }
}

TEST_F(AudioEngineTest, ReleasedHandlesFailHarmlessly) {
    // Made directly, not through open(), so that TearDown does not free it a second time.
    const StreamHandle h = engine->streamCreateFile(files->tone("gone.wav", 0.2, 440));
    ASSERT_TRUE(h);
    ASSERT_TRUE(engine->streamFree(h));
    float fft[AudioEngine::kFftBins];
    char data[AudioEngine::kSampleBytes];
    // The released handle, zero and another value must all fail the same way.
    for (StreamHandle bad : {h, StreamHandle(0), StreamHandle(44)}) {
        EXPECT_FALSE(engine->streamFree(bad));
        EXPECT_FALSE(engine->channelPlay(bad, false));
        EXPECT_FALSE(engine->channelStop(bad));
        EXPECT_EQ(engine->channelIsActive(bad), AudioEngine::Stopped);
        // Length and position report -1 for a bad handle.
        EXPECT_EQ(engine->channelGetLength(bad), -1);
        EXPECT_EQ(engine->channelGetPosition(bad), -1);
        EXPECT_FALSE(engine->channelSetPosition(bad, 0));
        EXPECT_FALSE(engine->channelSetVolume(bad, 0.5f));
        EXPECT_EQ(engine->channelGetData(bad, data, sizeof data), -1);
        EXPECT_FALSE(engine->channelGetFFT(bad, fft));
    }
    // A new stream never reuses a released handle.
    const StreamHandle next = open(files->path("gone.wav"));
    EXPECT_NE(next, h);
}

} // namespace
