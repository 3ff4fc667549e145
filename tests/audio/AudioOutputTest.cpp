#include "SoundFiles.h"
#include "audio/MixingEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstring>

namespace {

// SDL's disk driver writes what the output is handed into a file, as fast as
// it is asked for: the exact samples that would reach the speakers. The test
// sound is shorter than what is decoded before the device opens, so a
// consumer this fast never outruns the decoder.
class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(files.path("out.raw")));
        qputenv("SDL_DISKAUDIODELAY", "0");
    }
    void TearDown() override {
        qunsetenv("SDL_DISKAUDIOFILE");
        qunsetenv("SDL_DISKAUDIODELAY");
        qputenv("SDL_AUDIODRIVER", "dummy");
    }

    // Plays `path` to its end at `volume` and returns what the output got.
    QByteArray playThrough(const QString& path, float volume) {
        MixingEngine engine;
        EXPECT_TRUE(engine.init());
        EXPECT_EQ(engine.outputDriver(), "disk");
        const StreamHandle h = engine.streamCreateFile(path);
        EXPECT_TRUE(h);
        engine.channelSetVolume(h, volume);
        EXPECT_TRUE(engine.channelPlay(h, false));
        QElapsedTimer t;
        t.start();
        while (engine.channelIsActive(h) == AudioEngine::Playing && t.elapsed() < 10000)
            QThread::msleep(10);
        engine.free(); // closes the device: the file is complete
        return SoundFiles::read(files.path("out.raw"));
    }

    static QByteArray pcm(const QString& wav) { return SoundFiles::read(wav).mid(44); }

    SoundFiles files;
};

TEST_F(AudioOutputTest, TheOutputGetsTheDecodedSoundScaledByTheVolume) {
    const QString wav = files.tone("tone.wav", 0.3, 1000, 2, 0.9);
    const QByteArray source = pcm(wav);
    ASSERT_EQ(source.size(), 13230 * 4);
    for (float volume : {1.0f, 0.5f, 0.0f}) {
        const QByteArray out = playThrough(wav, volume);
        ASSERT_GE(out.size(), source.size()) << volume;
        const auto* in = reinterpret_cast<const int16_t*>(source.constData());
        const auto* got = reinterpret_cast<const int16_t*>(out.constData());
        int worst = 0;
        for (qsizetype i = 0; i < source.size() / 2; ++i)
            worst = std::max(worst, std::abs(got[i] - int(std::lrint(in[i] * volume))));
        EXPECT_LE(worst, 1) << "volume " << volume;
        // After the end, silence.
        for (qsizetype i = source.size() / 2; i < out.size() / 2; ++i)
            ASSERT_EQ(got[i], 0) << "volume " << volume << " sample " << i;
    }
}

TEST_F(AudioOutputTest, AStartWithoutADeviceSaysSoUntilAStartFindsOne) {
    // The disk driver cannot open its file in a folder that is not there yet.
    const QString folder = files.path("later");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(folder + "/out.raw"));
    const QString wav = files.tone("tone.wav", 0.3, 1000, 2, 0.9);
    MixingEngine engine;
    EXPECT_FALSE(engine.init());
    const StreamHandle h = engine.streamCreateFile(wav);
    const StreamHandle other = engine.streamCreateFile(wav);
    ASSERT_TRUE(h && other);
    EXPECT_FALSE(engine.channelOutputFailed(h)) << "not started yet";

    ASSERT_TRUE(engine.channelPlay(h, false));
    QElapsedTimer t;
    t.start();
    while (!engine.channelOutputFailed(h) && t.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(engine.channelOutputFailed(h));
    EXPECT_EQ(engine.channelIsActive(h), AudioEngine::Stopped);
    EXPECT_EQ(engine.channelGetPosition(h), 0);
    EXPECT_FALSE(engine.channelOutputFailed(other)) << "never started";

    // The device can be opened now: the next start clears the report and plays.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(engine.channelPlay(h, false));
    EXPECT_FALSE(engine.channelOutputFailed(h));
    t.restart();
    while (engine.channelGetPosition(h) < engine.channelGetLength(h) && t.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_EQ(engine.channelGetPosition(h), engine.channelGetLength(h));
    EXPECT_FALSE(engine.channelOutputFailed(h));
    engine.free();
    EXPECT_GE(SoundFiles::read(folder + "/out.raw").size(), pcm(wav).size());
}

} // namespace
