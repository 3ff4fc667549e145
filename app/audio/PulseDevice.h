#pragma once

#include "OutputDevice.h"

#include <atomic>
#include <memory>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// A playback stream on the sound server (PulseAudio, or PipeWire's pulse
// server) through libpulse. The server holds up to 0.56 s of sound and asks
// for the next 0.14 s at a time, so both the program and the server wake
// about seven times a second during playback; a stop or a change of stream
// takes back what is queued (pa_stream_flush), so the change is heard at once
// instead of after the queue. (A queue of 0.37 s in requests of 0.09 s cost
// the server half as much CPU again.)
class PulseDevice final : public OutputDevice {
  public:
    static constexpr int kQueueFrames = 24576;
    static constexpr int kRequestFrames = 6144;

    // nullptr when no sound server answers within `timeoutMs`. `lost` is
    // called (on libpulse's thread) when the server goes away later.
    static std::unique_ptr<PulseDevice> open(Fill fill, std::function<void()> lost,
                                             int timeoutMs = 2000);
    ~PulseDevice() override;

    bool lost() const override { return m_lost.load(); }
    bool discards() const override { return true; }
    void discard() override;
    void between(const std::function<void()>& f, bool discardFirst) override;

  private:
    PulseDevice(Fill fill, std::function<void()> lost);
    bool connect(int timeoutMs);
    void flushLocked();
    void lose();

    static void onContextState(pa_context* c, void* self);
    static void onStreamState(pa_stream* s, void* self);
    static void onWrite(pa_stream* s, size_t bytes, void* self);

    Fill m_fill;
    std::function<void()> m_onLost;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_ready = false; // set once the stream is playing; the main loop's lock guards it
    bool m_timedOut = false;
    std::atomic<bool> m_lost{false};
    std::vector<int16_t> m_buffer; // the main loop's thread only
};
