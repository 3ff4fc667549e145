/*
 * Talks to the sound server through a libpulse threaded main loop. The constructor connects and
 * waits for the context to become ready; each query or command then locks the loop, starts one
 * operation and waits in finish() for its callback. The callbacks run on the loop's thread, store
 * their answer in a member (a channel count or a success flag) and signal the waiting caller. One
 * deadline, set in the constructor, bounds all waits, and once it has passed every later wait ends
 * at once. If the connection never became ready, each method returns 0 or false without contacting
 * the server.
 */
#include "PulseConnection.h"

#include <pulse/pulseaudio.h>

// Any early return leaves m_ready false, and the destructor still releases whatever was made.
PulseConnection::PulseConnection(int timeoutMs) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Belvora");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
    // Never start a sound server of our own: no server, no system volume.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return;
    // The lock keeps the loop's thread from running callbacks while the deadline is set up and the
    // state is read; pa_threaded_mainloop_wait releases it while waiting.
    pa_threaded_mainloop_lock(m_loop);
    // One deadline for everything this connection waits for.
    pa_context_rttime_new(
        m_context, pa_rtclock_now() + pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            auto* c = static_cast<PulseConnection*>(self);
            c->m_timedOut = true;
            pa_threaded_mainloop_signal(c->m_loop, 0);
        },
        this);
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(m_context);
        if (s == PA_CONTEXT_READY) {
            m_ready = true;
            break;
        }
        // A failed or terminated context, or the passed deadline, ends the wait with m_ready left
        // false.
        if (!PA_CONTEXT_IS_GOOD(s) || m_timedOut)
            break;
        pa_threaded_mainloop_wait(m_loop);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

// Stopping the loop first means no callback runs while the context is disconnected and released.
PulseConnection::~PulseConnection() {
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::onState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->m_loop, 0);
}

void PulseConnection::onSuccess(pa_context*, int success, void* self) {
    auto* c = static_cast<PulseConnection*>(self);
    c->m_success = success != 0;
    pa_threaded_mainloop_signal(c->m_loop, 0);
}

// Called for the record and again with eol set. Only a real record stores its channel count, and
// each call signals so that finish() checks again.
void PulseConnection::onSinkInfo(pa_context*, const pa_sink_info* i, int eol, void* self) {
    auto* c = static_cast<PulseConnection*>(self);
    if (!eol && i)
        c->m_channels = i->channel_map.channels;
    pa_threaded_mainloop_signal(c->m_loop, 0);
}

void PulseConnection::onSourceInfo(pa_context*, const pa_source_info* i, int eol, void* self) {
    auto* c = static_cast<PulseConnection*>(self);
    if (!eol && i)
        c->m_channels = i->channel_map.channels;
    pa_threaded_mainloop_signal(c->m_loop, 0);
}

// A null operation means the request could not be started. An operation not done when the wait
// ends, through the deadline or a failed context, is cancelled so its callback no longer runs.
bool PulseConnection::finish(pa_operation* op) {
    if (!op)
        return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !m_timedOut &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        pa_threaded_mainloop_wait(m_loop);
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

int PulseConnection::sinkChannels(const QString& sink) {
    if (!m_ready)
        return 0;
    pa_threaded_mainloop_lock(m_loop);
    // Reset first, so that a missing device or no answer gives 0; a stereo sink gives 2.
    m_channels = 0;
    const QByteArray name = sink.toUtf8();
    finish(pa_context_get_sink_info_by_name(m_context, name.constData(),
                                            &PulseConnection::onSinkInfo, this));
    const int n = m_channels;
    pa_threaded_mainloop_unlock(m_loop);
    return n;
}

int PulseConnection::sourceChannels(const QString& source) {
    if (!m_ready)
        return 0;
    pa_threaded_mainloop_lock(m_loop);
    m_channels = 0;
    const QByteArray name = source.toUtf8();
    finish(pa_context_get_source_info_by_name(m_context, name.constData(),
                                              &PulseConnection::onSourceInfo, this));
    const int n = m_channels;
    pa_threaded_mainloop_unlock(m_loop);
    return n;
}

bool PulseConnection::succeeds(const std::function<pa_operation*()>& start) {
    pa_threaded_mainloop_lock(m_loop);
    m_success = false;
    const bool ok = finish(start()) && m_success;
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

bool PulseConnection::setSinkVolume(const QString& sink, int channels, unsigned volume) {
    // The channel count must be 1 to PA_CHANNELS_MAX. For example, 2 channels and PA_VOLUME_NORM
    // set both channels to 100 %.
    if (!m_ready || channels <= 0 || channels > int(PA_CHANNELS_MAX))
        return false;
    pa_cvolume cv;
    pa_cvolume_set(&cv, unsigned(channels), pa_volume_t(volume));
    const QByteArray name = sink.toUtf8();
    return succeeds([&] {
        return pa_context_set_sink_volume_by_name(m_context, name.constData(), &cv,
                                                  &PulseConnection::onSuccess, this);
    });
}

bool PulseConnection::setSinkMute(const QString& sink, bool mute) {
    if (!m_ready)
        return false;
    const QByteArray name = sink.toUtf8();
    return succeeds([&] {
        return pa_context_set_sink_mute_by_name(m_context, name.constData(), mute,
                                                &PulseConnection::onSuccess, this);
    });
}

bool PulseConnection::setSourceMute(const QString& source, bool mute) {
    if (!m_ready)
        return false;
    const QByteArray name = source.toUtf8();
    return succeeds([&] {
        return pa_context_set_source_mute_by_name(m_context, name.constData(), mute,
                                                  &PulseConnection::onSuccess, this);
    });
}
