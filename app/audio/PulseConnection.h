#pragma once

#include <functional>

#include <QString>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;
struct pa_sink_info;
struct pa_source_info;

// A short-lived connection to the sound server (PulseAudio, or PipeWire's
// pulse server) through libpulse's threaded main loop. Every wait is bounded
// by one deadline for the whole connection, so a missing or hung server costs
// at most that long and nothing else happens.
class PulseConnection {
  public:
    explicit PulseConnection(int timeoutMs = 2000);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool connected() const { return m_ready; }

    // Channels of a sink or source ("@DEFAULT_SINK@", "@DEFAULT_SOURCE@" or a
    // name); 0 when there is no such device or no answer.
    int sinkChannels(const QString& sink);
    int sourceChannels(const QString& source);
    // `volume` in the server's units (PA_VOLUME_NORM is 100 %) on every channel.
    bool setSinkVolume(const QString& sink, int channels, unsigned volume);
    bool setSinkMute(const QString& sink, bool mute);
    bool setSourceMute(const QString& source, bool mute);

  private:
    // Waits (main loop locked) until `op` has finished or the deadline passed.
    bool finish(pa_operation* op);
    // Starts one operation that reports success (under the main loop's lock)
    // and waits for its answer.
    bool succeeds(const std::function<pa_operation*()>& start);
    void waitLocked();

    static void onState(pa_context* c, void* self);
    static void onSuccess(pa_context* c, int success, void* self);
    static void onSinkInfo(pa_context* c, const pa_sink_info* i, int eol, void* self);
    static void onSourceInfo(pa_context* c, const pa_source_info* i, int eol, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
    bool m_timedOut = false;
    bool m_success = false;
    int m_channels = 0;
};
