#include "PulseServer.h"
#include "SoundFiles.h"
#include "audio/FfmpegEngine.h"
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
    FfmpegEngine engine;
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
    FfmpegEngine engine;
    Player player(engine);
    EXPECT_FALSE(player.startaudio());
    EXPECT_EQ(prompts.log, QStringList{"error::初始化错误"});

    // The program goes on: a start finds no output and plays nothing.
    const QString wav = tone(4.0);
    player.bassplay(wav, 100);
    ASSERT_TRUE(player.channelOpen());
    QThread::msleep(500);
    EXPECT_EQ(engine.channelIsActive(player.channel()), AudioEngine::Stopped);
    player.mp3_stopClick();

    // The sound server comes up: the next start is heard.
    ASSERT_TRUE(pulse.start());
    pulse.startRecording("late.raw");
    player.bassplay(wav, 100);
    QThread::msleep(1500);
    EXPECT_EQ(engine.channelIsActive(player.channel()), AudioEngine::Playing);
    const QByteArray rec = pulse.stopRecording();
    const std::vector<double> env = envelope(rec);
    ASSERT_FALSE(env.empty());
    EXPECT_GT(*std::max_element(env.begin(), env.end()), 0.8 * 0.5 * 32767 / std::sqrt(2.0));

    // The server restarts while playing: the next start opens the output again.
    pulse.stop();
    QThread::msleep(300);
    ASSERT_TRUE(pulse.start());
    pulse.startRecording("restarted.raw");
    player.bassplay(wav, 100);
    QThread::msleep(1500);
    const std::vector<double> again = envelope(pulse.stopRecording());
    ASSERT_FALSE(again.empty());
    EXPECT_GT(*std::max_element(again.begin(), again.end()), 0.8 * 0.5 * 32767 / std::sqrt(2.0));
    player.freeaudio();
}

} // namespace
