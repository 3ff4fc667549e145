#include "PushStream.h"

#include "PcmDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <soxr.h>

namespace {

constexpr int kRate = AudioDecoder::kRate;
// Frames taken from the feed in one step.
constexpr int kBlock = 4096;
// Seconds of data kept behind the read position: more than the ring of
// decoded sound and what the output holds, which a pause takes back.
constexpr int kKeepSeconds = 5;

} // namespace

PushFeed::PushFeed(int rate, int channels) : m_rate(rate), m_channels(channels) {}

bool PushFeed::put(const int16_t* samples, int frames) {
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_closed || frames < 0)
            return false;
        trim();
        m_data.insert(m_data.end(), samples, samples + size_t(frames) * size_t(m_channels));
        m_put += frames;
        m_outputFrames.store(std::llround(double(m_put) * kRate / m_rate));
    }
    m_cv.notify_all();
    return true;
}

bool PushFeed::end() {
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_closed)
            return false;
        m_ended = true;
    }
    m_cv.notify_all();
    return true;
}

void PushFeed::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_cv.notify_all();
}

void PushFeed::wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

void PushFeed::trim() {
    const int64_t keep = int64_t(kKeepSeconds) * m_rate;
    // Dropped a second at a time, not at every put.
    if (m_read - m_base < keep + m_rate)
        return;
    const int64_t drop = m_read - keep - m_base;
    m_data.erase(m_data.begin(), m_data.begin() + ptrdiff_t(drop * m_channels));
    m_base += drop;
}

int PushFeed::read(int16_t* out, int frames, bool wait) {
    std::unique_lock lock(m_mutex);
    if (wait)
        m_cv.wait(lock, [this] { return m_closed || m_woken || m_ended || m_read < m_put; });
    if (m_closed)
        return -1;
    if (m_woken) {
        m_woken = false;
        return 0;
    }
    if (m_read >= m_put)
        return m_ended ? -1 : 0;
    const int n = int(std::min<int64_t>(frames, m_put - m_read));
    std::memcpy(out, &m_data[size_t(m_read - m_base) * size_t(m_channels)],
                size_t(n) * size_t(m_channels) * sizeof(int16_t));
    m_read += n;
    return n;
}

void PushFeed::seek(int64_t frame) {
    std::lock_guard lock(m_mutex);
    m_read = std::clamp(frame, m_base, m_put);
}

std::unique_ptr<PushDecoder> PushDecoder::open(std::shared_ptr<PushFeed> feed) {
    if (feed->rate() < 1000 || feed->rate() > 384000 || feed->channels() < 1 ||
        feed->channels() > 2)
        return nullptr;
    std::unique_ptr<PushDecoder> d(new PushDecoder(std::move(feed)));
    const int rate = d->m_feed->rate();
    if (rate != kRate) {
        // The same resampler and quality as for a file at another rate.
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        d->m_resampler = soxr_create(rate, kRate, unsigned(d->m_feed->channels()), &error, &io,
                                     &quality, &runtime);
        if (error || !d->m_resampler)
            return nullptr;
        d->m_resampled.resize(size_t(std::ceil(kBlock * double(kRate) / rate) + 64) *
                              size_t(d->m_feed->channels()));
    }
    return d;
}

PushDecoder::PushDecoder(std::shared_ptr<PushFeed> feed)
    : m_feed(std::move(feed)), m_in(size_t(kBlock) * size_t(m_feed->channels())),
      m_float(m_in.size()) {}

PushDecoder::~PushDecoder() {
    soxr_delete(m_resampler);
}

bool PushDecoder::decode(std::vector<int16_t>& out) {
    if (m_eof)
        return false;
    const int channels = m_feed->channels();
    const size_t before = out.size();
    for (;;) {
        // With something in the resampler, it is handed out as soon as the
        // data runs out: waiting for more first would leave the end of a
        // sentence to come after the silence the output has queued meanwhile.
        const int n = m_feed->read(m_in.data(), kBlock, !m_primed);
        if (n < 0) {
            flush(out);
            m_eof = out.size() == before;
            return !m_eof;
        }
        if (n == 0) {
            // Woken for a jump, or the data ran out.
            flush(out);
            return true;
        }
        for (size_t i = 0; i < size_t(n) * size_t(channels); ++i)
            m_float[i] = float(m_in[i]) / 32768.0f;
        if (!m_resampler) {
            append(m_float.data(), size_t(n), out);
            return true;
        }
        const size_t room = m_resampled.size() / size_t(channels);
        for (size_t taken = 0; taken < size_t(n);) {
            size_t used = 0, made = 0;
            soxr_process(m_resampler, m_float.data() + taken * size_t(channels), size_t(n) - taken,
                         &used, m_resampled.data(), room, &made);
            append(m_resampled.data(), made, out);
            if (used == 0 && made == 0)
                break;
            taken += used;
        }
        m_primed = true;
        if (out.size() > before)
            return true;
    }
}

void PushDecoder::flush(std::vector<int16_t>& out) {
    if (!m_resampler || !m_primed)
        return;
    const size_t room = m_resampled.size() / size_t(m_feed->channels());
    for (;;) {
        size_t made = 0;
        soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), room, &made);
        if (made == 0)
            break;
        append(m_resampled.data(), made, out);
    }
    soxr_clear(m_resampler);
    m_primed = false;
}

void PushDecoder::append(const float* in, size_t frames, std::vector<int16_t>& out) {
    appendStereo16(in, frames, m_feed->channels(), m_discard, out);
}

void PushDecoder::seek(int64_t frame) {
    // From the input frame at or before the target, with a fresh resampler;
    // the output before the target is dropped.
    const int64_t rate = m_feed->rate();
    const int64_t from = frame * rate / kRate;
    m_feed->seek(from);
    m_discard = frame - from * kRate / rate;
    m_eof = false;
    if (m_resampler)
        soxr_clear(m_resampler);
    m_primed = false;
}
