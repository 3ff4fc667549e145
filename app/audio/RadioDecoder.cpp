/*
 * Plays a station as a decoder with no end: decode() runs on the decoding thread, opens a source
 * through the FFmpeg plugin when none is open, paces its reads against the clock and, when a read
 * fails, drops the source and connects again after a pause. Link is the part shared with other
 * threads. Its stop flag ends the decode loop, and pause() and the plugin's interrupt callback
 * both check it. Its m_state reports Connecting, Connected or Unreachable.
 */
#include "RadioDecoder.h"

#include "DecoderPlugin.h"

#include <algorithm>
#include <cctype>

void RadioDecoder::Link::stop() {
    {
        // The flag is set under the mutex so that a pause() that has just checked its predicate
        // cannot miss the notify and sleep its full time.
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
}

int RadioDecoder::Link::interrupted(void* link) {
    return static_cast<const Link*>(link)->stopped() ? 1 : 0;
}

bool RadioDecoder::Link::pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate returns the predicate, true when stopped, so the negation gives
    // false exactly when stopped.
    return !m_wake.wait_for(lock, pause, [this] { return m_stop.load(); });
}

RadioDecoder::RadioDecoder(const std::string& address, std::shared_ptr<Link> link)
    : m_urls(urlsFor(address)), m_link(std::move(link)) {}

std::vector<std::string> RadioDecoder::urlsFor(const std::string& address) {
    const size_t sep = address.find("://");
    if (sep == std::string::npos)
        return {address};
    std::string scheme = address.substr(0, sep);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string rest = address.substr(sep);
    // FFmpeg knows no "mms": MMS over HTTP is what most such servers still speak.
    if (scheme == "mms")
        return {"mmsh" + rest, "mmst" + rest};
    return {scheme + rest};
}

bool RadioDecoder::connect() {
    // The attempt count cycles the addresses: an mms station alternates mmsh, mmst, mmsh and so
    // on.
    const std::string& url = m_urls[m_attempt++ % m_urls.size()];
    m_source = DecoderPlugin::ffmpeg().openNetwork(url.c_str(), kTimeoutMs, &Link::interrupted,
                                                   m_link.get());
    if (m_source) {
        m_connectedAt = std::chrono::steady_clock::now();
        m_delivered = 0;
        m_link->m_state.store(Connected);
        m_backoff = kRetryFirst;
        return true;
    }
    if (m_link->stopped())
        return false;
    m_link->m_state.store(Unreachable);
    m_link->pause(m_backoff);
    // The pause grows 1000, 2000, 4000, then stays at 5000 ms until a connection succeeds.
    m_backoff = std::min(m_backoff * 2, kRetryMax);
    return false;
}

bool RadioDecoder::decode(std::vector<int16_t>& out) {
    while (!m_link->stopped()) {
        if (!m_source && !connect())
            continue;
        const auto since = std::chrono::steady_clock::now() - m_connectedAt;
        // The frames due by now plus kAhead: 10 s after connecting, due is 12000 ms worth of
        // frames at kRate.
        const int64_t due =
            std::chrono::duration_cast<std::chrono::milliseconds>(since + kAhead).count() * kRate /
            1000;
        // pause() returns false only when stopped; otherwise reading goes on after the wait.
        if (m_delivered > due && !m_link->pause(kReadPause))
            break;
        const size_t before = out.size();
        if (m_source->decode(out)) {
            // Each frame is two samples, so the growth of out is halved.
            m_delivered += int64_t(out.size() - before) / 2;
            return true;
        }
        // The connection dropped, or the station ended its stream: connect
        // again after a pause, so that a station that accepts and closes at
        // once is not called in a loop.
        m_source.reset();
        if (m_link->stopped())
            break;
        m_link->m_state.store(Connecting);
        m_link->pause(kRetryFirst);
    }
    return false;
}
