#pragma once

#include "AudioEngine.h"
#include "AudioOutput.h"
#include "FftAnalyser.h"
#include "PlaybackChannel.h"
#include "PushStream.h"
#include "RadioDecoder.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The audio engine of the program: each stream is decoded on a thread of its
// own (WAV and MP3 by libsndfile and libmpg123, anything else by the FFmpeg
// plugin, loaded the first time such a file comes), and the sound server (or
// SDL2) plays the mix. Every call returns
// without waiting for decoding or for the sound device; streams may be made
// and released from any thread.
class MixingEngine final : public AudioEngine {
  public:
    MixingEngine();
    ~MixingEngine() override;

    quint32 getVersion() const override;
    bool init() override;
    void free() override;
    StreamHandle streamCreateFile(const QString& path) override;
    bool streamFree(StreamHandle h) override;
    bool channelPlay(StreamHandle h, bool restart) override;
    bool channelStop(StreamHandle h) override;
    bool channelOutputFailed(StreamHandle h) const override;
    int channelIsActive(StreamHandle h) const override;
    qint64 channelGetLength(StreamHandle h) const override;
    qint64 channelGetPosition(StreamHandle h) const override;
    bool channelSetPosition(StreamHandle h, qint64 bytes) override;
    double channelBytes2Seconds(StreamHandle h, qint64 bytes) const override;
    qint64 channelSeconds2Bytes(StreamHandle h, double seconds) const override;
    bool channelSetVolume(StreamHandle h, float volume) override;
    int channelGetData(StreamHandle h, void* buffer, int length) const override;
    bool channelGetFFT(StreamHandle h, float* magnitudes) const override;
    StreamHandle streamCreatePush(int sampleRate, int channels) override;
    bool streamPutData(StreamHandle h, const void* pcm, int bytes) override;
    bool streamEndData(StreamHandle h) override;

    StreamHandle streamCreateURL(const QString& address) override;
    int channelConnection(StreamHandle h) const override;

    // The driver playing the sound: "pulseaudio" (the sound server through
    // libpulse) or the SDL driver of the fallback ("dummy", "alsa" ...).
    std::string outputDriver() const { return m_output.driver(); }

  private:
    using ChannelPtr = std::shared_ptr<PlaybackChannel>;
    ChannelPtr find(StreamHandle h) const; // m_mutex held
    // m_mutex held. keepPosition: the stream goes on being used, so where
    // it stands matters.
    void leaveMix(const ChannelPtr& ch, bool keepPosition);
    void mix(int16_t* out, int frames, uint64_t serial, PlaybackChannel::Clock::time_point heard);
    void outputFailed(uint64_t serial);
    // m_mutex held. The feed of a stream made by streamCreatePush, or null.
    std::shared_ptr<PushFeed> feedOf(const ChannelPtr& ch) const;
    // m_mutex held. A jump of the stream reaches a decoder waiting for data.
    void wakeFeed(const ChannelPtr& ch) const;

    mutable std::mutex m_mutex; // guards the channels and their play state
    std::map<StreamHandle, ChannelPtr> m_channels;
    std::vector<ChannelPtr> m_mixing;
    StreamHandle m_nextHandle = 0x10000;
    uint64_t m_beginSerial = 0;
    bool m_initialised = false;
    std::vector<int16_t> m_take; // mixer scratch
    std::vector<int32_t> m_sum;
    mutable FftAnalyser m_spectrum;
    // The network streams among the channels, by handle.
    std::map<StreamHandle, std::shared_ptr<RadioDecoder::Link>> m_stations;
    std::map<const PlaybackChannel*, std::shared_ptr<PushFeed>> m_feeds;
    AudioOutput m_output; // declared last: stops before the channels go
};
