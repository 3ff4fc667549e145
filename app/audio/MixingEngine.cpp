#include "MixingEngine.h"

#include "RadioAddress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr int kRate = AudioEngine::kSampleRate;
// Decoded ahead before the first play (0.37 s, about a millisecond of
// decoding), so that the first buffers the output asks for are full sound.
constexpr int kPrefill = 16384;
// How long the output thread waits for that before it starts the stream anyway.
constexpr std::chrono::milliseconds kPrefillWait{100};
// A station is buffered a second before it is heard, against the network's jitter.
constexpr int kRadioPrefill = kRate;
constexpr int kMaxDataFrames = PlaybackChannel::kHistory - AudioOutput::kMaxAhead;
// Frames of a fed stream still to be heard when new data comes, at most, for
// the output to start again at once (20 ms).
constexpr int kRestartSlack = kRate / 50;

} // namespace

MixingEngine::MixingEngine()
    : m_take(size_t(AudioOutput::kMaxAhead) * 2), m_sum(size_t(AudioOutput::kMaxAhead) * 2),
      m_output([this](int16_t* out, int frames, uint64_t serial,
                      AudioOutput::Clock::time_point heard) { mix(out, frames, serial, heard); },
               [this](uint64_t serial) { outputFailed(serial); }) {}

MixingEngine::~MixingEngine() {
    free();
}

quint32 MixingEngine::getVersion() const {
    return (quint32(kVersionMajor) << 16) | 1u;
}

bool MixingEngine::init() {
    if (m_initialised)
        return true;
    m_initialised = true;
    return m_output.start();
}

void MixingEngine::free() {
    m_output.stop();
    std::map<StreamHandle, ChannelPtr> channels;
    {
        std::lock_guard lock(m_mutex);
        m_mixing.clear();
        channels.swap(m_channels);
        // Stations waiting for the network give up before they are joined.
        for (const auto& [h, link] : m_stations)
            link->stop();
        m_stations.clear();
        // Decoders waiting for data let go, so that their threads end.
        for (const auto& [channel, feed] : m_feeds)
            feed->close();
        m_feeds.clear();
        m_initialised = false;
    }
}

MixingEngine::ChannelPtr MixingEngine::find(StreamHandle h) const {
    const auto it = m_channels.find(h);
    return it == m_channels.end() ? nullptr : it->second;
}

StreamHandle MixingEngine::streamCreateFile(const QString& path) {
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path);
    if (!decoder)
        return 0;
    auto channel = std::make_shared<PlaybackChannel>(
        std::make_unique<DecodedStream>(std::move(decoder), kPrefill));
    std::lock_guard lock(m_mutex);
    const StreamHandle h = m_nextHandle++;
    m_channels.emplace(h, std::move(channel));
    return h;
}

void MixingEngine::leaveMix(const ChannelPtr& ch, bool keepPosition) {
    if (!ch->mixing())
        return;
    m_mixing.erase(std::remove(m_mixing.begin(), m_mixing.end(), ch), m_mixing.end());
    // The last stream leaving takes its queued sound with it: the stop is
    // heard at once, and a stream started next never mixes with it.
    const bool last = m_mixing.empty();
    ch->stop(PlaybackChannel::Clock::now(), keepPosition && last && m_output.discards());
    wakeFeed(ch);
    if (last)
        m_output.end(true);
}

StreamHandle MixingEngine::streamCreateURL(const QString& address) {
    const QString checked = radio::checkedAddress(address);
    if (checked.isEmpty())
        return 0;
    auto link = std::make_shared<RadioDecoder::Link>();
    auto channel = std::make_shared<PlaybackChannel>(std::make_unique<DecodedStream>(
        std::make_unique<RadioDecoder>(checked.toStdString(), link), kRadioPrefill));
    std::lock_guard lock(m_mutex);
    const StreamHandle h = m_nextHandle++;
    m_channels.emplace(h, std::move(channel));
    m_stations.emplace(h, std::move(link));
    return h;
}

int MixingEngine::channelConnection(StreamHandle h) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_stations.find(h);
    return it == m_stations.end() ? NotNetwork : int(it->second->state());
}

