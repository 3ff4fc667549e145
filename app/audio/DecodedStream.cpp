/*
 * Fills a ring of kCapacity stereo frames from the decoder on a thread of its own, and read()
 * drains it for the output. Each decoded chunk goes first into a spill buffer and moves into the
 * ring as room appears, so a chunk larger than the free space is kept whole until it fits. A seek
 * bumps a generation counter and empties the ring, and a chunk decoded across it is dropped on
 * arrival. m_filled tells waitPrefilled() that the prefill is buffered.
 */
#include "DecodedStream.h"

#include <algorithm>
#include <cstring>

// The length is read before the thread starts; prefill is clamped to 1..kCapacity so the ring can
// always reach it.
DecodedStream::DecodedStream(std::unique_ptr<AudioDecoder> decoder, int prefill, bool growing)
    : m_decoder(std::move(decoder)), m_length(m_decoder->lengthFrames()), m_growing(growing),
      m_prefill(std::clamp(prefill, 1, int(kCapacity))), m_ring(size_t(kCapacity) * 2) {
    m_thread = std::thread([this] { run(); });
}

DecodedStream::~DecodedStream() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread finishes the packet it is decoding, if any, and ends.
    m_thread.join();
}

// Each pass copies up to the ring's end and wraps the rest to its start: with the write index at
// frame 131000 and 200 frames spilled, 72 go to the end and 128 to the front. m_spillOffset counts
// samples, two per frame.
void DecodedStream::drainSpill() {
    while (m_spillOffset < m_spill.size() && fill() < kCapacity) {
        const size_t frames =
            std::min<size_t>((m_spill.size() - m_spillOffset) / 2, size_t(kCapacity - fill()));
        const size_t at = size_t(m_write % kCapacity);
        const size_t first = std::min(frames, size_t(kCapacity) - at);
        std::memcpy(&m_ring[at * 2], &m_spill[m_spillOffset], first * 4);
        if (frames > first)
            std::memcpy(&m_ring[0], &m_spill[m_spillOffset + first * 2], (frames - first) * 4);
        m_spillOffset += frames * 2;
        m_write += int64_t(frames);
    }
    if (m_spillOffset >= m_spill.size()) {
        m_spill.clear();
        m_spillOffset = 0;
    }
}

void DecodedStream::run() {
    std::vector<int16_t> chunk;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_decoderWaiting = true;
        // Before setPlaying() the high water mark is the prefill, so an idle stream decodes only
        // that far and then sleeps.
        m_wake.wait(lock, [this] {
            return m_stop || m_seekPending ||
                   (fill() < highWater() && (!m_spill.empty() || !m_eof));
        });
        m_decoderWaiting = false;
        if (m_stop)
            return;
        if (m_seekPending) {
            m_seekPending = false;
            const qint64 target = m_seekTarget;
            // The decoder seeks with the mutex released, so read() is not held up meanwhile.
            lock.unlock();
            m_decoder->seek(target);
            lock.lock();
            continue;
        }
        if (!m_spill.empty()) {
            drainSpill();
            m_filled.notify_all();
            continue;
        }
        // decode() runs unlocked, so a seek can clear the ring meanwhile; the generation shows
        // that this chunk belongs to the old position.
        const uint64_t generation = m_generation;
        lock.unlock();
        chunk.clear();
        const bool more = m_decoder->decode(chunk);
        lock.lock();
        if (generation != m_generation)
            continue; // a seek came in meanwhile: this output is from before it
        if (more) {
            m_spill.swap(chunk);
            m_spillOffset = 0;
            drainSpill();
        } else {
            m_eof = true;
        }
        m_filled.notify_all();
    }
}

int DecodedStream::read(int16_t* out, int frames) {
    std::lock_guard lock(m_mutex);
    const int n = int(std::min<int64_t>(frames, fill()));
    const size_t at = size_t(m_read % kCapacity);
    const size_t first = std::min(size_t(n), size_t(kCapacity) - at);
    std::memcpy(out, &m_ring[at * 2], first * 4);
    if (size_t(n) > first)
        std::memcpy(out + first * 2, &m_ring[0], (size_t(n) - first) * 4);
    m_read += n;
    // Wake the decoder only when half the ring has gone, so it decodes in a
    // few large runs instead of after every output buffer.
    if (m_decoderWaiting && !m_eof && fill() <= kCapacity / 2)
        m_wake.notify_one();
    return n;
}

bool DecodedStream::drained() {
    std::lock_guard lock(m_mutex);
    return m_eof && fill() == 0 && m_spill.empty() && !m_seekPending;
}

void DecodedStream::setPlaying() {
    {
        std::lock_guard lock(m_mutex);
        if (m_playing)
            return;
        m_playing = true;
    }
    m_wake.notify_one();
}

// Both indexes go to zero and the spill is emptied at once, so read() gives nothing until frames
// from the new position arrive.
void DecodedStream::seek(qint64 frame) {
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_seekPending = true;
        m_seekTarget = frame;
        m_read = m_write = 0;
        m_spill.clear();
        m_spillOffset = 0;
        m_eof = false;
    }
    m_wake.notify_one();
}

bool DecodedStream::waitPrefilled(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_filled.wait_for(lock, timeout, [this] { return m_stop || prefilledLocked(); });
}

bool DecodedStream::prefilled() {
    std::lock_guard lock(m_mutex);
    return prefilledLocked();
}
