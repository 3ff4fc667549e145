/*
 * Runs one output device on a thread of its own; begin() and end() only set flags under the mutex
 * and wake that thread. run() then adopts the newest request: it calls the request's ready
 * callback, then switches an open device to the new serial between two fills, or opens a device,
 * trying the sound server through PulseDevice before SDL. Every fill goes through fill(), which
 * hands the adopted serial to the mixer. A lost device or a failed open is reported through the
 * failure callback, and an idle device is closed after kLinger.
 */
#include "AudioOutput.h"

#include "PulseDevice.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

namespace {

// SDL's fallback device: its own thread calls back for each buffer.
class SdlDevice final : public OutputDevice {
  public:
    explicit SdlDevice(Fill fill) : m_fill(std::move(fill)) {}
    ~SdlDevice() override {
        if (m_id)
            SDL_CloseAudioDevice(m_id);
    }

    // Asks SDL for 16-bit stereo at 44100 Hz in buffers of kSdlFrames frames; with no allowed
    // changes SDL converts to what the device takes, so the callback always sees this format. The
    // device is unpaused at once, so callbacks start as soon as it opens.
    bool open() {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = AudioOutput::kSdlFrames;
        want.callback = &SdlDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_id)
            SDL_PauseAudioDevice(m_id, 0);
        return m_id != 0;
    }

    // A device whose server went away is stopped; SDL then goes on calling
    // back in real time into nothing.
    bool lost() const override { return SDL_GetAudioDeviceStatus(m_id) == SDL_AUDIO_STOPPED; }
    // This device cannot take back what SDL has queued, so discard() does nothing and end(true)
    // lets it play out.
    bool discards() const override { return false; }
    void discard() override {}
    // Holding SDL's device lock keeps the callback from running while f runs, so f takes effect
    // between two fills; the flag is not used here.
    void between(const std::function<void()>& f, bool) override {
        SDL_LockAudioDevice(m_id);
        f();
        SDL_UnlockAudioDevice(m_id);
    }

  private:
    static void callback(void* self, uint8_t* stream, int len) {
        // The buffer is cleared first because the mixer is handed silence; len counts bytes, 4 per
        // stereo frame, so 16384 bytes give 4096 frames.
        std::memset(stream, 0, size_t(len));
        static_cast<SdlDevice*>(self)->m_fill(reinterpret_cast<int16_t*>(stream), len / 4,
                                              Clock::now());
    }

    Fill m_fill;
    SDL_AudioDeviceID m_id = 0;
};

// The sound server is tried first unless SDL is told to use another driver.
bool pulseAllowed() {
    // Unset, empty, or naming the pulse driver by either name lets PulseDevice be tried; any other
    // driver name leaves only SDL, and a pulse name leaves only the sound server.
    const char* d = std::getenv("SDL_AUDIODRIVER");
    return !d || !*d || std::strcmp(d, "pulseaudio") == 0 || std::strcmp(d, "pulse") == 0;
}
bool sdlAllowed() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    return !d || !*d || (std::strcmp(d, "pulseaudio") != 0 && std::strcmp(d, "pulse") != 0);
}

} // namespace

AudioOutput::AudioOutput(Mixer mixer, Failure failed)
    : m_mixer(std::move(mixer)), m_failed(std::move(failed)) {}

AudioOutput::~AudioOutput() {
    stop();
}

// m_sdlUp records success, so quitSdl() undoes only an init that worked.
bool AudioOutput::initSdl() {
    if (m_sdlUp)
        return true;
    // Signals belong to the program, not to the sound library.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Belvora");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Belvora");
    m_sdlUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return m_sdlUp;
}

void AudioOutput::quitSdl() {
    if (m_sdlUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlUp = false;
}

// The device opened here is a temporary, dropped at once; it only shows whether an output exists.
bool AudioOutput::start() {
    if (m_started)
        return true;
    // Closing is quick for both kinds of device, and the first start then
    // gets a device of its own from its first buffer on.
    const bool ok = openDevice() != nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_quit = false;
        m_wantLive = false;
    }
    // The flags are reset before the thread starts, so it never sees the quit left by an earlier
    // stop().
    m_thread = std::thread([this] { run(); });
    m_started = true;
    return ok;
}

// The device and SDL are released only after the join, when no thread of the output touches them
// any more; m_ready is cleared so a callback from before stop() never runs.
void AudioOutput::stop() {
    if (!m_started)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_live.reset();
    quitSdl();
    m_started = false;
    m_wantLive = false;
    m_discardPending = false;
    m_ready = nullptr;
}

