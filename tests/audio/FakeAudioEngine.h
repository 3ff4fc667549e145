/*
 * A test double for AudioEngine in which every stream is a plain record that changes only when a
 * call or the test changes it. Tests register playable files with addFile, set samples, fft,
 * connection and noOutput, then read each stream's fields back. File, address and push streams all
 * live in `streams` under handles from one rising counter; address streams also get a `connection`
 * entry, and push streams get a `Push` record whose data sets the stream's length. free clears
 * `streams` only.
 */
#pragma once

#include "audio/AudioEngine.h"
#include "audio/RadioAddress.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// An engine whose streams stand still until the test moves them: it knows the
// files it can play (and their lengths) and keeps every stream's state.
class FakeAudioEngine final : public AudioEngine {
  public:
    struct Stream {
        QString path;
        qint64 length = 0;
        qint64 position = 0;
        bool playing = false;
        bool outputFailed = false;
        float volume = 1.0f;
        int plays = 0; // calls of channelPlay
    };

    // The frame count is truncated before multiplying by kBytesPerFrame, so the result is always a
    // whole number of frames: 1.5 s gives qint64(1.5 * kSampleRate) frames.
    static qint64 bytes(double seconds) { return qint64(seconds * kSampleRate) * kBytesPerFrame; }

    void addFile(const QString& path, double seconds) { m_files[path] = bytes(seconds); }
    Stream* stream(StreamHandle h) {
        auto it = streams.find(h);
        return it == streams.end() ? nullptr : &it->second;
    }
    // Handle 0, which a failed create returns, never counts as released; any other handle missing
    // from `streams` does, even one never issued.
    bool released(StreamHandle h) const { return h && !streams.count(h); }

    // Packs kVersionMajor into the upper 16 bits and 1 into the lower.
    quint32 version = (quint32(kVersionMajor) << 16) | 1;
    bool initResult = true;
    // No output device: a started stream stands still and says so.
    bool noOutput = false;
    bool initCalled = false;
    bool freeCalled = false;
    std::map<StreamHandle, Stream> streams;

    quint32 getVersion() const override { return version; }
    bool init() override {
        initCalled = true;
        return initResult;
    }
    void free() override {
        freeCalled = true;
        streams.clear();
    }
    // An unregistered path gives 0. Each call makes an independent stream at position 0, even for
    // a path that is already open.
    StreamHandle streamCreateFile(const QString& path) override {
        if (!m_files.contains(path))
            return 0;
        streams[m_next] = Stream{path, m_files.value(path)};
        return m_next++;
    }
    bool streamFree(StreamHandle h) override { return streams.erase(h) > 0; }
    // With noOutput set, the call still succeeds and counts in `plays`, but the stream stays
    // stopped with outputFailed set; without it, outputFailed is cleared.
    bool channelPlay(StreamHandle h, bool restart) override {
        Stream* s = stream(h);
        if (!s)
            return false;
        if (restart)
            s->position = 0;
        s->playing = !noOutput;
        s->outputFailed = noOutput;
        ++s->plays;
        return true;
    }
    // The pointer converts to bool, so an unknown handle gives false.
    bool channelStop(StreamHandle h) override {
        Stream* s = stream(h);
        if (s)
            s->playing = false;
        return s;
    }
    int channelIsActive(StreamHandle h) const override {
        auto it = streams.find(h);
        return it != streams.end() && it->second.playing ? Playing : Stopped;
    }
    bool channelOutputFailed(StreamHandle h) const override {
        auto it = streams.find(h);
        return it != streams.end() && it->second.outputFailed;
    }
    qint64 channelGetLength(StreamHandle h) const override {
        auto it = streams.find(h);
        return it == streams.end() ? -1 : it->second.length;
    }
    qint64 channelGetPosition(StreamHandle h) const override {
        auto it = streams.find(h);
        return it == streams.end() ? -1 : it->second.position;
    }
    // A position equal to the length, which is the end, is accepted; anything past it or negative
    // is refused.
    bool channelSetPosition(StreamHandle h, qint64 b) override {
        Stream* s = stream(h);
        if (!s || b < 0 || b > s->length)
            return false;
        s->position = b;
        return true;
    }
    // Integer division drops a partial frame before converting to seconds; an unknown handle gives
    // -1.
    double channelBytes2Seconds(StreamHandle h, qint64 b) const override {
        return streams.count(h) ? double(b / kBytesPerFrame) / kSampleRate : -1;
    }
    qint64 channelSeconds2Bytes(StreamHandle h, double s) const override {
        return streams.count(h) ? qint64(std::floor(s * kSampleRate)) * kBytesPerFrame : -1;
    }
    bool channelSetVolume(StreamHandle h, float v) override {
        Stream* s = stream(h);
        if (s)
            s->volume = v;
        return s;
    }
    // What every open stream has just played, as the test sets it: interleaved
    // left/right samples (the most recent last) and the FFT magnitudes. Shorter
    // buffers are padded with silence, older samples first.
    std::vector<qint16> samples;
    std::vector<float> fft;
    mutable int dataFetches = 0;
    mutable int fftFetches = 0;
    // Returns the newest samples right-aligned, with zeros in front. A request for 8 samples while
    // 6 are set gives two zeros followed by all six; if more are set than asked for, only the last
    // ones are copied.
    int channelGetData(StreamHandle h, void* buffer, int length) const override {
        if (!streams.count(h) || length <= 0 || length % kBytesPerFrame != 0)
            return -1;
        ++dataFetches;
        auto* out = static_cast<qint16*>(buffer);
        const size_t n = size_t(length) / sizeof(qint16);
        const size_t have = std::min(n, samples.size());
        std::fill(out, out + (n - have), qint16(0));
        std::copy(samples.end() - qptrdiff(have), samples.end(), out + (n - have));
        return length;
    }
    // Bins beyond the end of `fft` read as 0, and extra entries in `fft` are ignored.
    bool channelGetFFT(StreamHandle h, float* magnitudes) const override {
        if (!streams.count(h))
            return false;
        ++fftFetches;
        for (int i = 0; i < kFftBins; ++i)
            magnitudes[i] = size_t(i) < fft.size() ? fft[size_t(i)] : 0.0f;
        return true;
    }

