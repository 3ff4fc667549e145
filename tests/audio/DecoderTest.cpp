// The program's own decoder (libsndfile, libmpg123, libsoxr) against FFmpeg's
// plugin, which decoded every file before: the same length and the same
// sound, and FFmpeg for whatever the program's decoder refuses.
#include "SoundFiles.h"
#include "audio/AudioDecoder.h"
#include "audio/DecoderPlugin.h"
#include "audio/MixingEngine.h"
#include "audio/PcmDecoder.h"
#include "audio/Player.h"

#include <QFile>
#include <cmath>
#include <vector>

namespace {

std::vector<int16_t> decodeAll(AudioDecoder& d) {
    std::vector<int16_t> out;
    while (d.decode(out)) {
    }
    return out;
}

bool inProgram(const AudioDecoder* d) {
    return dynamic_cast<const PcmDecoder*>(d) != nullptr;
}

std::unique_ptr<AudioDecoder> ffmpegDecoder(const QString& path) {
    return DecoderPlugin::ffmpeg().open(QFile::encodeName(path).constData());
}

// Largest difference of two stretches of samples, and the level of the
// difference against the level of the sound (RMS of both).
struct Difference {
    int largest = 0;
    double relative = 0;
};
Difference compare(const int16_t* a, const int16_t* b, size_t samples) {
    Difference d;
    double diff = 0, sound = 0;
    for (size_t i = 0; i < samples; ++i) {
        const int e = int(a[i]) - int(b[i]);
        d.largest = std::max(d.largest, std::abs(e));
        diff += double(e) * e;
        sound += double(b[i]) * b[i];
    }
    d.relative = sound > 0 ? std::sqrt(diff / sound) : 0;
    return d;
}

class DecoderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { files = new SoundFiles; }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }

    static QString sox(const QString& name, const QStringList& format, double seconds = 3.0) {
        const QString out = files->path(name);
        // A chord, so that the channels and the resampler have something to
        // get wrong; well below full scale, so that nothing clips.
        SoundFiles::run("sox", QStringList{"-n"} + format +
                                   QStringList{out, "synth", QString::number(seconds), "sine",
                                               "440", "sine", "1250", "gain", "-6"});
        return out;
    }

    static inline SoundFiles* files = nullptr;
};

