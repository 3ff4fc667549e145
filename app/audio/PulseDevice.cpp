#include "PulseDevice.h"

#include <pulse/pulseaudio.h>

#include <cstring>

PulseDevice::PulseDevice(Fill fill, std::function<void()> lost)
    : m_fill(std::move(fill)), m_onLost(std::move(lost)) {}

std::unique_ptr<PulseDevice> PulseDevice::open(Fill fill, std::function<void()> lost,
                                               int timeoutMs) {
    std::unique_ptr<PulseDevice> d(new PulseDevice(std::move(fill), std::move(lost)));
    if (!d->connect(timeoutMs))
        return nullptr;
    return d;
}

bool PulseDevice::connect(int timeoutMs) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new(api, "Belvora");
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &PulseDevice::onContextState, this);
    // Never start a sound server of our own.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return false;
    pa_threaded_mainloop_lock(m_loop);
    // One deadline for the connection and the stream together.
    pa_time_event* deadline = pa_context_rttime_new(
        m_context, pa_rtclock_now() + pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            auto* d = static_cast<PulseDevice*>(self);
            d->m_timedOut = true;
            pa_threaded_mainloop_signal(d->m_loop, 0);
        },
        this);
    auto waitFor = [this](auto ready) {
        while (!ready() && !m_timedOut && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            pa_threaded_mainloop_wait(m_loop);
        return ready();
    };
    bool ok = waitFor([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; });
    if (ok) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, 44100, 2};
        m_stream = pa_stream_new(m_context, "Belvora", &format, nullptr);
        ok = m_stream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(m_stream, &PulseDevice::onStreamState, this);
        pa_stream_set_write_callback(m_stream, &PulseDevice::onWrite, this);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = kQueueFrames * 4;
        attr.prebuf = uint32_t(-1);
        attr.minreq = kRequestFrames * 4;
        attr.fragsize = uint32_t(-1);
        // The sink's own buffer follows the queue: (queue - 2 requests) / 2,
        // 0.14 s. A queue of no more than two requests would leave the sink
        // at its shortest latency, waking the server thousands of times a
        // second. Timing information tells when a frame written now is heard.
        const auto flags = pa_stream_flags_t(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) == 0 &&
             waitFor([this] {
                 const pa_stream_state_t s = pa_stream_get_state(m_stream);
                 return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
             }) &&
             pa_stream_get_state(m_stream) == PA_STREAM_READY;
    }
    api->time_free(deadline);
    m_ready = ok;
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

PulseDevice::~PulseDevice() {
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_stream) {
        // Whatever is still queued goes with the stream.
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseDevice::flushLocked() {
    if (m_lost.load() || !m_stream)
        return;
    // The server drops the queue and asks for a fresh one at once.
    if (pa_operation* op = pa_stream_flush(m_stream, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseDevice::discard() {
    pa_threaded_mainloop_lock(m_loop);
    flushLocked();
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseDevice::between(const std::function<void()>& f, bool discardFirst) {
    pa_threaded_mainloop_lock(m_loop);
    if (discardFirst)
        flushLocked();
    f();
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseDevice::lose() {
    // Reported once, and only for a device that was playing: a failed
    // connection is reported by open().
    if (!m_ready || m_lost.exchange(true))
        return;
    if (m_onLost)
        m_onLost();
}

void PulseDevice::onContextState(pa_context* c, void* self) {
    auto* d = static_cast<PulseDevice*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
        d->lose();
    pa_threaded_mainloop_signal(d->m_loop, 0);
}

void PulseDevice::onStreamState(pa_stream* s, void* self) {
    auto* d = static_cast<PulseDevice*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
        d->lose();
    pa_threaded_mainloop_signal(d->m_loop, 0);
}

void PulseDevice::onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* d = static_cast<PulseDevice*>(self);
    const int frames = int(bytes / 4);
    if (frames <= 0)
        return;
    d->m_buffer.assign(size_t(frames) * 2, 0);
    // The first frame written now is heard after what is queued and the
    // sink's own latency; before the first timing update that is unknown.
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(s, &latency, &negative) < 0 || negative)
        latency = 0;
    d->m_fill(d->m_buffer.data(), frames,
              Clock::now() + std::chrono::microseconds(int64_t(latency)));
    pa_stream_write(s, d->m_buffer.data(), size_t(frames) * 4, nullptr, 0, PA_SEEK_RELATIVE);
}
