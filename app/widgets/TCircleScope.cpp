/*
 * Draws one circle-scope frame: sample i * step, for i from 0 to 254, gives the radius at angle i
 * / 256 * 6.28, and mode decides how the points are drawn.
 */
#include "TCircleScope.h"

#include "ScopeMath.h"

void TCircleScope::draw(PaintFrame& box, const qint16* samples, int x, int y) {
    begin();
    const int r0 = ScopeMath::sampleValue(samples, 0, amplitude) + baseRadius;
    moveTo(x, y + r0);
    for (int i = 1; i <= 254; ++i) {
        const int r = ScopeMath::sampleValue(samples, i * step, amplitude) + baseRadius;
        const QPoint p = ScopeMath::circlePoint(i, r, x, y);
        switch (mode) {
        case Lines:
            lineTo(p, pen());
            break;
        case Solid:
            moveTo(x, y);
            lineTo(p, pen());
            break;
        default:
            setPixel(p, pen());
            break;
        }
    }
    // Closes the ring at the first rim point; in Pixels mode the position is still there, so this
    // draws nothing.
    lineTo(x, y + r0, pen());
    end(box);
}