TEST_F(DecoderTest, WavAndMp3DecodeInTheProgramToTheSameLengthAndSoundAsWithFfmpeg) {
    const QString stereo44 = sox("s44.wav", {"-r", "44100", "-c", "2", "-b", "16"});
    const QString mono48 = sox("m48.wav", {"-r", "48000", "-c", "1", "-b", "16"});
    const QString stereo22 = sox("s22.wav", {"-r", "22050", "-c", "2", "-b", "16"});
    SoundFiles::run("convert", {"-size", "300x300", "plasma:", files->path("pic.jpg")});
    // Samples at 44100 Hz come out as FFmpeg gives them, within one step of
    // 16 bits; after a jump, PCM exactly as decoded from the start, MP3 nearly
    // (a decoder that starts in the middle of a file rebuilds its state only
    // nearly). Resampled sound differs by the resamplers' filters.
    enum Kind { Pcm, Mp3, Resampled };
    struct Case {
        const char* what;
        QString path;
        Kind kind;
    } cases[] = {
        {"WAV 44100 Hz stereo 16 bit", stereo44, Pcm},
        {"WAV 44100 Hz mono 8 bit", sox("m44u8.wav", {"-r", "44100", "-c", "1", "-b", "8"}), Pcm},
        {"WAV 44100 Hz stereo float",
         sox("s44f.wav", {"-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32"}), Pcm},
        {"WAV 48000 Hz mono", mono48, Resampled},
        {"WAV 22050 Hz stereo", stereo22, Resampled},
        {"WAV 8000 Hz mono", sox("m8.wav", {"-r", "8000", "-c", "1", "-b", "16"}), Resampled},
        {"WAV 96000 Hz stereo 24 bit", sox("s96.wav", {"-r", "96000", "-c", "2", "-b", "24"}),
         Resampled},
        {"MP3 44100 Hz stereo", files->mp3(stereo44, "s44.mp3"), Mp3},
        {"MP3 44100 Hz variable rate, no header",
         files->mp3(stereo44, "vbr.mp3", {"-V", "4", "-t"}), Mp3},
        {"MP3 with a tag and a picture",
         files->mp3(stereo44, "tagged.mp3", {"--tt", "上课铃", "--ti", files->path("pic.jpg")}),
         Mp3},
        {"MP3 48000 Hz mono", files->mp3(mono48, "m48.mp3"), Resampled},
        {"MP3 22050 Hz stereo", files->mp3(stereo22, "s22.mp3"), Resampled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AudioDecoder> own = AudioDecoder::open(c.path);
        std::unique_ptr<AudioDecoder> ffmpeg = ffmpegDecoder(c.path);
        ASSERT_TRUE(own);
        ASSERT_TRUE(ffmpeg);
        EXPECT_TRUE(inProgram(own.get()));
        EXPECT_FALSE(inProgram(ffmpeg.get()));
        const std::vector<int16_t> a = decodeAll(*own);
        const std::vector<int16_t> b = decodeAll(*ffmpeg);
        const bool resampled = c.kind == Resampled;
        EXPECT_NEAR(double(a.size() / 2), double(b.size() / 2), resampled ? 1.0 : 0.0);
        // The length is what decoding gives. FFmpeg's reader counts part of
        // the encoder's padding into the length of some MP3 files.
        EXPECT_EQ(own->lengthFrames(), qint64(a.size() / 2));
        EXPECT_NEAR(double(ffmpeg->lengthFrames()), double(own->lengthFrames()),
                    AudioDecoder::kRate / 100);
        // Resamplers differ in their filters; the first and last 6 ms, where
        // the filters ring at the tone's abrupt start and end, are left out.
        const size_t edge = resampled ? 512 : 0;
        const size_t n = std::min(a.size(), b.size()) - 2 * edge;
        const Difference d = compare(a.data() + edge, b.data() + edge, n);
        if (resampled) {
            // Measured: below 1e-4 of the level, at most 5 steps of 16 bits.
            EXPECT_LT(d.relative, 1e-3);
            EXPECT_LE(d.largest, 32);
        } else {
            EXPECT_LE(d.largest, 1);
        }

        // A jump lands on the sample that decoding from the start gives there.
        const qint64 at = qint64(AudioDecoder::kRate) * 5 / 4;
        own->seek(at);
        std::vector<int16_t> after;
        while (after.size() < 8192 && own->decode(after)) {
        }
        ASSERT_GE(after.size(), 8192u);
        const Difference j = compare(after.data(), a.data() + at * 2, 8192);
        EXPECT_LE(j.largest, c.kind == Pcm ? 0 : 4);
    }
}

TEST_F(DecoderTest, WhatTheProgramRefusesGoesToFfmpeg) {
    const QString wav = sox("fallback.wav", {"-r", "44100", "-c", "2", "-b", "16"}, 1.0);
    const QString aac = files->path("aac.m4a");
    SoundFiles::run("ffmpeg", {"-v", "quiet", "-i", wav, "-c:a", "aac", aac});
    struct Case {
        const char* what;
        QString path;
        double seconds;
    } cases[] = {
        {"AAC in MP4", aac, 1.0},
        {"WAV with six channels", sox("six.wav", {"-r", "44100", "-c", "6", "-b", "16"}, 0.5), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AudioDecoder> d = AudioDecoder::open(c.path);
        ASSERT_TRUE(d);
        EXPECT_FALSE(inProgram(d.get()));
        EXPECT_NEAR(double(d->lengthFrames()) / AudioDecoder::kRate, c.seconds, 0.05);
        const std::vector<int16_t> pcm = decodeAll(*d);
        EXPECT_NEAR(double(pcm.size() / 2) / AudioDecoder::kRate, c.seconds, 0.05);
        EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 8000);
    }
}

// Without the plugin (missing, or not a plugin of this program) only what
// FFmpeg alone reads cannot play: the player says so as for any file it
// cannot play, and the program's own formats play on.
TEST_F(DecoderTest, WithoutThePluginOnlyItsFormatsAreUnplayable) {
    const QString wav = sox("own.wav", {"-r", "48000", "-c", "2", "-b", "16"}, 1.0);
    const QString mp3 = files->mp3(wav, "own.mp3");
    const QString aac = files->path("only-ffmpeg.m4a");
    SoundFiles::run("ffmpeg", {"-v", "quiet", "-i", wav, "-c:a", "aac", aac});
    const QString notAPlugin = files->write("belvora-ffmpeg.so", "not a library");

    qputenv("SDL_AUDIODRIVER", "dummy");
    MixingEngine engine;
    Player player(engine);
    ASSERT_TRUE(player.startaudio());
    DecoderPlugin& plugin = DecoderPlugin::ffmpeg();
    const QString installed = plugin.file();
    for (const QString& file : {files->path("nothere/belvora-ffmpeg.so"), notAPlugin}) {
        SCOPED_TRACE(qPrintable(file));
        plugin.setFile(file);
        EXPECT_FALSE(AudioDecoder::open(aac));
        EXPECT_FALSE(plugin.loaded());
        player.bassplay(aac, 100);
        EXPECT_FALSE(player.channelOpen());
        EXPECT_EQ(player.status(3), QStringLiteral("不能播放:") + aac);
        for (const QString& own : {wav, mp3}) {
            player.bassplay(own, 100);
            EXPECT_TRUE(player.channelOpen()) << qPrintable(own);
            EXPECT_EQ(player.status(3), QString());
        }
    }
    plugin.setFile(installed);
    player.bassplay(aac, 100);
    EXPECT_TRUE(player.channelOpen());
    EXPECT_TRUE(plugin.loaded());
    player.freeaudio();
}

} // namespace