bool MixingEngine::streamFree(StreamHandle h) {
    ChannelPtr gone;
    {
        std::lock_guard lock(m_mutex);
        gone = find(h);
        if (!gone)
            return false;
        leaveMix(gone, false);
        m_channels.erase(h);
        if (const auto feed = feedOf(gone)) {
            feed->close();
            m_feeds.erase(gone.get());
        }
        if (const auto it = m_stations.find(h); it != m_stations.end()) {
            it->second->stop();
            m_stations.erase(it);
            // Its thread ends within a tenth of a second, unless it waits for
            // a name lookup, which nothing can cut short: it is joined apart
            // from the caller, so that a stop never waits for the network.
            std::thread([station = std::move(gone)]() mutable { station.reset(); }).detach();
            return true;
        }
    }
    // The decoding thread is joined here, outside the lock.
    gone.reset();
    return true;
}

bool MixingEngine::channelPlay(StreamHandle h, bool restart) {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    if (!ch || !m_output.started())
        return false;
    if (restart) {
        ch->seek(0);
        wakeFeed(ch);
    }
    ch->setOutputFailed(false);
    if (ch->mixing())
        return true;
    const bool first = m_mixing.empty();
    ch->start();
    m_mixing.push_back(ch);
    if (first)
        m_beginSerial = m_output.begin([ch] { ch->stream().waitPrefilled(kPrefillWait); });
    return true;
}

bool MixingEngine::channelStop(StreamHandle h) {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    if (!ch)
        return false;
    leaveMix(ch, true);
    return true;
}

bool MixingEngine::channelOutputFailed(StreamHandle h) const {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    return ch && ch->outputFailed();
}

int MixingEngine::channelIsActive(StreamHandle h) const {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    return ch && ch->active(PlaybackChannel::Clock::now()) ? Playing : Stopped;
}

qint64 MixingEngine::channelGetLength(StreamHandle h) const {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    return ch ? ch->lengthFrames() * kBytesPerFrame : -1;
}

qint64 MixingEngine::channelGetPosition(StreamHandle h) const {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    return ch ? ch->positionFrames(PlaybackChannel::Clock::now()) * kBytesPerFrame : -1;
}

bool MixingEngine::channelSetPosition(StreamHandle h, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    if (!ch || bytes < 0 || bytes / kBytesPerFrame > ch->lengthFrames())
        return false;
    ch->seek(bytes / kBytesPerFrame);
    wakeFeed(ch);
    return true;
}

double MixingEngine::channelBytes2Seconds(StreamHandle h, qint64 bytes) const {
    {
        std::lock_guard lock(m_mutex);
        if (!find(h))
            return -1;
    }
    return double(bytes / kBytesPerFrame) / kRate;
}

qint64 MixingEngine::channelSeconds2Bytes(StreamHandle h, double seconds) const {
    {
        std::lock_guard lock(m_mutex);
        if (!find(h))
            return -1;
    }
    if (!(seconds > 0))
        return 0;
    return qint64(std::floor(seconds * kRate)) * kBytesPerFrame;
}

