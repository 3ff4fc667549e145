#include "PlaybackChannel.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRate = AudioDecoder::kRate;
// Chunks kept for the position: more than the output ever holds unheard.
constexpr size_t kMaxChunks = 64;
} // namespace

PlaybackChannel::PlaybackChannel(std::unique_ptr<DecodedStream> stream)
    : m_stream(std::move(stream)), m_history(size_t(kHistory) * 2) {}

void PlaybackChannel::start() {
    m_mixing = true;
    m_ended = false;
    m_stream->setPlaying();
}

void PlaybackChannel::stop(Clock::time_point now, bool discarded) {
    if (discarded) {
        // What was handed over and not heard is gone: the stream stands at
        // the frame heard last, and goes on from there when played again.
        const qint64 heard = playingFrame(now);
        m_mixing = false;
        if (heard != m_handed)
            seek(heard);
        m_chunks.clear();
        return;
    }
    // What has been handed over plays out anyway, so that is where the stream stands.
    m_mixing = false;
    m_chunks.clear();
}

int PlaybackChannel::take(int16_t* out, int frames, Clock::time_point heard) {
    const int n = m_stream->read(out, frames);
    for (int done = 0; done < n;) {
        const int at = int((m_handed + done) % kHistory);
        const int run = std::min(n - done, kHistory - at);
        std::memcpy(&m_history[size_t(at) * 2], out + size_t(done) * 2, size_t(run) * 4);
        done += run;
    }
    if (n > 0) {
        m_chunks.push_back(Chunk{m_handed, n, heard});
        if (m_chunks.size() > kMaxChunks)
            m_chunks.pop_front();
    }
    m_handed += n;
    return n;
}

void PlaybackChannel::finish(Clock::time_point heard) {
    m_mixing = false;
    m_ended = true;
    m_endHeard = heard;
}

qint64 PlaybackChannel::playingFrame(Clock::time_point now) const {
    if (m_chunks.empty() || !(m_mixing || m_ended))
        return m_handed;
    // The newest chunk that has begun to be heard; before the first, its start.
    auto it = std::find_if(m_chunks.rbegin(), m_chunks.rend(),
                           [now](const Chunk& c) { return c.heard <= now; });
    if (it == m_chunks.rend())
        return m_chunks.front().frame;
    const double since = std::chrono::duration<double>(now - it->heard).count();
    return it->frame + std::clamp<qint64>(qint64(since * kRate), 0, it->frames);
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
    m_chunks.clear();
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
