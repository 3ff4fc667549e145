/*
 * Checks the colour-text conversion, the sample and circle arithmetic, the falling spectrum bands
 * and the render timer against fixed inputs with worked results. ColourText is tested in both
 * directions over every name it writes, over "$" text and over text it rejects. ScopeMath and
 * SpectrumBands are tested as plain functions over hand-built buffers. RenderTimer is driven
 * through a Player over FakeAudioEngine, and its ticks are counted as timeout signals over a real
 * wait.
 */
#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "widgets/ColourText.h"
#include "widgets/RenderTimer.h"
#include "widgets/ScopeMath.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Pairs a text with a colour whose low byte is red and high byte blue, so clRed is 0x0000FF and
// clBlue is 0xFF0000.
struct Named {
    const char* text;
    quint32 bgr;
};

// Every name the conversion writes, with its colour.
const Named kNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Each name is written for its exact value and read back, and an upper-cased name reads to the
// same value, so reading ignores case.
TEST(ColourText, NamedColoursBothWays) {
    for (const Named& n : kNames) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(ColourText::text(n.bgr), QLatin1String(n.text));
        EXPECT_EQ(ColourText::colour(QLatin1String(n.text)), n.bgr);
        EXPECT_EQ(ColourText::colour(QString::fromLatin1(n.text).toUpper()), n.bgr);
    }
}

// A value with no name is written as "$00" and six hex digits of the value as it stands, so
// 0x563412 becomes "$00563412"; lower-case digits read the same.
TEST(ColourText, OtherColoursAsDollarAndEightDigits) {
    const Named cases[] = {
        {"$000080FF", 0x0080FF}, {"$00563412", 0x563412}, {"$00ABCDEF", 0xABCDEF},
        {"$00000001", 0x000001}, {"$00FFFFFE", 0xFFFFFE},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColourText::text(c.bgr), QLatin1String(c.text));
        EXPECT_EQ(ColourText::colour(QLatin1String(c.text)), c.bgr);
    }
    EXPECT_EQ(ColourText::colour("$00abcdef"), 0xABCDEFu);
    // A named colour read in the "$" form is the same colour.
    EXPECT_EQ(ColourText::colour("$00808000"), 0x808000u);
}

// Only a known name or "$00" with exactly six hex digits is accepted; a wrong length, a nonzero
// first byte, a sign, a space or any other prefix falls back to kDefault, 0x0080FF.
TEST(ColourText, AnythingElseIsOrange) {
    for (const char* text :
         {"", "clOrange", "Teal", "$0080FF", "$0000080FF", "$FF0080FF", "$1F0080FF", "$00G080FF",
          "$+00080FF", "0x000080FF", "33023", "#FF8000", "$ 0080FF0"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ColourText::colour(QLatin1String(text)), 0x0080FFu);
    }
    // kDefault has no name, so it is written in the "$" form.
    EXPECT_EQ(ColourText::text(ColourText::kDefault), "$000080FF");
}

struct SampleCase {
    qint16 left, right;
    int amplitude;
    int expected;
};

// Both channels are summed and scaled by the amplitude, so full scale on both reaches about half
// the amplitude. The result truncates towards zero, so about -12.5 gives -12 and opposite
// full-scale channels cancel to 0.
TEST(ScopeMath, SampleValueAddsBothChannelsAndTruncatesTowardsZero) {
    const SampleCase cases[] = {
        {0, 0, 30, 0},
        {32767, 32767, 30, 14},    // 14.9995
        {-32768, -32768, 30, -15}, // -15.0004
        {32767, 32767, 50, 24},
        {-32768, -32768, 50, -25},
        {16384, 16384, 50, 12},    // 12.5004
        {-16384, -16384, 50, -12}, // not -13
        {32767, -32768, 30, 0},
        {30000, 0, 30, 6}, // one channel alone counts half: 6.87
        {0, -30000, 30, -6},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "+" << c.right << " x" << c.amplitude);
        // Frame 3 of a buffer whose other frames are loud: k counts frames.
        std::vector<qint16> frames(16, 32767);
        // Frame k is read from the interleaved samples at 2k and 2k+1, so frame 3 uses indices 6
        // and 7.
        frames[6] = c.left;
        frames[7] = c.right;
        EXPECT_EQ(ScopeMath::sampleValue(frames.data(), 3, c.amplitude), c.expected);
    }
}

