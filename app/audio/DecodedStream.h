#pragma once

#include "AudioDecoder.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A decoder running on a thread of its own, a little ahead of playback, into a
// ring that the output drains. The decoding thread sleeps on a condition
// variable and is woken only when the ring has drained to half, so during
// playback it wakes every 1.5 s for one run of decoding (a few long runs cost
// less than many short ones, whose code and data start cold each time), and
// never while the stream is idle.
class DecodedStream {
  public:
    // Frames held ahead of the output during playback (about 3 s).
    static constexpr int kCapacity = 131072;

    // Takes over an opened decoder. Before the first play only `prefill`
    // frames are decoded, so streams that are opened and released at once
    // (the unplayable-file check) cost little. `growing`: the decoder's length
    // grows as its data comes, and may be asked from any thread.
    DecodedStream(std::unique_ptr<AudioDecoder> decoder, int prefill, bool growing = false);
    ~DecodedStream();
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;

    qint64 lengthFrames() const { return m_growing ? m_decoder->lengthFrames() : m_length; }

    // Output side: copies up to `frames` frames; fewer when the decoder is
    // behind or at the end. Never waits for decoding.
    int read(int16_t* out, int frames);
    // Every frame of the file up to its end has been read.
    bool drained();

    // From the first play on, the ring is kept full.
    void setPlaying();
    // Drops what is buffered; decoding goes on from `frame`.
    void seek(qint64 frame);
    // Waits until the prefill (or the end of the file) is buffered, at most `timeout`.
    bool waitPrefilled(std::chrono::milliseconds timeout);
    // The prefill (or the end of the file) is buffered: reading now leaves no gap.
    bool prefilled();

  private:
    void run();
    int64_t fill() const { return m_write - m_read; }
    int64_t highWater() const { return m_playing ? kCapacity : m_prefill; }
    bool prefilledLocked() const { return (m_eof && !m_seekPending) || fill() >= m_prefill; }
    // Moves decoded frames from `m_spill` into the ring as far as they fit.
    void drainSpill();

    std::unique_ptr<AudioDecoder> m_decoder; // used by the decoding thread only
    const qint64 m_length;
    const bool m_growing;
    const int m_prefill;

    std::mutex m_mutex;
    std::condition_variable m_wake;   // the decoding thread waits here
    std::condition_variable m_filled; // waitPrefilled() waits here
    std::vector<int16_t> m_ring;      // ring of frames, interleaved
    int64_t m_read = 0;               // frames read by the output
    int64_t m_write = 0;              // frames written by the decoder
    std::vector<int16_t> m_spill;     // decoded frames that did not fit yet
    size_t m_spillOffset = 0;         // samples of m_spill already moved
    uint64_t m_generation = 0;        // counts seeks; output decoded before one is dropped
    qint64 m_seekTarget = 0;
    bool m_seekPending = false;
    bool m_eof = false;
    bool m_playing = false;
    bool m_stop = false;
    bool m_decoderWaiting = false;

    std::thread m_thread;
};