// Each call gets a new serial; run() compares it with m_adopted, so two begins before run() wakes
// collapse into the second, and the first ready callback is dropped unrun.
uint64_t AudioOutput::begin(std::function<void()> ready) {
    uint64_t serial;
    {
        std::lock_guard lock(m_mutex);
        m_wantLive = true;
        // The start takes back what is queued anyway.
        m_discardPending = false;
        serial = ++m_wantSerial;
        m_ready = std::move(ready);
    }
    m_wake.notify_one();
    return serial;
}

// Only records the wish; a discard already pending stays pending. It takes only m_mutex, which
// run() releases before every call into a device, so the mixer may call it.
void AudioOutput::end(bool discard) {
    {
        std::lock_guard lock(m_mutex);
        m_wantLive = false;
        m_discardPending = m_discardPending || discard;
        // Every end() restarts the linger: the device closes kLinger after the latest one.
        m_closeAt = Clock::now() + kLinger;
    }
    m_wake.notify_one();
}

std::string AudioOutput::driver() const {
    std::lock_guard lock(m_mutex);
    return m_driver;
}

void AudioOutput::fill(int16_t* out, int frames, Clock::time_point heard) {
    m_mixer(out, frames, m_liveSerial.load(), heard);
}

void AudioOutput::deviceLost() {
    // On the device's thread: the output's thread closes it.
    { std::lock_guard lock(m_mutex); }
    m_wake.notify_one();
}

// m_discards is set before the device is returned, so discards() matches the device about to play.
std::unique_ptr<OutputDevice> AudioOutput::openDevice() {
    std::unique_ptr<OutputDevice> device;
    std::string driver;
    if (pulseAllowed()) {
        device = PulseDevice::open(
            [this](int16_t* out, int frames, Clock::time_point heard) { fill(out, frames, heard); },
            [this] { deviceLost(); });
        driver = "pulseaudio";
    }
    if (!device && sdlAllowed()) {
        device = openSdl();
        // SDL_GetCurrentAudioDriver may return null, so the name falls back to empty.
        driver = device && SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    }
    if (device) {
        m_discards = device->discards();
        std::lock_guard lock(m_mutex);
        m_driver = driver;
    }
    return device;
}

std::unique_ptr<OutputDevice> AudioOutput::openSdl() {
    // The second attempt follows a full quit and new init of SDL's audio.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (initSdl()) {
            auto device = std::make_unique<SdlDevice>(
                [this](int16_t* out, int frames, Clock::time_point heard) {
                    fill(out, frames, heard);
                });
            if (device->open())
                return device;
        }
        // SDL picks its driver when its audio starts: start it again, so that
        // a sound server or device that came up since is found.
        quitSdl();
    }
    return nullptr;
}

// Handles one kind of work per pass, in this order: a lost device, a new request, a pending
// discard, the close after the linger; after each it starts over, since the mutex was released and
// the flags may have changed.
void AudioOutput::run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_live && m_live->lost()) {
            // The server went away: what played for the newest request stands still.
            const bool playing = m_wantLive && m_adopted == m_wantSerial;
            const uint64_t serial = m_adopted;
            if (playing)
                m_wantLive = false;
            // The device is destroyed and the failure reported without the mutex, so the callback
            // may call begin() or end().
            std::unique_ptr<OutputDevice> gone = std::move(m_live);
            lock.unlock();
            gone.reset();
            if (playing)
                m_failed(serial);
            lock.lock();
            continue;
        }
        if (m_wantLive && m_adopted != m_wantSerial) {
            const uint64_t serial = m_wantSerial;
            std::function<void()> ready = std::move(m_ready);
            m_ready = nullptr;
            std::unique_ptr<OutputDevice> device = std::move(m_live);
            lock.unlock();
            if (ready)
                ready();
            if (device) {
                // An open device switches serial between two fills, so no buffer mixes the old and
                // the new request.
                device->between([&] { m_liveSerial = serial; }, true);
            } else {
                // A new device reads the serial from its first fill, so it is set before opening.
                m_liveSerial = serial;
                device = openDevice();
            }
            lock.lock();
            // m_adopted is set even when no device opened, so the failure is reported once and
            // nothing is retried until the next begin().
            m_adopted = serial;
            m_live = std::move(device);
            if (!m_live) {
                lock.unlock();
                m_failed(serial);
                lock.lock();
            }
            continue;
        }
        if (m_discardPending) {
            m_discardPending = false;
            if (m_live && !m_wantLive) {
                lock.unlock();
                m_live->discard();
                lock.lock();
            }
            continue;
        }
        if (m_live && !m_wantLive && Clock::now() >= m_closeAt) {
            std::unique_ptr<OutputDevice> done = std::move(m_live);
            lock.unlock();
            done.reset();
            lock.lock();
            continue;
        }
        // With a lingering device the wait ends at its close time; otherwise only a call or a lost
        // device wakes the thread.
        if (m_live && !m_wantLive)
            m_wake.wait_until(lock, m_closeAt);
        else
            m_wake.wait(lock);
    }
}
