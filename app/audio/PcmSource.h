#pragma once

#include <cstdint>

// The samples of a sound file as a decoding library gives them: interleaved
// floats, full scale at 1.0, at the file's own rate, one or two channels.
class PcmSource {
  public:
    virtual ~PcmSource() = default;

    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // Frames of the whole file; a damaged file may end sooner.
    virtual int64_t frames() const = 0;
    // Reads up to `frames` frames into `out`; 0 at the end of the file.
    virtual int read(float* out, int frames) = 0;
    // The next read starts at `frame`; false when the file cannot go there.
    virtual bool seek(int64_t frame) = 0;
};
