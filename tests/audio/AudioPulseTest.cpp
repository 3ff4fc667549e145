#include "PulseServer.h"
#include "SoundFiles.h"
#include "StampedRecorder.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "audio/FftAnalyser.h"
#include "audio/SystemVolume.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

// End to end through a real sound server: the engine plays into a private
// PulseAudio null sink, the sink's monitor is recorded, and the recording is
// what the tests judge.
namespace {

constexpr int kWindow = 2205; // 50 ms of frames

// RMS of each 50 ms window of 16-bit stereo.
std::vector<double> envelope(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    std::vector<double> out;
    for (qsizetype w = 0; w + kWindow <= frames; w += kWindow) {
        double sum = 0;
        for (qsizetype i = w * 2; i < (w + kWindow) * 2; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / (kWindow * 2)));
    }
    return out;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The longest stretch of windows whose level lies between `lo` and `hi`; the
// windows where the sound starts or changes fall outside it.
struct Stretch {
    size_t start = 0;
    size_t length = 0;
    double median = 0;
};

Stretch longestRun(const std::vector<double>& env, double lo, double hi) {
    Stretch best;
    for (size_t i = 0; i < env.size();) {
        size_t j = i;
        while (j < env.size() && env[j] >= lo && env[j] <= hi)
            ++j;
        if (j - i > best.length)
            best =
                Stretch{i, j - i, median({env.begin() + qsizetype(i), env.begin() + qsizetype(j)})};
        i = j > i ? j : i + 1;
    }
    return best;
}

// The loudest bin of the 1024-point spectrum of the frames starting at `frame`.
int peakBin(const QByteArray& pcm, qsizetype frame) {
    FftAnalyser spectrum;
    float m[FftAnalyser::kBins];
    spectrum.compute(reinterpret_cast<const int16_t*>(pcm.constData()) + frame * 2, m);
    return int(std::max_element(m, m + FftAnalyser::kBins) - m);
}

class AudioPulseTest : public ::testing::Test {
  protected:
    void SetUp() override { qputenv("SDL_AUDIODRIVER", "pulseaudio"); }
    void TearDown() override { qputenv("SDL_AUDIODRIVER", "dummy"); }

    // A 1033.6 Hz tone (the centre of FFT bin 24) at half of full scale.
    QString tone(double seconds) {
        return files.tone("tone.wav", seconds, SoundFiles::binHz(24), 2, 0.5);
    }

    SoundFiles files;
};

TEST_F(AudioPulseTest, PlaysTheToneAtTheSliderVolumeAndStopSilencesIt) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    const QString wav = tone(12.0);
    pulse.startRecording("play.raw");

    ScriptedPrompter prompts;
    MixingEngine engine;
    Player player(engine);
    ASSERT_TRUE(player.startaudio());
    ASSERT_EQ(engine.outputDriver(), "pulseaudio");
    player.bassplay(wav, 100);
    QThread::msleep(2000);
    player.TrackBar4Change(50);
    QThread::msleep(2000);
    player.mp3_stopClick();
    QThread::msleep(2000);
    const QByteArray rec = pulse.stopRecording();
    player.freeaudio();
    EXPECT_TRUE(prompts.log.isEmpty());

    const std::vector<double> env = envelope(rec);
    ASSERT_GT(env.size(), 80u) << "recording too short";
    const double loudest = *std::max_element(env.begin(), env.end());
    const Stretch full = longestRun(env, 0.8 * loudest, loudest);
    const Stretch half = longestRun(env, 0.35 * loudest, 0.65 * loudest);
    ASSERT_GE(full.length, 20u) << "less than 1 s at volume 100";
    ASSERT_GE(half.length, 20u) << "less than 1 s at volume 50";
    EXPECT_LT(full.start, half.start) << "volume 50 came before volume 100";
    // The tone came out at the file's level (RMS of a sine of half full
    // scale), and at volume 50 with half that amplitude.
    const double expected = 0.5 * 32767 / std::sqrt(2.0);
    EXPECT_NEAR(full.median, expected, 0.1 * expected);
    EXPECT_NEAR(half.median / full.median, 0.5, 0.05);
    // The tone itself, not noise.
    EXPECT_EQ(peakBin(rec, qsizetype(full.start + full.length / 2) * kWindow), 24);
    // Stop silences: the last second of the recording is quiet.
    for (size_t i = env.size() - 20; i < env.size(); ++i)
        ASSERT_LT(env[i], 0.01 * expected) << "window " << i << " of " << env.size();
}

