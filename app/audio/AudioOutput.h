#pragma once

#include "OutputDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The sound output: 16-bit stereo at 44100 Hz, filled by a mixer callback.
// It plays through the sound server with libpulse (PulseDevice) and falls
// back to SDL2 where there is no server or SDL_AUDIODRIVER names another
// driver (the tests use SDL's dummy and disk drivers).
//
// One device at a time, open while something plays and for a short linger
// after, so that back-to-back starts (a loop restarting, a bell replacing
// music) reuse it: the mixer switches streams between two fills and two
// sounds never mix. Each start takes back what the server still holds of the
// sound before it, and so does a stop, so both are heard at once. With
// nothing playing after the linger no device is open and nothing wakes.
// Opening and closing happen on a thread of the output; the user-interface
// thread never waits for a device.
class AudioOutput {
  public:
    using Clock = OutputDevice::Clock;
    // Frames per buffer of the SDL fallback: about 0.09 s.
    static constexpr int kSdlFrames = 4096;
    // At most this many frames are handed over ahead of what is heard.
    static constexpr int kMaxAhead = 32768;
    // How long a device stays open after the last sound.
    static constexpr std::chrono::milliseconds kLinger{1500};

    // Fills `frames` frames, handed over as silence, heard from `heard` on,
    // for begin() request `serial`: sound for an older request must not be
    // given, since the streams now belong to the newer one.
    using Mixer =
        std::function<void(int16_t* out, int frames, uint64_t serial, Clock::time_point heard)>;
    // Called on the output's thread when no device could be opened for
    // begin() request `serial`, or the device was lost while it played.
    using Failure = std::function<void(uint64_t serial)>;

    AudioOutput(Mixer mixer, Failure failed);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts the output's thread and opens the default output once to see
    // that there is one. False when none can be opened now; the output still
    // runs and every begin() tries again.
    bool start();
    // Closes the device and stops the thread.
    void stop();
    bool started() const { return m_started; }

    // Playback begins: once `ready` (which may wait briefly for decoded
    // sound) has returned, the open device takes back what it still holds
    // and asks the mixer for this request's sound, or a device is opened.
    // Returns the serial number of this request.
    uint64_t begin(std::function<void()> ready);
    // Nothing plays any more; with `discard`, what the device still holds is
    // taken back. Safe to call from the mixer.
    void end(bool discard);
    // The device in use takes back what it holds on end(true).
    bool discards() const { return m_discards.load(); }

    // The driver in use ("pulseaudio", "dummy" ...), empty before a device opened.
    std::string driver() const;

  private:
    void run();
    std::unique_ptr<OutputDevice> openDevice();
    std::unique_ptr<OutputDevice> openSdl();
    void fill(int16_t* out, int frames, Clock::time_point heard);
    void deviceLost();
    bool initSdl();
    void quitSdl();

    Mixer m_mixer;
    Failure m_failed;
    bool m_started = false;
    bool m_sdlUp = false;
    // The request the open device plays for; read by its fills.
    std::atomic<uint64_t> m_liveSerial{0};
    std::atomic<bool> m_discards{false};

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_wantLive = false;
    bool m_discardPending = false;
    uint64_t m_wantSerial = 0;
    uint64_t m_adopted = 0; // the latest request the device was given
    Clock::time_point m_closeAt;
    std::function<void()> m_ready;
    std::string m_driver;
    std::unique_ptr<OutputDevice> m_live; // the output's thread only, once it runs

    std::thread m_thread;
};
