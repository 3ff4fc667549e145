#pragma once

#include "AudioDecoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A station's stream as a decoder of the engine. It connects through FFmpeg's
// plugin on the stream's decoding thread, never on the caller's, and plays on
// without an end: when the station cannot be reached, or the connection drops,
// it tries again after a pause (kRetryFirst, doubling up to kRetryMax) for as
// long as the stream lives. Meanwhile it delivers nothing, so the output plays
// silence for it. Link::stop() ends it at once.
class RadioDecoder final : public AudioDecoder {
  public:
    // The length of a stream without an end: one no stream reaches (800 years).
    static constexpr int64_t kEndless = int64_t(1) << 50;
    // Connecting, and then each read, give up after this long.
    static constexpr int kTimeoutMs = 5000;
    static constexpr std::chrono::milliseconds kRetryFirst{1000};
    static constexpr std::chrono::milliseconds kRetryMax{5000};
    // Once this far ahead of real time, reading pauses for kReadPause: the
    // socket gathers what the station sends meanwhile, and it is read in a
    // few large runs a second instead of packet by packet.
    static constexpr std::chrono::milliseconds kAhead{2000};
    static constexpr std::chrono::milliseconds kReadPause{500};

    // Where the stream stands (the engine's Connection values).
    enum State { Connecting = 0, Connected = 1, Unreachable = 2 };

    // The part of the decoder that other threads use.
    class Link {
      public:
        State state() const { return m_state.load(); }
        // Ends connecting, reading and waiting at once; the stream then ends.
        void stop();
        bool stopped() const { return m_stop.load(); }

      private:
        friend class RadioDecoder;
        static int interrupted(void* link);
        // Waits `pause` or until stopped; false when stopped.
        bool pause(std::chrono::milliseconds pause);

        std::atomic<State> m_state{Connecting};
        std::atomic<bool> m_stop{false};
        std::mutex m_mutex;
        std::condition_variable m_wake;
    };

    // `address` has passed radio::checkedAddress.
    RadioDecoder(const std::string& address, std::shared_ptr<Link> link);

    // The addresses tried in turn: `address` with its scheme in lower case;
    // for "mms" (old station lists) FFmpeg's mmsh, then mmst.
    static std::vector<std::string> urlsFor(const std::string& address);

    int64_t lengthFrames() const override { return kEndless; }
    bool decode(std::vector<int16_t>& out) override;
    // A live stream goes on where it is.
    void seek(int64_t) override {}

  private:
    bool connect();

    const std::vector<std::string> m_urls;
    const std::shared_ptr<Link> m_link;
    std::unique_ptr<AudioDecoder> m_source;
    size_t m_attempt = 0;
    std::chrono::steady_clock::time_point m_connectedAt;
    int64_t m_delivered = 0; // frames since m_connectedAt
    std::chrono::milliseconds m_backoff = kRetryFirst;
};
