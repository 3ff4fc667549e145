/*
 * Draws each visualiser straight into its bitmap from fixed sample buffers (silence, full scale,
 * full-scale negative, sine) and from flat FFTs, using shared helpers. dress sets the mode, and
 * the checks expect an orange pen on a teal background. Each test names pixels or column ranges
 * that must hold the pen colour or the background, for each mode and loudness.
 */
#include "VisualiserSamples.h"
#include "widgets/PaintFrame.h"
#include "widgets/TCircleScope.h"
#include "widgets/TOcilloScope.h"
#include "widgets/TSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace scopes;

// Lists pixels that must show the pen colour and pixels that must keep the background.
struct CircleCase {
    const char* name;
    const std::vector<qint16>* samples;
    int mode;
    Points pen, back;
};

// Drawing is centred at (50, 50). Silence in lines mode rings at the base radius of 30, for
// example (50, 80). Full scale adds 14 for a radius of 44, giving (93, 50); full-scale negative
// subtracts 15 for a radius of 15, giving (64, 50). Each draw also hands the bitmap to the box.
TEST(Visualisers, CircleOfEachModeAndLoudness) {
    const CircleCase cases[] = {
        {"silence, lines",
         &kSilence,
         0,
         {{50, 80}, {79, 50}, {50, 21}, {21, 50}},
         {{50, 50}, {65, 50}, {50, 95}, {0, 0}}},
        {"silence, solid",
         &kSilence,
         1,
         {{50, 50}, {65, 50}, {50, 65}, {35, 50}},
         {{50, 95}, {0, 0}, {90, 50}}},
        {"silence, pixels",
         &kSilence,
         2,
         {{79, 50}, {50, 21}, {21, 50}, {50, 79}},
         {{50, 50}, {65, 50}, {50, 80}}},
        {"full scale, lines", &kHigh, 0, {{93, 50}, {50, 94}, {50, 7}}, {{79, 50}, {50, 50}}},
        {"full scale negative, lines", &kLow, 0, {{64, 50}, {50, 65}}, {{79, 50}, {50, 50}}},
    };
    PaintFrame box;
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCircleScope scope(W, H);
        dress(scope, c.mode);
        scope.draw(box, c.samples->data(), 50, 50);
        expectColour(scope.bitmap(), c.pen, kOrange);
        expectColour(scope.bitmap(), c.back, kTeal);
        EXPECT_EQ(box.frame(), &scope.bitmap());
    }
}

TEST(Visualisers, WaveformOfEachModeAndLoudness) {
    PaintFrame box;
    TOcilloScope wave(W, H);
    auto draw = [&](const std::vector<qint16>& s, int mode) {
        dress(wave, mode);
        wave.draw(box, s.data(), 0, 50);
        return wave.bitmap();
    };
    // Silence in lines: the middle line; in solid mode strokes of no length draw nothing.
    QImage image = draw(kSilence, 0);
    for (int x = 0; x < W; ++x) {
        expectColumn(image, x, 50, 50, kOrange);
        expectColumn(image, x, 49, 49, kTeal);
        expectColumn(image, x, 51, 51, kTeal);
    }
    EXPECT_EQ(countOf(draw(kSilence, 1), kTeal), W * H);

    // Full scale: strokes from the middle line, the far end left out.
    image = draw(kHigh, 1); // 24
    expectColumn(image, 0, 0, H - 1, kTeal);
    for (int x = 1; x < W; ++x) {
        expectColumn(image, x, 50, 73, kOrange);
        expectColumn(image, x, 74, 74, kTeal);
        expectColumn(image, x, 49, 49, kTeal);
    }
    // Full-scale negative gives -25, so strokes cover rows 26 to 50 and leave out row 25.
    image = draw(kLow, 1); // -25
    for (int x = 1; x < W; ++x) {
        expectColumn(image, x, 26, 50, kOrange);
        expectColumn(image, x, 25, 25, kTeal);
        expectColumn(image, x, 51, 51, kTeal);
    }

    // A sine: one point a column in pixels; the line passes every point.
    auto row = [](int x) { return 50 + int(std::trunc(2.0 * sineAt(x) / 131070 * 50)); };
    image = draw(kSine, 2);
    // Pixel mode plots one point per column from x = 1, giving W - 1 points, while line mode also
    // reaches column 0.
    EXPECT_EQ(countOf(image, kOrange), W - 1);
    for (int x = 1; x < W; ++x)
        expectColumn(image, x, row(x), row(x), kOrange);
    image = draw(kSine, 0);
    for (int x = 0; x < W; ++x)
        expectColumn(image, x, row(x), row(x), kOrange);
    EXPECT_EQ(image.pixelColor(16, 50), kTeal); // the crest is 12 rows away
}

