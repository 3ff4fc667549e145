#pragma once

#include "Visualiser.h"

#include <QtGlobal>

// The waveform: 256 samples from left to right about a middle line. Lines
// joins them, Solid draws each as a stroke from the middle line, Pixels sets
// the points alone.
class TOcilloScope : public Visualiser {
  public:
    TOcilloScope(int width, int height) : Visualiser(width, height) {}

    int amplitude = 50;
    int step = 1;

    // samples: interleaved stereo 16-bit frames, at least 256 * step + 1 of
    // them; x is the left end, y the middle line.
    void draw(PaintFrame& box, const qint16* samples, int x, int y);
};
