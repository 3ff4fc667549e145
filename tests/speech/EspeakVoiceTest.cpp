// The speech object on the real espeak-ng library, and its sentences played
// through the player on the real engine (SDL's dummy driver plays in real time).
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "audio/SoundFiles.h"
#include "speech/EspeakVoice.h"
#include "speech/PlayerSpeechOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <array>
#include <cmath>
#include <future>
#include <gtest/gtest.h>

namespace {

const QString Sentence = QStringLiteral("今天下午三点在操场集合，请同学们准时参加。");

// An output that only counts what it is given.
class NoOutput final : public SpeechOutput {
  public:
    bool play(const QByteArray&, int, const std::function<bool()>&) override { return true; }
    void cancel() override {}
};

double seconds(const QByteArray& pcm) {
    return pcm.size() / 2.0 / EspeakVoice::sampleRate();
}

double rms(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    double sum = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / std::max<qsizetype>(1, pcm.size() / 2));
}

TEST(EspeakVoice, ListsTheInstalledVoicesWithMandarinAmongThem) {
    NoOutput out;
    EspeakVoice voice(out);
    EXPECT_EQ(voice.startError(), QString());
    const QStringList voices = voice.voices();
    EXPECT_GT(voices.size(), 100);
    const int cmn = int(voices.indexOf("Chinese (Mandarin, latin as English)"));
    ASSERT_GE(cmn, 0);
    EXPECT_TRUE(voice.setVoice(cmn));
    EXPECT_FALSE(voice.setVoice(int(voices.size())));
    EXPECT_EQ(EspeakVoice::sampleRate(), 22050);
}