// Draws bands from x = 2 with a y offset of -2, so the bottom line is row H - 2.
class SpectrumDrawTest : public ::testing::Test {
  protected:
    const QImage& draw(const std::vector<float>& fft, int mode) {
        dress(spectrum, mode);
        spectrum.draw(box, fft.data(), int(fft.size()), 2, -2);
        return spectrum.bitmap();
    }
    PaintFrame box;
    TSpectrum spectrum{W, H};
    const int base = H - 2; // y offset -2
};

// In solid mode each band is a 5-pixel bar plus a 1-pixel gap, so band 33 starts at 200. With
// silence the yellow peaks lie on the bottom line and the gaps stay teal. At 50 the bar covers its
// own peak. One silent frame later the peak is at 49 and the bar at 47; after 16 more frames the
// peak is at 33 and no bar is left.
TEST_F(SpectrumDrawTest, SolidBandsAreSixPixelsWithYellowPeaks) {
    // Silence: no bars, the peaks lie on the bottom line.
    QImage image = draw(fftOf(0), 1);
    expectColour(image, {{2, base}, {6, base}, {8, base}, {200, base}}, kYellow);
    expectColour(image, {{7, base}, {1, base}, {2, base - 1}, {2, base + 1}}, kTeal);

    // 0.1 gives 50: bars and peaks equal, the bar covers the peak.
    image = draw(fftOf(0.1f), 1);
    for (int band = 0; band < 34; ++band) {
        const int left = 2 + 6 * band;
        for (int x = left; x < left + 5; ++x) {
            expectColumn(image, x, base - 50, base - 1, kOrange);
            expectColumn(image, x, base - 51, base - 51, kTeal);
            expectColumn(image, x, base, H - 1, kTeal);
        }
        if (left + 5 < W)
            expectColumn(image, left + 5, 0, H - 1, kTeal);
    }
    // Silence again: the bar falls three rows, the peak one.
    image = draw(fftOf(0), 1);
    expectColumn(image, 2, base - 49, base - 49, kYellow);
    expectColumn(image, 2, base - 48, base - 48, kTeal);
    expectColumn(image, 2, base - 47, base - 1, kOrange);
    for (int f = 0; f < 16; ++f)
        image = draw(fftOf(0), 1);
    expectColumn(image, 4, base - 33, base - 33, kYellow);
    expectColumn(image, 4, base - 32, H - 1, kTeal);
}

// Lines and pixels use one column per band, x = 2 to 130 for the 129 bands. A line of height 50
// covers rows base down to base - 49, with the peak one row above it. Pixels mode draws only the
// bar top and the peak, two pixels per band.
TEST_F(SpectrumDrawTest, LinesAndPixelsDrawOneColumnABand) {
    QImage image = draw(fftOf(0.1f), 0);
    for (int x = 2; x <= 130; ++x) {
        expectColumn(image, x, base - 49, base, kOrange);
        expectColumn(image, x, base - 50, base - 50, kOrange); // the peak
        expectColumn(image, x, 0, base - 51, kTeal);
    }
    expectColumn(image, 131, 0, H - 1, kTeal);
    expectColumn(image, 1, 0, H - 1, kTeal);

    image = draw(fftOf(0), 0); // bar 47, peak 49
    expectColumn(image, 2, base - 46, base, kOrange);
    expectColumn(image, 2, base - 48, base - 47, kTeal);
    expectColumn(image, 2, base - 49, base - 49, kOrange);

    image = draw(fftOf(0), 2); // bar 44, peak 48
    for (int x = 2; x <= 130; ++x) {
        expectColumn(image, x, base - 48, base - 48, kOrange);
        expectColumn(image, x, base - 44, base - 44, kOrange);
    }
    EXPECT_EQ(countOf(image, kOrange), 2 * 129);
}

// The five lowest bins never reach a band, even at 1.0. A flat 1.0 caps every bar at 100, which
// fills band 0's first column up to row 0.
TEST_F(SpectrumDrawTest, LowestBinsAreNeverShownAndLoudBandsStopAtTheTop) {
    std::vector<float> low = fftOf(0);
    for (int b = 0; b < 5; ++b)
        low[b] = 1.0f;
    const QImage image = draw(low, 1);
    EXPECT_EQ(countOf(image, kOrange), 0);
    EXPECT_EQ(spectrum.bands.bars, (std::array<int, SpectrumBands::kBands>{}));

    const QImage loud = draw(fftOf(1.0f), 1);
    expectColumn(loud, 2, 0, base - 1, kOrange);
    EXPECT_EQ(spectrum.bands.bars[0], 100);
}

} // namespace
