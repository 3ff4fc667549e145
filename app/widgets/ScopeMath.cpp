/*
 * The visualisers' arithmetic, plus the per-frame step of the spectrum bands, where a louder
 * height is taken at once and a quieter one is approached by a fixed fall.
 */
#include "ScopeMath.h"

#include <cmath>

namespace ScopeMath {

int sampleValue(const qint16* frames, int k, int amplitude) {
    const int s = int(frames[2 * k]) + int(frames[2 * k + 1]);
    // With frames 1000 and 3000 and amplitude 50, s is 4000, and 4000 / 131070 * 50 ≈ 1.53
    // truncates to 1; negative sums truncate toward zero.
    return int(std::trunc(double(s) / 131070.0 * amplitude));
}

QPoint circlePoint(int i, int r, int x, int y) {
    const float theta = float(double(i) / 256.0 * 6.28);
    return QPoint(x + int(std::trunc(std::sin(double(theta)) * r)),
                  y + int(std::trunc(std::cos(double(theta)) * r)));
}

int bandHeight(float v, int maxHeight) {
    const double h = std::fabs(double(v)) * 500.0;
    if (std::isnan(h))
        return 0;
    // Capped before the conversion, so that no magnitude can overflow it.
    if (h >= double(maxHeight))
        return maxHeight;
    return int(std::trunc(h));
}

} // namespace ScopeMath

namespace {
void follow(int& height, int h, int fall) {
    // With barFall 3 and peakFall 1, a bar and a peak both at 40 that now measure 10 become 37 and
    // 39.
    height = h >= height ? h : height - fall;
    if (height < 0)
        height = 0;
}
} // namespace

void SpectrumBands::update(const float* magnitudes, int bins) {
    for (int i = 0; i < kBands; ++i) {
        const int bin = kFirstBin + i * step;
        const int h = ScopeMath::bandHeight(bin < bins ? magnitudes[bin] : 0.0f, maxHeight);
        follow(peaks[i], h, peakFall);
        follow(bars[i], h, barFall);
    }
}