// Point 0 lies at (cx, cy + r). Point 64 should lie a quarter turn on, but sin(1.57) * 30 =
// 29.99999 truncates to 29, giving x = 79. Point 254 still stops short of point 0, and with r = 44
// the same point is (93, 50).
TEST(ScopeMath, CirclePointsTruncateAndStopShortOfAFullTurn) {
    struct Case {
        int i, r;
        QPoint expected;
    };
    const Case cases[] = {
        {0, 30, {50, 80}},   {64, 30, {79, 50}},  // sin(1.57) * 30 = 29.99999
        {128, 30, {50, 21}}, {192, 30, {21, 50}}, // cos(4.71) * 30 = -0.0716
        {254, 30, {49, 79}}, {64, 44, {93, 50}},  {64, 15, {64, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "i " << c.i << " r " << c.r);
        EXPECT_EQ(ScopeMath::circlePoint(c.i, c.r, 50, 50), c.expected);
    }
}

// Band i reads bin 5 + step * i and scales the magnitude by 500 with truncation, capped at the
// maximum height. So 0.1 gives 50, -0.05 gives 25, 0.0039 gives 1, and 1.0 gives 100. Band 128 is
// the last one, so bin 134 is never read.
TEST(SpectrumBands, BandsStartAtTheSixthBinAndTopOutAtTheMaximum) {
    std::vector<float> fft(512, 0.0f);
    for (int b = 0; b < 5; ++b)
        fft[b] = 1.0f; // never shown
    fft[5] = 0.1f;     // band 0: 50
    fft[6] = 1.0f;     // band 1: 500, at most 100
    fft[7] = -0.05f;   // band 2: 25, the magnitude's size
    fft[8] = 0.0039f;  // band 3: 1.95 -> 1
    fft[133] = 0.021f; // band 128, the last: 10
    fft[134] = 1.0f;   // past the last band
    SpectrumBands bands;
    // On the first update both bars and peaks rise straight to the new heights.
    bands.update(fft.data(), int(fft.size()));
    std::array<int, SpectrumBands::kBands> expected{};
    expected[0] = 50;
    expected[1] = 100;
    expected[2] = 25;
    expected[3] = 1;
    expected[128] = 10;
    EXPECT_EQ(bands.bars, expected);
    EXPECT_EQ(bands.peaks, expected);

    // With a step of 2, band i takes bin 5 + 2i.
    SpectrumBands stepped;
    // With step 2, band 64 reads bin 133, and band 2 reads bin 9, which is zero.
    stepped.step = 2;
    stepped.update(fft.data(), int(fft.size()));
    EXPECT_EQ(stepped.bars[0], 50);
    EXPECT_EQ(stepped.bars[1], 25);
    EXPECT_EQ(stepped.bars[64], 10);
    EXPECT_EQ(stepped.bars[2], 0);
}

// After loud frames every band is 50. Each silent frame lowers peaks by 1 and bars by 3, floored
// at 0. After 16 frames the peak is 34 and the bar is 2; one more frame clamps the bar from -1 to
// 0.
TEST(SpectrumBands, PeaksFallOneAFrameAndBarsThreeNeverBelowZero) {
    std::vector<float> loud(512, 0.1f), silent(512, 0.0f), middle(512, 0.081f);
    SpectrumBands bands;
    bands.update(loud.data(), 512);
    struct Step {
        int frames, peak, bar;
    };
    // Heights of every band after so many more silent frames.
    const Step steps[] = {{1, 49, 47}, {1, 48, 44}, {14, 34, 2}, {1, 33, 0},
                          {30, 3, 0},  {3, 0, 0},   {5, 0, 0}};
    for (const Step& s : steps) {
        for (int f = 0; f < s.frames; ++f)
            bands.update(silent.data(), 512);
        SCOPED_TRACE(testing::Message() << "peak " << s.peak << " bar " << s.bar);
        for (int i = 0; i < SpectrumBands::kBands; ++i) {
            ASSERT_EQ(bands.peaks[i], s.peak) << "band " << i;
            ASSERT_EQ(bands.bars[i], s.bar) << "band " << i;
        }
    }
    // A sound below the falling peak lifts the bar at once; the peak keeps falling.
    bands.update(loud.data(), 512);
    for (int f = 0; f < 4; ++f)
        bands.update(silent.data(), 512);
    EXPECT_EQ(bands.peaks[0], 46);
    EXPECT_EQ(bands.bars[0], 38);
    // 0.081 * 500 = 40.5 truncates to 40, which is above the fallen bar of 38. The bar jumps to
    // 40, but the peak of 46 still falls to 45 because 40 is below it.
    bands.update(middle.data(), 512); // 40
    EXPECT_EQ(bands.peaks[0], 45);
    EXPECT_EQ(bands.bars[0], 40);
    // A short FFT counts as silence past its end.
    bands.update(loud.data(), 6);
    EXPECT_EQ(bands.bars[0], 50);
    EXPECT_EQ(bands.bars[1], 37);
}

// The render timer over a player whose engine the test moves.
class RenderTimerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.addFile("/music/a.mp3", 600); }
    // Returns the engine's stream for the player's current channel, so a test can flip its playing
    // flag directly.
    FakeAudioEngine::Stream* current() { return engine.stream(player.channel()); }
    // Whether frames come: waits long enough for several ticks.
    int framesIn(int ms) {
        // Counts timeout emissions during a real wait, so the count depends on the event loop
        // running.
        QSignalSpy spy(&timer, &RenderTimer::timeout);
        QTest::qWait(ms);
        return int(spy.count());
    }

    FakeAudioEngine engine;
    Player player{engine};
    RenderTimer timer{player};
};