bool MixingEngine::channelSetVolume(StreamHandle h, float volume) {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    if (!ch)
        return false;
    ch->setVolume(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
    return true;
}

int MixingEngine::channelGetData(StreamHandle h, void* buffer, int length) const {
    if (length <= 0 || length % kBytesPerFrame != 0 || length / kBytesPerFrame > kMaxDataFrames)
        return -1;
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    if (!ch)
        return -1;
    ch->recent(static_cast<int16_t*>(buffer), length / kBytesPerFrame,
               PlaybackChannel::Clock::now());
    return length;
}

bool MixingEngine::channelGetFFT(StreamHandle h, float* magnitudes) const {
    int16_t frames[kFftSize * 2];
    {
        std::lock_guard lock(m_mutex);
        const ChannelPtr ch = find(h);
        if (!ch)
            return false;
        ch->recent(frames, kFftSize, PlaybackChannel::Clock::now());
    }
    m_spectrum.compute(frames, magnitudes);
    return true;
}

void MixingEngine::mix(int16_t* out, int frames, uint64_t serial,
                       PlaybackChannel::Clock::time_point heard) {
    std::lock_guard lock(m_mutex);
    // Until the output has taken back what it held for an older start, it
    // gets silence: the streams belong to the newest start.
    if (m_mixing.empty() || serial != m_beginSerial)
        return;
    const size_t samples = size_t(frames) * 2;
    if (m_take.size() < samples) {
        m_take.resize(samples);
        m_sum.resize(samples);
    }
    std::fill_n(m_sum.begin(), samples, 0);
    for (auto it = m_mixing.begin(); it != m_mixing.end();) {
        PlaybackChannel& ch = **it;
        // A stream whose decoding has not caught up (just started or moved)
        // joins the next buffer whole rather than with a gap in this one.
        if (!ch.stream().prefilled()) {
            ++it;
            continue;
        }
        const int n = ch.take(m_take.data(), frames, heard);
        const float v = ch.volume();
        for (size_t i = 0; i < size_t(n) * 2; ++i)
            m_sum[i] += v == 1.0f ? m_take[i] : int32_t(std::lrintf(float(m_take[i]) * v));
        if (n < frames && ch.stream().drained()) {
            ch.finish(heard + std::chrono::microseconds(qint64(n) * 1000000 / kRate));
            it = m_mixing.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < samples; ++i)
        out[i] = int16_t(std::clamp(m_sum[i], -32768, 32767));
    // Played to the end: the tail still queued is heard in full.
    if (m_mixing.empty())
        m_output.end(false);
}

void MixingEngine::outputFailed(uint64_t serial) {
    // No device: what was meant to play stands still (and says so through
    // channelIsActive and channelOutputFailed) until the next start tries the
    // output again.
    std::lock_guard lock(m_mutex);
    if (serial != m_beginSerial)
        return;
    const auto now = PlaybackChannel::Clock::now();
    for (const ChannelPtr& ch : m_mixing) {
        ch->stop(now, false);
        ch->setOutputFailed(true);
    }
    m_mixing.clear();
}

std::shared_ptr<PushFeed> MixingEngine::feedOf(const ChannelPtr& ch) const {
    const auto it = m_feeds.find(ch.get());
    return it == m_feeds.end() ? nullptr : it->second;
}

void MixingEngine::wakeFeed(const ChannelPtr& ch) const {
    if (const auto feed = feedOf(ch))
        feed->wake();
}

StreamHandle MixingEngine::streamCreatePush(int sampleRate, int channels) {
    auto feed = std::make_shared<PushFeed>(sampleRate, channels);
    std::unique_ptr<PushDecoder> decoder = PushDecoder::open(feed);
    if (!decoder)
        return 0;
    // Whatever has been put plays at once: nothing to wait for before the start.
    auto channel = std::make_shared<PlaybackChannel>(
        std::make_unique<DecodedStream>(std::move(decoder), 1, true));
    std::lock_guard lock(m_mutex);
    const StreamHandle h = m_nextHandle++;
    m_feeds.emplace(channel.get(), std::move(feed));
    m_channels.emplace(h, std::move(channel));
    return h;
}

bool MixingEngine::streamPutData(StreamHandle h, const void* pcm, int bytes) {
    std::shared_ptr<PushFeed> feed;
    {
        std::lock_guard lock(m_mutex);
        const ChannelPtr ch = find(h);
        feed = ch ? feedOf(ch) : nullptr;
    }
    const int frameBytes = feed ? feed->channels() * 2 : 0;
    if (!feed || bytes < 0 || (bytes > 0 && !pcm) || bytes % frameBytes != 0)
        return false;
    // Copied outside the engine's lock: the mixer never waits for a put.
    if (!feed->put(static_cast<const int16_t*>(pcm), bytes / frameBytes))
        return false;
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    // A stream that ran dry has the output fill up with silence after it,
    // which would come before the new sound. When (nearly) all of its sound
    // has been heard, the output takes that back and starts again, as for a
    // new start; the stream goes back to the frame heard last, so nothing of
    // it is lost. With more of it still to be heard, the new sound waits:
    // taking back sound in the middle could be heard.
    if (ch && bytes > 0 && m_mixing.size() == 1 && m_mixing.front() == ch &&
        ch->caughtUp(PlaybackChannel::Clock::now(), kRestartSlack)) {
        leaveMix(ch, true);
        ch->start();
        m_mixing.push_back(ch);
        m_beginSerial = m_output.begin([ch] { ch->stream().waitPrefilled(kPrefillWait); });
    }
    return true;
}

bool MixingEngine::streamEndData(StreamHandle h) {
    std::lock_guard lock(m_mutex);
    const ChannelPtr ch = find(h);
    const auto feed = ch ? feedOf(ch) : nullptr;
    return feed && feed->end();
}
