#pragma once

// Sample buffers, colours and pixel checks shared by the visualiser tests.

#include "widgets/PaintFrame.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace scopes {

inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(0xFF, 0xFF, 0xFF);
inline const QColor kTeal(0x00, 0x80, 0x80);
inline const QColor kOrange(0xFF, 0x80, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline constexpr int W = PaintFrame::kWidth, H = PaintFrame::kHeight;

// 512 frames (2048 bytes), both channels f(k).
inline std::vector<qint16> frames(const std::function<int(int)>& f) {
    std::vector<qint16> v(1024);
    for (int k = 0; k < 512; ++k)
        v[2 * k] = v[2 * k + 1] = qint16(f(k));
    return v;
}
inline const std::vector<qint16> kSilence = frames([](int) { return 0; });
inline const std::vector<qint16> kHigh = frames([](int) { return 32767; });
inline const std::vector<qint16> kLow = frames([](int) { return -32768; });
// A sine of amplitude 16384 and a period of 64 frames.
inline int sineAt(int k) {
    return int(std::lround(16384 * std::sin(2 * M_PI * k / 64)));
}
inline const std::vector<qint16> kSine = frames(sineAt);

inline std::vector<float> fftOf(float v) {
    return std::vector<float>(512, v);
}

// Drawn as the main window sets the visualisers up: teal ground, orange pen.
template <class V> void dress(V& v, int mode) {
    v.backColor = kTeal;
    v.penColor = kOrange;
    v.mode = mode;
}

using Points = std::vector<QPoint>;

inline void expectColour(const QImage& image, const Points& points, const QColor& colour) {
    for (const QPoint& p : points)
        EXPECT_EQ(image.pixelColor(p), colour) << "at " << p.x() << "," << p.y();
}

// The colours of column x from row `from` to row `to`, both included.
inline void expectColumn(const QImage& image, int x, int from, int to,
                         const QColor& colour) {
    for (int y = from; y <= to; ++y)
        ASSERT_EQ(image.pixelColor(x, y), colour) << "at " << x << "," << y;
}

inline int countOf(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace scopes