// The timer runs only while the area is marked seen and a stream is sounding. Pause, unseen and
// stop each stop it, and resuming or being seen again restarts it.
TEST_F(RenderTimerTest, RunsOnlyWhileSomethingSoundsAndCanBeSeen) {
    EXPECT_FALSE(timer.isActive());
    timer.setSeen(true);
    EXPECT_FALSE(timer.isActive()); // no stream
    player.bassplay("/music/a.mp3", 100);
    EXPECT_TRUE(timer.isActive());
    EXPECT_GE(framesIn(200), 2);

    player.mp3_pauseClick();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(framesIn(100), 0);
    player.mp3_playerClick();
    EXPECT_TRUE(timer.isActive());

    timer.setSeen(false);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(framesIn(100), 0);
    timer.setSeen(true);
    EXPECT_TRUE(timer.isActive());

    player.mp3_stopClick();
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(timer.sounding());
}

// Nothing reports the end of the stream. The timer must notice at its next tick and stop without
// emitting timeout, so no frames are counted.
TEST_F(RenderTimerTest, AStreamThatEndsStopsTheTimerAtItsNextTick) {
    timer.setSeen(true);
    player.bassplay("/music/a.mp3", 100);
    ASSERT_TRUE(timer.isActive());
    current()->playing = false; // played to its end: nobody is told
    EXPECT_EQ(framesIn(150), 0);
    EXPECT_FALSE(timer.isActive());
    // The next start brings it back.
    player.bassplay1("/music/a.mp3", 100);
    EXPECT_TRUE(timer.isActive());
}

// A stream that is still playing is not enough: the player's paused flag alone makes sounding
// false and keeps the timer off.
TEST_F(RenderTimerTest, APausedFlagWithoutAStoppedStreamDrawsNothing) {
    timer.setSeen(true);
    player.bassplay("/music/a.mp3", 100);
    player.setpaused(true);
    EXPECT_TRUE(current()->playing);
    EXPECT_FALSE(timer.sounding());
    EXPECT_FALSE(timer.isActive());
}

} // namespace
