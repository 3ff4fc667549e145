// The real program, under a faked wall clock, plays a timed radio entry from
// a station on loopback into a private PulseAudio null sink: the recording
// holds the station's tone from one second after the entry's start until its
// end, and silence afterwards; the trigger loop's rule against other sounds
// in a radio window never cuts the station itself.
#include "audio/RadioStation.h"
#include "support/RecordedProgram.h"
#include "support/TempFolder.h"


namespace {

TEST(RadioEndToEnd, ATimedStationIsHeardThroughItsWindowAndStopsAtItsEnd) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    RadioStation station;
    SoundFiles files;
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    ASSERT_TRUE(e2e::addEntry(dir.file("draft.dat"), "广播", "08:00:00", "08:00:06",
                              "电台" + station.url("/live.mp3")));
    const e2e::Recording rec = e2e::recordProgram(
        pulse, marker, dir.path(), QDateTime(QDate(2026, 12, 14), QTime(7, 59, 57), Qt::UTC),
        FAKETIME_PRELOAD, 13);
    ASSERT_TRUE(rec.markerPlayed) << "paplay could not play the marker";
    ASSERT_TRUE(rec.ranThrough) << "the program ended early";
    EXPECT_EQ(station.requests("/live.mp3"), 1) << "one connection for the whole window";

    ASSERT_TRUE(rec.markerHeard()) << "nothing recorded";
    // Seconds of the program's clock after 07:59:57.
    const e2e::Recording::Stretch heard = rec.soundAfter(1.0);
    ASSERT_TRUE(heard.heard) << "the station was never heard";
    const double from = rec.clockOf(heard.first), to = rec.clockOf(heard.last);
    std::printf("station heard from %.3f s to %.3f s of the program's clock after 07:59:57\n",
                from, to);
    // The station starts at the first tick after 08:00:00 (4 s), within the
    // second of buffering it gets, and the stop action at 08:00:06 (9 s) ends it.
    EXPECT_GE(from, 3.85);
    EXPECT_LE(from, 6.0);
    EXPECT_GE(to, 8.5);
    EXPECT_LE(to, 9.7);
    // The tone is never cut in between.
    EXPECT_GT(heard.share, 0.97);
    // Silence after the stop until the recording ends.
    EXPECT_GT(rec.clockOf(rec.loud.size() - 1), 11.0);
}

} // namespace
