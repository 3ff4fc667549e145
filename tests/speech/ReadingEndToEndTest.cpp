// The real program, under a faked wall clock, reads a timed text entry aloud
// into a private PulseAudio null sink: the recording holds speech from one
// second after the entry's start until its end, when the stop action ends
// the reading in the middle of the text once the sentence being spoken is
// finished, and silence afterwards.
#include "audio/SoundFiles.h"
#include "support/RecordedProgram.h"
#include "support/TempFolder.h"


namespace {

TEST(ReadingEndToEnd, ATimedTextIsHeardInItsWindowAndStopsAtItsEnd) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    SoundFiles files;
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    // Far more text than the four seconds of the window can hold.
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("各位同学，今天下午三点在操场集合，请准时参加。");
    {
        QFile f(dir.file("通知 全校.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    {
        QFile ini(dir.file("setinfo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Speaker]\nSpeaker=Chinese (Mandarin, latin as English)\nRate=0\nVolume=95\n");
    }
    ASSERT_TRUE(e2e::addEntry(dir.file("draft.dat"), "通知", "08:00:00", "08:00:05",
                              "文件" + dir.file("通知 全校.txt"), "顺序播放"));
    const e2e::Recording rec = e2e::recordProgram(
        pulse, marker, dir.path(), QDateTime(QDate(2026, 12, 14), QTime(7, 59, 57), Qt::UTC),
        FAKETIME_PRELOAD, 15);
    ASSERT_TRUE(rec.markerPlayed) << "paplay could not play the marker";
    ASSERT_TRUE(rec.ranThrough) << "the program ended early";

    // The marker is the first sound; everything is measured from it.
    ASSERT_TRUE(rec.markerHeard()) << "nothing recorded";
    // Seconds of the program's clock after 07:59:57.
    const e2e::Recording::Stretch speech = rec.soundAfter(1.0);
    ASSERT_TRUE(speech.heard) << "no speech after the marker";
    const double from = rec.clockOf(speech.first), to = rec.clockOf(speech.last);
    std::printf("speech from %.3f s to %.3f s of the program's clock after 07:59:57\n", from, to);
    // The reading starts at the first tick after 08:00:00 (4 s) and the stop
    // action at 08:00:05 (8 s) ends it once the sentence being spoken is
    // finished: the longest ("今天下午三点在操场集合，") takes under 3 s. The
    // sound server's latency and the output's last buffer come on top.
    EXPECT_GE(from, 3.85);
    EXPECT_LE(from, 4.9);
    EXPECT_GE(to, 7.5);
    EXPECT_LE(to, 11.5);
    // Speech, with its pauses, fills most of the window.
    EXPECT_GT(speech.share, 0.4);
    // Then silence until the recording ends (15 s): nothing further is read.
    EXPECT_GT(rec.clockOf(rec.loud.size() - 1) - to, 2.5);
}

} // namespace