TEST(EspeakVoice, RateStepsAreAConstantFactorFromAThirdOfNormal) {
    NoOutput out;
    EspeakVoice voice(out);
    voice.setVoice(int(voice.voices().indexOf("Chinese (Mandarin, latin as English)")));
    auto duration = [&](int rate) {
        voice.setRate(rate);
        QByteArray pcm;
        EXPECT_TRUE(voice.synthesize(Sentence, &pcm));
        return seconds(pcm);
    };
    const double normal = duration(0);
    ASSERT_GT(normal, 2.0);
    // What the library can do alone, and below its slowest rate, stretched.
    struct Case {
        int rate;
        double factor;
    } cases[] = {{-10, 3.0}, {-5, std::sqrt(3.0)}, {5, 1 / std::sqrt(3.0)}, {10, 1 / 3.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(duration(c.rate) / normal, c.factor, c.factor * 0.2) << "rate " << c.rate;
    // The top of the range is still spoken, faster again.
    EXPECT_LT(duration(15), duration(10) * 0.8);
}

TEST(EspeakVoice, VolumeScalesTheSpeechLinearly) {
    NoOutput out;
    EspeakVoice voice(out);
    QByteArray full, half, none;
    voice.setVolume(100);
    ASSERT_TRUE(voice.synthesize(Sentence, &full));
    voice.setVolume(50);
    ASSERT_TRUE(voice.synthesize(Sentence, &half));
    voice.setVolume(0);
    ASSERT_TRUE(voice.synthesize(Sentence, &none));
    EXPECT_NEAR(rms(half) / rms(full), 0.5, 0.1);
    EXPECT_LT(rms(none), 1.0);
}

TEST(EspeakVoice, SilenceFromAnotherThreadStopsALongText) {
    NoOutput out;
    EspeakVoice voice(out);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += Sentence;
    QByteArray whole;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(voice.synthesize(text, &whole));
    const qint64 wholeMs = t.elapsed();
    auto speaking = std::async(std::launch::async, [&] { return voice.speak(text); });
    QThread::msleep(std::max<qint64>(1, wholeMs / 10));
    voice.silence();
    EXPECT_FALSE(speaking.get());
    // The next text is spoken again.
    QByteArray after;
    EXPECT_TRUE(voice.synthesize(Sentence, &after));
    EXPECT_FALSE(after.isEmpty());
}

// --- Through the player ---

class SpeechThroughPlayer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(player.startaudio()); }
    void TearDown() override { player.freeaudio(); }

    // A tone of `ms` milliseconds at 22050 Hz, as the synthesiser gives it.
    static QByteArray tone(int ms) {
        QByteArray pcm(22050 * ms / 1000 * 2, Qt::Uninitialized);
        auto* s = reinterpret_cast<qint16*>(pcm.data());
        for (int i = 0; i < pcm.size() / 2; ++i)
            s[i] = qint16(8000 * std::sin(i * 2 * M_PI * 440 / 22050));
        return pcm;
    }
    // Plays on a speaking thread; the test's thread runs the event loop.
    std::future<bool> speak(PlayerSpeechOutput& out, int ms) {
        return std::async(std::launch::async,
                          [&out, pcm = tone(ms)] { return out.play(pcm, 22050, [] { return true; }); });
    }
    bool waitFor(const std::function<bool()>& what, int ms = 5000) {
        return QTest::qWaitFor(what, ms);
    }
    static bool ready(std::future<bool>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    MixingEngine engine;
    Player player{engine};
};

TEST_F(SpeechThroughPlayer, ASentenceIsTheCurrentChannelUntilItHasPlayed) {
    PlayerSpeechOutput out(player, true);
    QElapsedTimer t;
    t.start();
    auto heard = speak(out, 600);
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    const StreamHandle h = player.channel();
    EXPECT_EQ(engine.channelIsActive(h), AudioEngine::Playing);
    // The trigger loop's release leaves the reading's own sentence alone.
    player.releasestream();
    EXPECT_EQ(player.channel(), h);
    ASSERT_TRUE(waitFor([&] { return ready(heard); }));
    EXPECT_TRUE(heard.get());
    EXPECT_GE(t.elapsed(), 550);
}

TEST_F(SpeechThroughPlayer, TheTextsOfAReadingFollowEachOtherInOneStreamThatEndsWithIt) {
    PlayerSpeechOutput out(player, true);
    auto reading = std::async(std::launch::async, [&out] {
        bool heard = true;
        for (int ms : {400, 300, 500})
            heard = out.play(tone(ms), 22050, [] { return true; }) && heard;
        out.end();
        return heard;
    });
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    const StreamHandle h = player.channel();
    // The visualisers see the speech, and the trigger loop leaves it alone.
    ASSERT_TRUE(waitFor([&] {
        std::array<qint16, AudioEngine::kSampleBytes / 2> data{};
        engine.channelGetData(h, data.data(), AudioEngine::kSampleBytes);
        return *std::max_element(data.begin(), data.end()) > 4000;
    }));
    player.releasestream();
    ASSERT_TRUE(waitFor([&] { return ready(reading); }));
    EXPECT_TRUE(reading.get());
    // All three went into the one stream, none reopened it.
    EXPECT_EQ(player.channel(), h);
    EXPECT_EQ(engine.channelGetLength(h), engine.channelSeconds2Bytes(h, 1.2));
    // With the reading over, the stream plays out and stops.
    ASSERT_TRUE(waitFor([&] { return engine.channelIsActive(h) == AudioEngine::Stopped; }, 2000));
    EXPECT_EQ(engine.channelGetPosition(h), engine.channelGetLength(h));
    EXPECT_EQ(player.channel(), h);
}

TEST_F(SpeechThroughPlayer, TheStopActionLetsTheSentenceBeingHeardFinishAndNothingFollows) {
    PlayerSpeechOutput out(player, true);
    bool stopped = false;
    out.setAllowed([&] { return !stopped; });
    QElapsedTimer t;
    t.start();
    auto heard = speak(out, 1500);
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    const StreamHandle h = player.channel();
    QTest::qWait(200);
    player.mp3_stopClick();
    stopped = true;
    // Still heard, to its end.
    EXPECT_EQ(player.channel(), h);
    EXPECT_EQ(engine.channelIsActive(h), AudioEngine::Playing);
    ASSERT_TRUE(waitFor([&] { return ready(heard); }, 3000));
    EXPECT_TRUE(heard.get());
    EXPECT_GE(t.elapsed(), 1400);
    // Nothing more is put on the output once the reading is stopped.
    auto next = speak(out, 300);
    ASSERT_TRUE(waitFor([&] { return ready(next); }, 1000));
    EXPECT_FALSE(next.get());
    out.end();
    ASSERT_TRUE(waitFor([&] { return engine.channelIsActive(h) == AudioEngine::Stopped; }, 2000));
    EXPECT_EQ(engine.channelGetLength(h), engine.channelSeconds2Bytes(h, 1.5));
    // The next stop action (the trigger loop's, outside all windows) lets go.
    player.mp3_stopClick();
    EXPECT_FALSE(player.channelOpen());
}

TEST_F(SpeechThroughPlayer, AStopWhileTheReadingIsPausedSilencesItAtOnce) {
    PlayerSpeechOutput out(player, true);
    bool stopped = false;
    out.setAllowed([&] { return !stopped; });
    auto heard = speak(out, 3000);
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    player.mp3_pauseClick();
    player.mp3_stopClick();
    stopped = true;
    EXPECT_FALSE(player.channelOpen());
    ASSERT_TRUE(waitFor([&] { return ready(heard); }, 1000));
    EXPECT_FALSE(heard.get());
}

TEST_F(SpeechThroughPlayer, ABellOverAReadingIsCutAndTheSentenceGoesOnWhereItWas) {
    SoundFiles files;
    const QString bell = files.tone("bell.wav", 3.0, 660);
    PlayerSpeechOutput out(player, true);
    auto heard = speak(out, 2500);
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    const StreamHandle sentence = player.channel();
    // Well into the sentence (the output may take a moment to begin), and
    // looked at since.
    ASSERT_TRUE(waitFor([&] {
        return engine.channelGetPosition(sentence) > engine.channelSeconds2Bytes(sentence, 0.5);
    }));
    QTest::qWait(250);
    // A bell takes the output; at its next tick the trigger loop releases
    // what is not the reading.
    player.bassplay(bell, 100);
    QTest::qWait(300);
    EXPECT_FALSE(ready(heard));
    player.releasestream();
    EXPECT_FALSE(player.channelOpen());
    ASSERT_TRUE(waitFor([&] { return player.channelOpen() && player.channel() != sentence; }));
    // Resumed, not started over: it has less than the whole sentence to go.
    const qint64 at = engine.channelGetPosition(player.channel());
    EXPECT_GT(at, engine.channelSeconds2Bytes(player.channel(), 0.4));
    ASSERT_TRUE(waitFor([&] { return ready(heard); }));
    EXPECT_TRUE(heard.get());
}

TEST_F(SpeechThroughPlayer, WithoutResumingASentenceTakenOffTheOutputEnds) {
    PlayerSpeechOutput out(player, false);
    auto heard = speak(out, 3000);
    ASSERT_TRUE(waitFor([&] { return player.channelOpen(); }));
    player.haltchannel();
    ASSERT_TRUE(waitFor([&] { return ready(heard); }, 1000));
    EXPECT_FALSE(heard.get());
    EXPECT_FALSE(player.channelOpen());
}

} // namespace
