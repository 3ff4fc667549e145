#include "PlaybackChannel.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRate = AudioDecoder::kRate;
}

PlaybackChannel::PlaybackChannel(std::unique_ptr<DecodedStream> stream)
    : m_stream(std::move(stream)), m_history(size_t(kHistory) * 2) {}

void PlaybackChannel::start() {
    m_mixing = true;
    m_ended = false;
    m_stream->setPlaying();
}

void PlaybackChannel::stop() {
    // What has been handed over plays out anyway (an output buffer cannot be
    // taken back), so that is where the stream stands.
    m_mixing = false;
    m_lastChunk = 0;
}

int PlaybackChannel::take(int16_t* out, int frames, Clock::time_point now) {
    const int n = m_stream->read(out, frames);
    for (int done = 0; done < n;) {
        const int at = int((m_handed + done) % kHistory);
        const int run = std::min(n - done, kHistory - at);
        std::memcpy(&m_history[size_t(at) * 2], out + size_t(done) * 2, size_t(run) * 4);
        done += run;
    }
    m_handed += n;
    m_lastChunk = n;
    m_lastAt = now;
    return n;
}

void PlaybackChannel::finish(Clock::time_point heard) {
    m_mixing = false;
    m_ended = true;
    m_endHeard = heard;
}

qint64 PlaybackChannel::playingFrame(Clock::time_point now) const {
    if (m_lastChunk <= 0 || !(m_mixing || m_ended))
        return m_handed;
    const double since = std::chrono::duration<double>(now - m_lastAt).count();
    const qint64 into = std::clamp<qint64>(qint64(since * kRate), 0, m_lastChunk);
    return m_handed - m_lastChunk + into;
}

qint64 PlaybackChannel::positionFrames(Clock::time_point now) const {
    const qint64 length = lengthFrames();
    // At the end the stream stands at its length even when the container's
    // length was a little off, so the progress display reaches its maximum.
    if (m_ended && now >= m_endHeard)
        return length;
    return std::min(playingFrame(now), length);
}

bool PlaybackChannel::active(Clock::time_point now) const {
    return m_mixing || (m_ended && now < m_endHeard);
}

void PlaybackChannel::seek(qint64 frame) {
    m_stream->seek(frame);
    m_handed = m_historyFrom = frame;
    m_lastChunk = 0;
    m_ended = false;
}

void PlaybackChannel::recent(int16_t* out, int frames, Clock::time_point now) const {
    const qint64 end = std::clamp(playingFrame(now), m_historyFrom, m_handed);
    const qint64 oldest = std::max(m_historyFrom, m_handed - kHistory);
    for (int i = 0; i < frames; ++i) {
        const qint64 f = end - frames + i;
        if (f < oldest) {
            out[2 * i] = out[2 * i + 1] = 0;
        } else {
            const size_t at = size_t(f % kHistory) * 2;
            out[2 * i] = m_history[at];
            out[2 * i + 1] = m_history[at + 1];
        }
    }
}
