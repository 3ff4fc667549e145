/*
 * Draws one waveform frame: sample i * step, for i from 0 to 256, is plotted at x + i and y plus
 * its scaled value in the current mode, and the frame is then presented.
 */
#include "TOcilloScope.h"

#include "ScopeMath.h"

void TOcilloScope::draw(PaintFrame& box, const qint16* samples, int x, int y) {
    begin();
    moveTo(x, y + ScopeMath::sampleValue(samples, 0, amplitude));
    for (int i = 1; i <= 256; ++i) {
        const int px = x + i;
        const int py = y + ScopeMath::sampleValue(samples, i * step, amplitude);
        switch (mode) {
        case Lines:
            lineTo(px, py, pen());
            break;
        case Solid:
            moveTo(px, y);
            lineTo(px, py, pen());
            break;
        default:
            setPixel(px, py, pen());
            break;
        }
    }
    end(box);
}
