// The real program, started under a faked wall clock a few seconds before two
// bells, plays them into a private PulseAudio null sink; the recording of the
// sink shows each bell from one second after its start time until its end.
#include "audio/SoundFiles.h"
#include "support/RecordedProgram.h"
#include "support/TempFolder.h"

#include <cmath>
#include <vector>

namespace {

using e2e::kRate;
using e2e::kWindow;

// The stretches of the recording in which something sounds, in seconds from
// its first sample; pauses shorter than 50 ms do not split a stretch.
struct Sound {
    double from;
    double to;
};
std::vector<Sound> sounds(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    std::vector<Sound> out;
    qsizetype quiet = 0;
    for (qsizetype w = 0; w + kWindow <= frames; w += kWindow) {
        double sum = 0;
        for (qsizetype i = w * 2; i < (w + kWindow) * 2; ++i)
            sum += double(s[i]) * s[i];
        const bool loud = std::sqrt(sum / (kWindow * 2)) > 1000;
        const double t = double(w) / kRate;
        if (loud) {
            if (out.empty() || quiet >= 5)
                out.push_back({t, t});
            out.back().to = t + double(kWindow) / kRate;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

TEST(BellEndToEnd, EachBellSoundsFromOneSecondAfterItsStartUntilItsEnd) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    SoundFiles files;
    const QString bell = files.tone("上课 铃.wav", 20.0, 440, 2, 0.5);
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    // The first bell sounds for one second, the second for two.
    ASSERT_TRUE(e2e::addEntry(dir.file("draft.dat"), "第一节上课", "08:00:00", "08:00:02", bell));
    ASSERT_TRUE(e2e::addEntry(dir.file("draft.dat"), "第一节下课", "08:00:04", "08:00:07", bell));
    // The program's clock reads 07:59:57 as it starts, three seconds before
    // the first bell.
    const e2e::Recording rec = e2e::recordProgram(
        pulse, marker, dir.path(), QDateTime(QDate(2026, 12, 14), QTime(7, 59, 57), Qt::UTC),
        FAKETIME_PRELOAD, 12);
    ASSERT_TRUE(rec.markerPlayed) << "paplay could not play the marker";
    ASSERT_TRUE(rec.ranThrough) << "the program ended early";

    const std::vector<Sound> heard = sounds(rec.pcm);
    ASSERT_EQ(heard.size(), 3u) << "expected the marker and two bells";
    const Sound& m = heard[0];
    const Sound& first = heard[1];
    const Sound& second = heard[2];
    // Seconds of the program's clock after 07:59:57, as they appear in the
    // recording: the marker went out before the start.
    auto clockOf = [&](double t) { return t - m.from - rec.startAfterMarkerMs / 1000.0; };
    // The tick comes 3 ms after each second. The output is built so that a
    // start is heard within 0.15 s (its first buffer goes to the server at
    // once) and a stop within 0.1 s (the server's queue is taken back); on
    // this machine both take 5-25 ms. The rest of each margin is for placing
    // the program's clock in the recording: the faked clock starts when the
    // program has loaded, and paplay's start delays the marker, by tens of
    // milliseconds here and a few hundred on a loaded CI machine.
    struct Edge {
        const char* what;
        double at, expected, late;
    } edges[] = {{"first bell starts", clockOf(first.from), 4.0, 0.4},
                 {"first bell ends", clockOf(first.to), 5.0, 0.35},
                 {"second bell starts", clockOf(second.from), 8.0, 0.4},
                 {"second bell ends", clockOf(second.to), 10.0, 0.35}};
    for (const Edge& e : edges) {
        EXPECT_GE(e.at, e.expected - 0.15) << e.what;
        EXPECT_LE(e.at, e.expected + e.late) << e.what;
        std::printf("%-20s at %.3f s of the program's clock after 07:59:57, expected %.1f s\n",
                    e.what, e.at, e.expected);
    }
    // Lengths and spacing come from one recording, free of the clock's
    // placing: only the start and stop delays of the output count.
    EXPECT_NEAR(first.to - first.from, 1.0, 0.2);
    EXPECT_NEAR(second.to - second.from, 2.0, 0.2);
    EXPECT_NEAR(second.from - first.from, 4.0, 0.2);
}

} // namespace
