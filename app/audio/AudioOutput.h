#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The sound output on SDL2: 16-bit stereo at 44100 Hz, filled by a mixer
// callback in large buffers so that the sound server wakes seldom.
//
// A device is open only while something plays. Each start of playback gets a
// freshly opened device, whose first buffer is asked for at once: a bell is
// handed to the output within milliseconds instead of waiting up to a buffer
// for the next request of a running device. Opening afresh also reconnects
// after the device was lost or the sound server restarted. Closing a device
// waits for its last buffers to play, so that happens on a thread of its own.
// The user-interface thread never waits for any of it.
class AudioOutput {
  public:
    // Frames per output buffer: about 0.37 s.
    static constexpr int kFrames = 16384;

    // Fills `frames` frames of output, handed over as silence, for the device
    // opened for begin() request `serial`. A device that a newer request has
    // replaced must get no sound: the streams belong to the newer one.
    using Mixer = std::function<void(int16_t* out, int frames, uint64_t serial)>;
    // Called on the output thread when the device for `begin` request
    // `serial` could not be opened.
    using Failure = std::function<void(uint64_t serial)>;

    AudioOutput(Mixer mixer, Failure failed);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts SDL's audio and the output thread, and opens the default output
    // once to see that there is one. False when none can be opened now; the
    // output still runs and every begin() tries again.
    bool start();
    // Closes every device and stops SDL's audio.
    void stop();
    bool started() const { return m_started; }

    // Playback begins: a fresh device is opened on the output thread after
    // `ready` (which may wait briefly for decoded sound) has returned.
    // Returns the serial number of this request.
    uint64_t begin(std::function<void()> ready);
    // Nothing plays any more: the device is let go. Safe to call from the mixer.
    void end();

    // The SDL driver in use ("pulseaudio", "dummy" ...), empty before start().
    std::string driver() const;

  private:
    struct Device {
        AudioOutput* owner = nullptr;
        uint32_t id = 0;
        uint64_t serial = 0;
        std::atomic<bool> retired{false};
    };
    struct Closer {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static void callback(void* userdata, uint8_t* stream, int len);
    void run();
    std::unique_ptr<Device> openDevice(uint64_t serial);
    void retire(std::unique_ptr<Device> device);
    void reapClosers(bool all);
    bool initSdl();
    void quitSdl();

    Mixer m_mixer;
    Failure m_failed;
    bool m_started = false;
    bool m_sdlUp = false;

    // Held around each mix and while a device is retired, so that a retired
    // device's buffer never takes sound from a stream.
    std::mutex m_mixMutex;

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_wantLive = false;
    uint64_t m_wantSerial = 0;
    uint64_t m_liveSerial = 0;
    std::function<void()> m_ready;
    std::unique_ptr<Device> m_live;
    std::string m_driver;

    std::vector<Closer> m_closers; // output thread only (and stop() after it)
    std::thread m_thread;
};
