#pragma once

#include "Visualiser.h"

#include <QtGlobal>

// The circle scope: 254 samples around a circle whose radius swings with the
// sound. Lines joins them, Solid draws spokes from the centre, Pixels sets
// the rim points alone.
class TCircleScope : public Visualiser {
  public:
    TCircleScope(int width, int height) : Visualiser(width, height) {}

    int amplitude = 30;
    int baseRadius = 30;
    int step = 2;

    // samples: interleaved stereo 16-bit frames, at least 254 * step + 1 of
    // them; (x, y) is the centre.
    void draw(PaintFrame& box, const qint16* samples, int x, int y);
};