    // Stations: any address radio::checkedAddress takes makes a stream whose
    // path is the address; its connection is what the test sets (Connecting
    // until then). File streams are no network streams.
    std::map<StreamHandle, int> connection;
    // The stream gets a fixed length of 2^42 bytes, and its connection starts as Connecting.
    StreamHandle streamCreateURL(const QString& address) override {
        const QString checked = radio::checkedAddress(address);
        if (checked.isEmpty())
            return 0;
        streams[m_next] = Stream{checked, qint64(1) << 42};
        connection[m_next] = Connecting;
        return m_next++;
    }
    // An unknown handle, or a file or push stream with no `connection` entry, reports NotNetwork.
    int channelConnection(StreamHandle h) const override {
        if (!streams.count(h))
            return NotNetwork;
        auto it = connection.find(h);
        return it == connection.end() ? NotNetwork : it->second;
    }

    // Streams fed by the caller: what was put, in order, and whether it ended.
    // Their length follows the data put, as the output's bytes.
    struct Push {
        int rate = 0;
        int channels = 0;
        QByteArray data;
        bool ended = false;
    };
    std::map<StreamHandle, Push> pushes;
    // Only 1 or 2 channels and a positive rate are accepted; the length starts at 0.
    StreamHandle streamCreatePush(int sampleRate, int channels) override {
        if (sampleRate <= 0 || channels < 1 || channels > 2)
            return 0;
        streams[m_next] = Stream{QStringLiteral("push"), 0};
        pushes[m_next] = Push{sampleRate, channels, {}, false};
        return m_next++;
    }
    // The length is recomputed from all data put so far, converted to the output rate and rounded.
    // At 22050 Hz mono, 4410 bytes are 2205 frames, so the length becomes a tenth of a second of
    // output frames times kBytesPerFrame. Data that is not whole 16-bit frames is refused.
    bool streamPutData(StreamHandle h, const void* pcm, int bytes) override {
        auto it = pushes.find(h);
        if (!stream(h) || it == pushes.end() || it->second.ended || bytes < 0 ||
            bytes % (2 * it->second.channels) != 0)
            return false;
        Push& p = it->second;
        p.data.append(static_cast<const char*>(pcm), bytes);
        const qint64 frames = p.data.size() / (2 * p.channels);
        stream(h)->length =
            qint64(std::llround(double(frames) * kSampleRate / p.rate)) * kBytesPerFrame;
        return true;
    }
    // Ending works once: a second call, and any later put, returns false.
    bool streamEndData(StreamHandle h) override {
        auto it = pushes.find(h);
        if (!stream(h) || it == pushes.end() || it->second.ended)
            return false;
        it->second.ended = true;
        return true;
    }

  private:
    QMap<QString, qint64> m_files;
    // Starts at 1000 and only rises, so handles are never reused and 0 is never issued.
    StreamHandle m_next = 1000;
};
