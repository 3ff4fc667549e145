#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// One open sound device of the output. From its opening until it is
// destroyed it asks for sound through its fill function, on a thread of its
// own.
class OutputDevice {
  public:
    using Clock = std::chrono::steady_clock;
    // Fills `frames` frames of 16-bit stereo at 44100 Hz, handed over as
    // silence, that will be heard from `heard` on.
    using Fill = std::function<void(int16_t* out, int frames, Clock::time_point heard)>;

    virtual ~OutputDevice() = default; // closes the device
    // The sound server or the device went away.
    virtual bool lost() const = 0;
    // Sound handed over and not yet heard can be taken back (discard()).
    virtual bool discards() const = 0;
    // Takes back what was handed over and is not yet heard, where the device can.
    virtual void discard() = 0;
    // Runs `f` while no fill is in progress. With `discardFirst`, what was
    // handed over is taken back first, so that the next fill is heard at once.
    virtual void between(const std::function<void()>& f, bool discardFirst) = 0;
};
