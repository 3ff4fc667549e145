#pragma once

#include "DecodedStream.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

// One stream of the engine: its decoder, its volume, and the account of what
// the output has taken from it. The output takes a buffer at a time and says
// when its first frame will be heard; the position moves through the buffers
// with the clock, so the progress display and the visualisers follow the
// sound instead of jumping a buffer at a time.
//
// Every member except the volume is guarded by the engine's lock.
class PlaybackChannel {
  public:
    using Clock = std::chrono::steady_clock;
    // Frames of played output kept for sample and FFT data: what the output
    // holds ahead of the ear plus the FFT window, rounded up.
    static constexpr int kHistory = 65536;

    explicit PlaybackChannel(std::unique_ptr<DecodedStream> stream);

    DecodedStream& stream() { return *m_stream; }
    qint64 lengthFrames() const { return m_stream->lengthFrames(); }

    void setVolume(float v) { m_volume.store(v, std::memory_order_relaxed); }
    float volume() const { return m_volume.load(std::memory_order_relaxed); }

    bool mixing() const { return m_mixing; }
    // Joins or leaves the output's mix. `discarded`: the output took back
    // what it held, so the stream goes back to the frame heard at `now` (and
    // decodes again from there).
    void start();
    void stop(Clock::time_point now, bool discarded);

    // The last start found no output device; cleared by the next start.
    bool outputFailed() const { return m_outputFailed; }
    void setOutputFailed(bool on) { m_outputFailed = on; }

    // Output side: takes up to `frames` frames for a buffer heard from `heard` on.
    int take(int16_t* out, int frames, Clock::time_point heard);
    // The stream has played to its end; `heard` is when its last frames will have played.
    void finish(Clock::time_point heard);

    // The frame playing now, between 0 and the length.
    qint64 positionFrames(Clock::time_point now) const;
    bool active(Clock::time_point now) const;
    void seek(qint64 frame);

    // The `frames` frames that end at the frame playing now (silence where
    // nothing has been played yet).
    void recent(int16_t* out, int frames, Clock::time_point now) const;

    // All but `slack` frames of what was handed to the output have been
    // heard: after those, what the output holds for the stream is silence.
    bool caughtUp(Clock::time_point now, int slack) const {
        return playingFrame(now) + slack >= m_handed;
    }

  private:
    qint64 playingFrame(Clock::time_point now) const;

    // A buffer handed to the output: its first frame and when that is heard.
    struct Chunk {
        qint64 frame;
        int frames;
        Clock::time_point heard;
    };

    std::unique_ptr<DecodedStream> m_stream;
    std::atomic<float> m_volume{1.0f};
    bool m_mixing = false;
    bool m_ended = false;
    bool m_outputFailed = false;
    Clock::time_point m_endHeard;
    qint64 m_handed = 0;        // frames handed to the output (position space)
    qint64 m_historyFrom = 0;   // first frame held in m_history
    std::deque<Chunk> m_chunks; // handed and perhaps not yet heard, oldest first
    std::vector<int16_t> m_history;
};
