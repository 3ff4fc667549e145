#pragma once

#include "ScopeMath.h"
#include "Visualiser.h"

// The spectrum: 129 bands from the sixth FFT bin up, each a bar with a peak
// above it that falls more slowly. Lines draws one-pixel bars, Solid bars
// of barWidth pixels with a gap of one and the peaks as short lines in the
// peak colour, Pixels one point at the bar's top and one at the peak.
class TSpectrum : public Visualiser {
  public:
    TSpectrum(int width, int height) : Visualiser(width, height) {}

    // maxHeight (100), step (1), peakFall (1), barFall (3), and the heights.
    SpectrumBands bands;
    QColor peakColor = QColor(0xFF, 0xFF, 0x00);
    bool showPeaks = true;
    int barWidth = 5;

    // fft: `bins` magnitudes of one FFT; the bands stand on the line y + height.
    void draw(PaintFrame& box, const float* fft, int bins, int x, int y);
};
