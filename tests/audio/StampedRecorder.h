#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Records a sink's monitor in 10 ms fragments and stamps every sample with the
// wall-clock time (CLOCK_REALTIME) it went through the sink: the time a
// fragment was read, less the latency of the recording at that moment, is the
// time of its last sample. What it keeps are the stretches in which some
// sample is louder than a threshold, so that a test or benchmark can compare
// when a sound began and ended with when the program was asked to start or
// stop it. Uses the sound server that PULSE_RUNTIME_PATH names.
class StampedRecorder {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kFragmentFrames = kRate / 100;

    struct Sound {
        double from = 0; // wall-clock seconds of the first loud sample
        double to = 0;   // and of the last one
        int peak = 0;    // largest magnitude of a sample in between
    };

    // `loud`: a sample of at least this magnitude counts as sound; quieter
    // stretches shorter than `bridge` seconds do not split a sound.
    explicit StampedRecorder(int loud = 1600, double bridge = 0.1)
        : m_loud(loud), m_bridge(bridge) {}
    ~StampedRecorder() { stop(); }
    StampedRecorder(const StampedRecorder&) = delete;
    StampedRecorder& operator=(const StampedRecorder&) = delete;

    static double now() {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    // Connects to `source` and starts recording; false (with error()) when it cannot.
    bool start(const char* source = "bellsink.monitor") {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = kFragmentFrames * 4;
        int err = 0;
        m_pa = pa_simple_new(nullptr, "belvora-recorder", PA_STREAM_RECORD, source, "stamped",
                             &format, nullptr, &attr, &err);
        if (!m_pa) {
            m_error = pa_strerror(err);
            return false;
        }
        m_run = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop() {
        if (!m_thread.joinable())
            return;
        m_run = false;
        m_thread.join();
        pa_simple_free(m_pa);
        m_pa = nullptr;
    }

    const std::string& error() const { return m_error; }

    // Waits until the stamps can be trusted: a fresh null sink delivers its
    // first fragments late, and for a second or two after that the latency
    // libpulse reports lags behind the real one (it says 0.6 s when the real
    // delay is a few milliseconds). True once the recording has gone on for
    // half a second with a steady latency under 50 ms.
    bool settle(double timeoutSeconds = 15) {
        const double until = now() + timeoutSeconds;
        double steadySince = 0;
        while (now() < until) {
            const double latency = m_latency.load();
            if (latency >= 0 && latency < 0.05) {
                if (steadySince == 0)
                    steadySince = now();
                if (now() - steadySince >= 0.5)
                    return true;
            } else {
                steadySince = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::vector<Sound> sounds() const {
        std::lock_guard lock(m_mutex);
        return m_sounds;
    }
    // The loudest sample recorded so far.
    int peak() const {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }
    // Wall-clock time of the newest sample recorded (0 before the first).
    double recordedUntil() const {
        std::lock_guard lock(m_mutex);
        return m_until;
    }

  private:
    void run() {
        std::vector<int16_t> buf(size_t(kFragmentFrames) * 2);
        while (m_run) {
            int err = 0;
            if (pa_simple_read(m_pa, buf.data(), buf.size() * 2, &err) < 0) {
                m_error = pa_strerror(err);
                return;
            }
            const double readAt = now();
            const pa_usec_t latency = pa_simple_get_latency(m_pa, &err);
            m_latency = double(latency) * 1e-6;
            const double last = readAt - double(latency) * 1e-6;
            take(buf, last);
        }
    }

    void take(const std::vector<int16_t>& buf, double last) {
        std::lock_guard lock(m_mutex);
        const int frames = int(buf.size() / 2);
        for (int i = 0; i < frames; ++i) {
            const int level = std::max(std::abs(int(buf[2 * i])), std::abs(int(buf[2 * i + 1])));
            m_peak = std::max(m_peak, level);
            if (level < m_loud)
                continue;
            const double t = last - double(frames - 1 - i) / kRate;
            if (m_sounds.empty() || t - m_sounds.back().to > m_bridge)
                m_sounds.push_back(Sound{t, t, 0});
            Sound& s = m_sounds.back();
            s.to = t;
            s.peak = std::max(s.peak, level);
        }
        m_until = last;
    }

    const int m_loud;
    const double m_bridge;
    pa_simple* m_pa = nullptr;
    std::atomic<bool> m_run{false};
    std::atomic<double> m_latency{-1}; // of the newest fragment, seconds
    std::thread m_thread;
    std::string m_error;
    mutable std::mutex m_mutex;
    std::vector<Sound> m_sounds;
    int m_peak = 0;
    double m_until = 0;
};
