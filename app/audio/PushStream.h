#pragma once

#include "AudioDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct soxr;

// The samples of a stream that its caller puts in as it goes (the speech of a
// reading): 16-bit PCM at the caller's rate, one or two channels. The engine
// puts; the stream's decoding thread reads, and waits while there is nothing
// to read. What has been read is kept a few seconds, so that a pause, which
// takes back what the output held, can go back to the frame last heard.
class PushFeed {
  public:
    PushFeed(int rate, int channels);

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }

    // Appends whole frames; false after end() or close().
    bool put(const int16_t* samples, int frames);
    // No more data: once what was put has been read, read() says so.
    bool end();
    // The stream goes: a waiting read() returns and every later one says end.
    void close();
    // A waiting read() returns with nothing (the decoder has a jump to make).
    void wake();

    // Output frames (at the output's rate) of everything put so far.
    int64_t outputFrames() const { return m_outputFrames.load(); }

    // Up to `frames` frames from the read position, with `wait` waiting until
    // there are some. 0: woken, or none there without waiting; -1: the data
    // has ended and all of it was read.
    int read(int16_t* out, int frames, bool wait);
    // The next read starts at input frame `frame`, as near as what is kept allows.
    void seek(int64_t frame);

  private:
    void trim(); // drops what lies well behind the read position; lock held

    const int m_rate;
    const int m_channels;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int16_t> m_data; // frames from m_base on
    int64_t m_base = 0;
    int64_t m_put = 0;  // frames put
    int64_t m_read = 0; // next frame to read
    bool m_ended = false;
    bool m_closed = false;
    bool m_woken = false;
    std::atomic<int64_t> m_outputFrames{0};
};

// Decodes a PushFeed for the engine's decoding thread: resampled by libsoxr to
// 44100 Hz stereo. Where the data runs out the resampler hands out all it
// holds, so that everything put is heard without waiting for more; the next
// data starts it afresh (the seam falls where the caller ran dry: between two
// sentences, where the caller puts a sentence at a time).
class PushDecoder final : public AudioDecoder {
  public:
    // nullptr for a rate or channel count the resampler cannot take.
    static std::unique_ptr<PushDecoder> open(std::shared_ptr<PushFeed> feed);
    ~PushDecoder() override;

    // Grows as data is put; safe from any thread.
    int64_t lengthFrames() const override { return m_feed->outputFrames(); }
    // Waits for data; false once the data has ended and all of it was decoded.
    bool decode(std::vector<int16_t>& out) override;
    void seek(int64_t frame) override;

  private:
    explicit PushDecoder(std::shared_ptr<PushFeed> feed);
    void append(const float* in, size_t frames, std::vector<int16_t>& out);
    // Hands out what the resampler holds and makes it ready for new data.
    void flush(std::vector<int16_t>& out);

    std::shared_ptr<PushFeed> m_feed;
    soxr* m_resampler = nullptr; // none at 44100 Hz
    std::vector<int16_t> m_in;
    std::vector<float> m_float;
    std::vector<float> m_resampled;
    int64_t m_discard = 0; // output frames before the target of a jump
    bool m_primed = false; // the resampler holds data not yet handed out
    bool m_eof = false;
};
