#include "PcmDecoder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <soxr.h>

namespace {

// Frames read from the file in one step (about 0.1 s at 44100 Hz).
constexpr int kBlock = 4096;
// Steps without output before the first frames make the file unplayable:
// the resampler holds back its first output for a few steps at most.
constexpr int kFirstSteps = 16;
// File frames decoded ahead of the target of a jump when resampling.
constexpr int64_t kSettle = 256;

} // namespace

std::unique_ptr<PcmDecoder> PcmDecoder::open(std::unique_ptr<PcmSource> source) {
    std::unique_ptr<PcmDecoder> d(new PcmDecoder(std::move(source)));
    if (d->m_source->rate() != kRate && !d->makeResampler())
        return nullptr;
    for (int i = 0; d->m_pending.empty(); ++i) {
        if (i == kFirstSteps || d->step(d->m_pending) < 0)
            return nullptr;
    }
    return d;
}

PcmDecoder::PcmDecoder(std::unique_ptr<PcmSource> source)
    : m_source(std::move(source)), m_channels(m_source->channels()),
      m_read(size_t(kBlock) * size_t(m_channels)) {
    const int rate = m_source->rate();
    m_length = rate == kRate ? m_source->frames()
                             : std::llround(double(m_source->frames()) * kRate / rate);
}

PcmDecoder::~PcmDecoder() {
    soxr_delete(m_resampler);
}

bool PcmDecoder::makeResampler() {
    // High quality, as FFmpeg's own resampler: the same sound either way,
    // at a few hundredths of a CPU-second a minute.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_resampler =
        soxr_create(m_source->rate(), kRate, unsigned(m_channels), &error, &io, &quality, &runtime);
    if (error || !m_resampler)
        return false;
    const double ratio = double(kRate) / m_source->rate();
    m_resampled.resize(size_t(std::ceil(kBlock * ratio) + 64) * size_t(m_channels));
    return true;
}

bool PcmDecoder::decode(std::vector<int16_t>& out) {
    if (!m_pending.empty()) {
        out.insert(out.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        return true;
    }
    for (;;) {
        const int r = step(out);
        if (r > 0)
            return true;
        if (r < 0)
            return false;
    }
}

int PcmDecoder::step(std::vector<int16_t>& out) {
    if (m_eof)
        return -1;
    size_t got = 0;
    if (!m_sourceEnded) {
        got = size_t(m_source->read(m_read.data(), kBlock));
        m_sourceEnded = got == 0;
    }
    if (!m_resampler) {
        if (m_sourceEnded) {
            m_eof = true;
            return -1;
        }
        return append(m_read.data(), got, out) > 0 ? 1 : 0;
    }
    const size_t room = m_resampled.size() / size_t(m_channels);
    size_t made = 0;
    if (m_sourceEnded) {
        // No input: the resampler hands out what it still holds.
        soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), room, &made);
        if (made == 0) {
            m_eof = true;
            return -1;
        }
        return append(m_resampled.data(), made, out) > 0 ? 1 : 0;
    }
    bool appended = false;
    for (size_t taken = 0; taken < got;) {
        size_t used = 0;
        soxr_process(m_resampler, m_read.data() + taken * size_t(m_channels), got - taken, &used,
                     m_resampled.data(), room, &made);
        appended = append(m_resampled.data(), made, out) > 0 || appended;
        if (used == 0 && made == 0)
            break; // nothing moves: leave the rest rather than spin
        taken += used;
    }
    return appended ? 1 : 0;
}

size_t appendStereo16(const float* in, size_t frames, int channels, int64_t& discard,
                      std::vector<int16_t>& out) {
    const size_t skip = size_t(std::min<int64_t>(std::max<int64_t>(discard, 0), int64_t(frames)));
    discard -= int64_t(skip);
    in += skip * size_t(channels);
    frames -= skip;
    const size_t old = out.size();
    out.resize(old + frames * 2);
    int16_t* dst = out.data() + old;
    // Rounded and clipped as FFmpeg converts float samples.
    const auto sample = [](float x) {
        return int16_t(std::clamp(std::lrintf(x * 32768.0f), -32768L, 32767L));
    };
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i)
            dst[2 * i] = dst[2 * i + 1] = sample(in[i]);
    } else {
        for (size_t i = 0; i < frames * 2; ++i)
            dst[i] = sample(in[i]);
    }
    return frames;
}

void PcmDecoder::seek(int64_t frame) {
    m_pending.clear();
    m_eof = false;
    m_discard = 0;
    if (!m_resampler) {
        m_sourceEnded = !m_source->seek(frame);
        return;
    }
    // The resampler starts afresh at a file frame that falls on an output
    // frame, a little before the target, so that its filter has settled when
    // the target comes; the output before the target is dropped.
    const int64_t rate = m_source->rate();
    const int64_t step = rate / std::gcd(rate, int64_t(kRate)); // file frames
    const int64_t ahead = std::max<int64_t>(frame * rate / kRate - kSettle, 0);
    const int64_t from = ahead / step * step;
    m_discard = frame - from * kRate / rate;
    m_sourceEnded = !m_source->seek(from);
    soxr_clear(m_resampler);
}
