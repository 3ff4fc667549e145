/*
 * Moves the band heights on by one FFT, draws the 129 bands upward from the line y + height, then
 * presents the frame.
 */
#include "TSpectrum.h"

void TSpectrum::draw(PaintFrame& box, const float* fft, int bins, int x, int y) {
    begin();
    bands.update(fft, bins);
    const int base = y + height();
    const QRgb peak = peakColor.rgb();
    for (int i = 0; i < SpectrumBands::kBands; ++i) {
        const int bar = bands.bars[i];
        const int top = bands.peaks[i];
        switch (mode) {
        case Lines:
            moveTo(x + i, base);
            lineTo(x + i, base - bar, pen());
            if (showPeaks)
                setPixel(x + i, base - top, pen());
            break;
        case Solid: {
            // Solid bands sit barWidth + 1 apart: with barWidth 5, band i starts at x + 6i and
            // fills five columns, since fillRect and lineTo both leave out the right end.
            const int left = x + i * (barWidth + 1);
            const int right = left + barWidth;
            if (showPeaks) {
                moveTo(left, base - top);
                lineTo(right, base - top, peak);
            }
            fillRect(left, base - bar, right, base, pen());
            break;
        }
        default:
            setPixel(x + i, base - bar, pen());
            if (showPeaks)
                setPixel(x + i, base - top, pen());
            break;
        }
    }
    end(box);
}
