#include "AudioOutput.h"

#include <SDL2/SDL.h>
#include <cstring>

AudioOutput::AudioOutput(Mixer mixer, Failure failed)
    : m_mixer(std::move(mixer)), m_failed(std::move(failed)) {}

AudioOutput::~AudioOutput() {
    stop();
}

bool AudioOutput::initSdl() {
    if (m_sdlUp)
        return true;
    // Signals belong to the program, not to the sound library.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Belvora");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Belvora");
    m_sdlUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    std::lock_guard lock(m_mutex);
    m_driver = m_sdlUp && SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    return m_sdlUp;
}

void AudioOutput::quitSdl() {
    if (m_sdlUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlUp = false;
}

bool AudioOutput::start() {
    if (m_started)
        return true;
    bool ok = false;
    if (initSdl()) {
        std::unique_ptr<Device> probe = openDevice(0);
        ok = probe != nullptr;
        if (probe)
            retire(std::move(probe));
    }
    m_quit = false;
    m_thread = std::thread([this] { run(); });
    m_started = true;
    return ok;
}

void AudioOutput::stop() {
    if (!m_started)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    if (m_live)
        retire(std::move(m_live));
    reapClosers(true);
    quitSdl();
    m_started = false;
    m_wantLive = false;
    m_ready = nullptr;
}

uint64_t AudioOutput::begin(std::function<void()> ready) {
    uint64_t serial;
    {
        std::lock_guard lock(m_mutex);
        m_wantLive = true;
        serial = ++m_wantSerial;
        m_ready = std::move(ready);
    }
    m_wake.notify_one();
    return serial;
}

void AudioOutput::end() {
    {
        std::lock_guard lock(m_mutex);
        m_wantLive = false;
    }
    m_wake.notify_one();
}

std::string AudioOutput::driver() const {
    std::lock_guard lock(m_mutex);
    return m_driver;
}

void AudioOutput::callback(void* userdata, uint8_t* stream, int len) {
    auto* device = static_cast<Device*>(userdata);
    AudioOutput* self = device->owner;
    std::memset(stream, 0, size_t(len));
    std::lock_guard lock(self->m_mixMutex);
    if (!device->retired.load(std::memory_order_relaxed))
        self->m_mixer(reinterpret_cast<int16_t*>(stream), len / 4, device->serial);
}

std::unique_ptr<AudioOutput::Device> AudioOutput::openDevice(uint64_t serial) {
    auto device = std::make_unique<Device>();
    device->owner = this;
    device->serial = serial;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kFrames;
    want.callback = &AudioOutput::callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    bool waitedForClosers = false;
    bool restarted = false;
    for (;;) {
        if (!m_sdlUp && !initSdl())
            return nullptr;
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id != 0) {
            SDL_PauseAudioDevice(device->id, 0);
            return device;
        }
        if (!m_closers.empty() && !waitedForClosers) {
            // A device that allows one user at a time (a bare ALSA card,
            // SDL's dummy driver) is free only once the previous one has
            // closed.
            reapClosers(true);
            waitedForClosers = true;
            continue;
        }
        std::unique_lock lock(m_mutex);
        const bool alone = !m_live;
        lock.unlock();
        if (restarted || !alone)
            return nullptr;
        // SDL picks its driver when its audio starts: with nothing else open,
        // start it again so that a sound server that came up since is found.
        reapClosers(true);
        quitSdl();
        restarted = true;
    }
}

void AudioOutput::retire(std::unique_ptr<Device> device) {
    {
        std::lock_guard lock(m_mixMutex);
        device->retired = true;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    Device* raw = device.release();
    std::thread closer([raw, done] {
        // Returns after the device's last buffers have been played.
        SDL_CloseAudioDevice(raw->id);
        delete raw;
        done->store(true);
    });
    m_closers.push_back(Closer{std::move(closer), done});
}

void AudioOutput::reapClosers(bool all) {
    for (auto it = m_closers.begin(); it != m_closers.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = m_closers.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioOutput::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_quit || (m_wantLive && m_liveSerial != m_wantSerial) ||
                   (!m_wantLive && m_live);
        });
        if (m_quit)
            return;
        std::unique_ptr<Device> old = std::move(m_live);
        if (!m_wantLive) {
            lock.unlock();
            retire(std::move(old));
            reapClosers(false);
            lock.lock();
            continue;
        }
        const uint64_t serial = m_wantSerial;
        std::function<void()> ready = std::move(m_ready);
        m_ready = nullptr;
        lock.unlock();
        if (old)
            retire(std::move(old));
        reapClosers(false);
        if (ready)
            ready();
        std::unique_ptr<Device> device = openDevice(serial);
        lock.lock();
        m_liveSerial = serial;
        if (device) {
            m_live = std::move(device);
        } else {
            lock.unlock();
            m_failed(serial);
            lock.lock();
        }
    }
}
