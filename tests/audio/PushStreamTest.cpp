// Streams whose sound the caller puts in as it goes, on the real engine (SDL's
// dummy driver plays in real time, without sound).
#include "SoundFiles.h"
#include "audio/MixingEngine.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kBytesPerSecond = 44100 * 4;
constexpr int kSpeechRate = 22050; // what espeak-ng gives

// `seconds` of a sine at `hz`, 16-bit mono at `rate`, half of full scale.
std::vector<int16_t> sine(double seconds, double hz, int rate = kSpeechRate) {
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(16384 * std::sin(2 * M_PI * hz * double(i) / rate));
    return s;
}

class PushStreamTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        engine = new MixingEngine;
        ASSERT_TRUE(engine->init());
    }
    static void TearDownTestSuite() { delete engine; }
    void TearDown() override {
        for (StreamHandle h : made)
            engine->streamFree(h);
    }

    StreamHandle push(int rate = kSpeechRate, int channels = 1) {
        const StreamHandle h = engine->streamCreatePush(rate, channels);
        if (h)
            made.push_back(h);
        return h;
    }
    static bool put(StreamHandle h, const std::vector<int16_t>& samples) {
        return engine->streamPutData(h, samples.data(), int(samples.size() * 2));
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    static double seconds(StreamHandle h) {
        return engine->channelBytes2Seconds(h, engine->channelGetPosition(h));
    }
    static int peakBin(StreamHandle h) {
        std::array<float, AudioEngine::kFftBins> m{};
        EXPECT_TRUE(engine->channelGetFFT(h, m.data()));
        return int(std::max_element(m.begin(), m.end()) - m.begin());
    }

    static inline MixingEngine* engine = nullptr;
    std::vector<StreamHandle> made;
};

TEST_F(PushStreamTest, DataIsPlayedInOrderAtItsPitchAndTheStreamEndsOnceDrained) {
    const StreamHandle h = push();
    ASSERT_TRUE(h);
    // Half a second at bin 100, then half a second at bin 200: at 22050 Hz
    // in, they must come out at the same pitch at 44100 Hz.
    ASSERT_TRUE(put(h, sine(0.5, SoundFiles::binHz(100))));
    ASSERT_TRUE(put(h, sine(0.5, SoundFiles::binHz(200))));
    EXPECT_EQ(engine->channelGetLength(h), kBytesPerSecond);
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Stopped);
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.3; }));
    EXPECT_EQ(peakBin(h), 100);
    // Mono is heard on both channels.
    std::array<int16_t, AudioEngine::kSampleBytes / 2> data{};
    ASSERT_EQ(engine->channelGetData(h, data.data(), AudioEngine::kSampleBytes),
              AudioEngine::kSampleBytes);
    EXPECT_GT(*std::max_element(data.begin(), data.end()), 12000);
    for (size_t i = 0; i < data.size(); i += 2)
        ASSERT_EQ(data[i], data[i + 1]);
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.8; }));
    EXPECT_EQ(peakBin(h), 200);

    // Everything put has been heard, to the last frame; with no end said the
    // stream waits, silent and active, for more.
    ASSERT_TRUE(waitFor([&] { return engine->channelGetPosition(h) == kBytesPerSecond; }));
    QThread::msleep(300);
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Playing);
    EXPECT_EQ(engine->channelGetPosition(h), kBytesPerSecond);

    // More comes and is heard after it; the end lets the stream stop there.
    ASSERT_TRUE(put(h, sine(0.4, SoundFiles::binHz(60))));
    ASSERT_TRUE(engine->streamEndData(h));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 1.2; }));
    EXPECT_EQ(peakBin(h), 60);
    ASSERT_TRUE(waitFor([&] { return engine->channelIsActive(h) == AudioEngine::Stopped; }));
    EXPECT_EQ(engine->channelGetPosition(h), kBytesPerSecond * 7 / 5);
}

TEST_F(PushStreamTest, SetPositionSkipsWithinWhatWasPut) {
    const StreamHandle h = push();
    ASSERT_TRUE(h);
    ASSERT_TRUE(put(h, sine(1.0, SoundFiles::binHz(100))));
    ASSERT_TRUE(put(h, sine(1.0, SoundFiles::binHz(200))));
    EXPECT_FALSE(engine->channelSetPosition(h, 2 * kBytesPerSecond + 4));
    ASSERT_TRUE(engine->channelSetPosition(h, kBytesPerSecond * 5 / 4));
    EXPECT_EQ(engine->channelGetPosition(h), kBytesPerSecond * 5 / 4);
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 1.4; }));
    EXPECT_EQ(peakBin(h), 200);
    EXPECT_LT(seconds(h), 2.0);
}

TEST_F(PushStreamTest, StopAndFreeWhileDataIsPendingOrAwaited) {
    // Stopped with seconds still to play: it stands still where it was.
    const StreamHandle h = push();
    ASSERT_TRUE(h);
    ASSERT_TRUE(put(h, sine(5.0, 440)));
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return seconds(h) >= 0.2; }));
    ASSERT_TRUE(engine->channelStop(h));
    EXPECT_EQ(engine->channelIsActive(h), AudioEngine::Stopped);
    const qint64 at = engine->channelGetPosition(h);
    QThread::msleep(200);
    EXPECT_EQ(engine->channelGetPosition(h), at);
    // And goes on from there.
    ASSERT_TRUE(engine->channelPlay(h, false));
    ASSERT_TRUE(waitFor([&] { return engine->channelGetPosition(h) > at; }));
    EXPECT_LT(engine->channelGetPosition(h) - at, kBytesPerSecond);

    // Released with data pending, and released while it waits for data that
    // never comes (its decoding thread must not hang the release).
    const StreamHandle waiting = push();
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(engine->channelPlay(waiting, false));
    QThread::msleep(100);
    for (StreamHandle gone : {h, waiting}) {
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(engine->streamFree(gone));
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(put(gone, sine(0.1, 440)));
        EXPECT_FALSE(engine->streamEndData(gone));
        EXPECT_EQ(engine->channelIsActive(gone), AudioEngine::Stopped);
    }
}

TEST_F(PushStreamTest, RefusesWhatItCannotTake) {
    EXPECT_EQ(engine->streamCreatePush(0, 1), 0u);
    EXPECT_EQ(engine->streamCreatePush(kSpeechRate, 3), 0u);
    const StreamHandle h = push();
    ASSERT_TRUE(h);
    const std::vector<int16_t> some = sine(0.1, 440);
    EXPECT_FALSE(engine->streamPutData(h, some.data(), 3)) << "a partial frame";
    const StreamHandle stereo = push(44100, 2);
    ASSERT_TRUE(stereo);
    EXPECT_FALSE(engine->streamPutData(stereo, some.data(), 6)) << "a partial stereo frame";
    EXPECT_TRUE(engine->streamPutData(stereo, some.data(), 8));
    EXPECT_EQ(engine->channelGetLength(stereo), 8);
    // After the end, nothing more is taken.
    EXPECT_TRUE(put(h, some));
    EXPECT_TRUE(engine->streamEndData(h));
    EXPECT_FALSE(put(h, some));
    EXPECT_FALSE(engine->streamEndData(h));
    EXPECT_EQ(engine->channelGetLength(h), kBytesPerSecond / 10);
    // A stream of a file is not fed.
    SoundFiles files;
    const StreamHandle file = engine->streamCreateFile(files.tone("f.wav", 0.2, 440));
    ASSERT_TRUE(file);
    made.push_back(file);
    EXPECT_FALSE(put(file, some));
    EXPECT_FALSE(engine->streamEndData(file));
}

} // namespace
