/*
 * Plays one sine tone on an SDL audio device of its own. beep() initialises SDL audio once, opens
 * a mono 16-bit device, queues the whole tone and unpauses it, then a single-shot timer closes the
 * device. m_generation lets only the latest beep's timer close it, so an earlier timer cannot cut
 * a newer tone short.
 */
#include "ToneBeeper.h"

#include <QTimer>
#include <SDL.h>
#include <cmath>
#include <vector>

ToneBeeper::ToneBeeper(QObject* parent) : QObject(parent) {}

ToneBeeper::~ToneBeeper()
{
    closeDevice();
    if (m_sdlUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ToneBeeper::closeDevice()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

bool ToneBeeper::beep(int hz, int ms)
{
    if (!m_sdlUp)
        m_sdlUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_sdlUp || hz <= 0 || ms <= 0)
        return false;
    closeDevice(); // a beep during a beep starts over
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device)
        return false;
    // For 200 ms this is 8820 samples.
    const int count = want.freq * ms / 1000;
    std::vector<int16_t> samples(size_t(count), 0);
    const double fade = want.freq * 0.005; // 5 ms ramps, so the tone does not click
    for (int i = 0; i < count; ++i) {
        // fade is 220.5 samples, so the level rises over the first 5 ms and falls over the last 5
        // ms; half of full scale is the peak.
        const double ramp = std::min({1.0, i / fade, (count - 1 - i) / fade});
        samples[size_t(i)] =
            int16_t(std::lrint(0.5 * 32767 * ramp * std::sin(2 * M_PI * hz * i / want.freq)));
    }
    SDL_QueueAudio(m_device, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(m_device, 0);
    // Closed once the queue has played out, plus the device's own buffer.
    const int generation = ++m_generation;
    QTimer::singleShot(ms + 250, this, [this, generation] {
        if (generation == m_generation)
            closeDevice();
    });
    return true;
}
