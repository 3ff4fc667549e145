#pragma once

#include <QPoint>
#include <QtGlobal>
#include <array>

// The arithmetic of the three drawings, apart from any bitmap.
namespace ScopeMath {

// Frame k of interleaved stereo 16-bit samples (left first): left + right,
// scaled so that both channels at full scale give the amplitude:
// trunc(s / 131070 * amplitude).
int sampleValue(const qint16* frames, int k, int amplitude);

// Point i of a circle of radius r around (x, y). The angle i / 256 * 6.28 is
// kept in single precision, so the last points stop just short of a full turn.
QPoint circlePoint(int i, int r, int x, int y);

// A spectrum band's height from its FFT magnitude: trunc(|v| * 500), at most maxHeight.
int bandHeight(float v, int maxHeight);

} // namespace ScopeMath

// The spectrum's bands: the five lowest FFT bins are never shown; band i takes
// bin 5 + i * step. Each frame a band's bar and peak jump up to a louder
// height and otherwise fall by their own step, so peaks linger above the bars.
class SpectrumBands {
  public:
    static constexpr int kBands = 129;
    static constexpr int kFirstBin = 5;

    int maxHeight = 100;
    int step = 1;
    int peakFall = 1;
    int barFall = 3;
    std::array<int, kBands> peaks{};
    std::array<int, kBands> bars{};

    // magnitudes: the bins of one FFT, `bins` of them; bins past the end count as silence.
    void update(const float* magnitudes, int bins);
};