TEST_F(AudioPulseTest, SystemVolumeAndMuteReadBackThroughPactl) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    TempFolder folder;
    ScriptedPrompter prompts;
    const struct {
        const char* ini;
        int volume; // of the sink, on both channels
    } cases[] = {
        {"[System]\nVoice=90\n", 58369},  // 228 × 256 of 0xFFFF
        {"[System]\nVoice=150\n", 65025}, // as 100: 254, not 255
        {"[System]\nVoice=0\n", 0},
        {"[System]\n", 58369}, // default 90
    };
    for (const auto& c : cases) {
        QFile ini(folder.file("setinfo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        ASSERT_EQ(pulse.pactl({"set-sink-mute", "@DEFAULT_SINK@", "1"}).first, 0);

        SystemVolume::getvoice();
        EXPECT_EQ(SystemVolume::SetVolumeMute(SystemVolume::Speakers, 0), 0);

        const QString volume = pulse.pactl({"get-sink-volume", "@DEFAULT_SINK@"}).second;
        const QRegularExpression re(QStringLiteral("front-left: (\\d+) .*front-right: (\\d+) "));
        const auto m = re.match(volume);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(volume);
        EXPECT_EQ(m.captured(1).toInt(), c.volume) << c.ini;
        EXPECT_EQ(m.captured(2).toInt(), c.volume) << c.ini;
        EXPECT_EQ(pulse.pactl({"get-sink-mute", "@DEFAULT_SINK@"}).second.trimmed(),
                  QStringLiteral("Mute: no"))
            << c.ini;
    }
    EXPECT_EQ(SystemVolume::SetVolumeMute(SystemVolume::Speakers, 1), 0);
    EXPECT_EQ(pulse.pactl({"get-sink-mute", "@DEFAULT_SINK@"}).second.trimmed(),
              QStringLiteral("Mute: yes"));
    EXPECT_TRUE(prompts.log.isEmpty()) << qPrintable(prompts.log.join('\n'));
}

TEST_F(AudioPulseTest, WithoutAServerStartUpSaysSoAndPlaybackComesWhenOneIsThere) {
    PulseServer pulse; // not started yet
    ScriptedPrompter prompts;
    MixingEngine engine;
    Player player(engine);
    EXPECT_FALSE(player.startaudio());
    EXPECT_EQ(prompts.log, QStringList{"error::初始化错误"});

    // The program goes on: a start finds no output, plays nothing and says so.
    const QString wav = tone(4.0);
    player.bassplay(wav, 100);
    ASSERT_TRUE(player.channelOpen());
    QThread::msleep(500);
    EXPECT_EQ(engine.channelIsActive(player.channel()), AudioEngine::Stopped);
    EXPECT_TRUE(engine.channelOutputFailed(player.channel()));
    player.mp3_stopClick();

    // The sound server comes up: the next start is heard.
    ASSERT_TRUE(pulse.start());
    pulse.startRecording("late.raw");
    player.bassplay(wav, 100);
    QThread::msleep(1500);
    EXPECT_EQ(engine.channelIsActive(player.channel()), AudioEngine::Playing);
    EXPECT_FALSE(engine.channelOutputFailed(player.channel()));
    const QByteArray rec = pulse.stopRecording();
    const std::vector<double> env = envelope(rec);
    ASSERT_FALSE(env.empty());
    EXPECT_GT(*std::max_element(env.begin(), env.end()), 0.8 * 0.5 * 32767 / std::sqrt(2.0));

    // The server restarts while playing: the stream stands still and says
    // so, and the next start opens the output again.
    const StreamHandle cut = player.channel();
    pulse.stop();
    QThread::msleep(300);
    EXPECT_TRUE(engine.channelOutputFailed(cut));
    EXPECT_EQ(engine.channelIsActive(cut), AudioEngine::Stopped);
    ASSERT_TRUE(pulse.start());
    pulse.startRecording("restarted.raw");
    player.bassplay(wav, 100);
    QThread::msleep(1500);
    const std::vector<double> again = envelope(pulse.stopRecording());
    ASSERT_FALSE(again.empty());
    EXPECT_GT(*std::max_element(again.begin(), again.end()), 0.8 * 0.5 * 32767 / std::sqrt(2.0));
    player.freeaudio();
}

// A recorder on the sink that stamps each sample with the wall clock, kept
// connected until the fresh null sink runs with a short latency and the
// stamps can be trusted.
class StampedPulseTest : public AudioPulseTest {
  protected:
    void SetUp() override {
        AudioPulseTest::SetUp();
        ASSERT_TRUE(pulse.start());
        ASSERT_TRUE(recorder.start()) << recorder.error();
        ASSERT_TRUE(recorder.settle()) << "the recording's latency never settled";
        ASSERT_TRUE(engine.init());
        ASSERT_EQ(engine.outputDriver(), "pulseaudio");
    }
    void TearDown() override {
        recorder.stop();
        engine.free();
        AudioPulseTest::TearDown();
    }

    PulseServer pulse;
    StampedRecorder recorder;
    MixingEngine engine;
};

TEST_F(StampedPulseTest, AStartIsHeardAndAStopIsSilentAtOnce) {
    const QString wav = tone(10.0);
    // Stop and release, each once with the output still open from the sound
    // before (within its linger) and once after it has closed.
    const struct {
        const char* what;
        bool release;
        int silenceAfterMs;
    } cases[] = {{"stop, output closes after", false, 2500},
                 {"release, output closes after", true, 2500},
                 {"stop, output kept", false, 500},
                 {"release, output kept", true, 500}};
    std::vector<double> started, stopped;
    for (const auto& c : cases) {
        const StreamHandle h = engine.streamCreateFile(wav);
        ASSERT_TRUE(h);
        started.push_back(StampedRecorder::now());
        ASSERT_TRUE(engine.channelPlay(h, false));
        QThread::msleep(1000);
        stopped.push_back(StampedRecorder::now());
        ASSERT_TRUE(c.release ? engine.streamFree(h) : engine.channelStop(h));
        if (!c.release) {
            // What was queued and not heard is gone: a stopped stream stands
            // where it was heard last, so that playing on skips nothing.
            const double at = engine.channelBytes2Seconds(h, engine.channelGetPosition(h));
            EXPECT_NEAR(at, stopped.back() - started.back(), 0.1) << c.what;
        }
        QThread::msleep(c.silenceAfterMs);
        if (!c.release)
            engine.streamFree(h);
    }
    QThread::msleep(300);
    const std::vector<StampedRecorder::Sound> heard = recorder.sounds();
    ASSERT_EQ(heard.size(), std::size(cases));
    for (size_t i = 0; i < heard.size(); ++i) {
        // Heard within 0.15 s of the call; the sink's monitor may show a
        // sound a few milliseconds before it is due.
        EXPECT_GT(heard[i].from - started[i], -0.02) << cases[i].what;
        EXPECT_LT(heard[i].from - started[i], 0.15) << cases[i].what;
        EXPECT_GT(heard[i].to - stopped[i], -0.02) << cases[i].what;
        EXPECT_LT(heard[i].to - stopped[i], 0.15) << cases[i].what;
    }
}

TEST_F(StampedPulseTest, AStreamStartedAfterAReleasedOneNeverSoundsWithIt) {
    // Two tones of half full scale at different pitches: where they overlap,
    // their sum goes above one tone's peak within a few milliseconds.
    const QString tones[] = {files.tone("a.wav", 1.5, SoundFiles::binHz(24), 2, 0.5),
                             files.tone("b.wav", 1.5, SoundFiles::binHz(37), 2, 0.5)};
    StreamHandle h = 0;
    int next = 0;
    auto replace = [&] {
        // As the player does: the old stream is released before the new one is made.
        if (h)
            engine.streamFree(h);
        h = engine.streamCreateFile(tones[next++ % 2]);
        ASSERT_TRUE(h);
        ASSERT_TRUE(engine.channelPlay(h, false));
    };
    // A loop: each time the tone has played to its end it starts again.
    for (int i = 0; i < 4; ++i) {
        replace();
        QElapsedTimer t;
        t.start();
        while (engine.channelIsActive(h) == AudioEngine::Playing && t.elapsed() < 5000)
            QThread::msleep(5);
    }
    // A bell replacing music halfway through.
    for (int i = 0; i < 4; ++i) {
        replace();
        QThread::msleep(700);
    }
    engine.streamFree(h);
    QThread::msleep(300);

    const double onePeak = 0.5 * 32767;
    EXPECT_GT(recorder.peak(), 0.9 * onePeak) << "the tones were not heard";
    EXPECT_LT(recorder.peak(), 1.1 * onePeak) << "two tones sounded together";
}

} // namespace
