#pragma once

#include <QString>
#include <QtGlobal>

// A stream handle. The player keeps one in its current channel; a value below
// kFirstStreamHandle means no stream is open.
using StreamHandle = quint32;

// The operations the player, the unplayable-file check and the visualisers ask
// of the audio library. Output is always 16-bit stereo at 44100 Hz, and every
// length and position counts bytes of that output (4 bytes a frame).
//
// Handles of released streams are never given out again, so a call on a stale
// handle fails harmlessly.
class AudioEngine {
  public:
    // The interface level the player was written against (see getVersion).
    static constexpr quint32 kVersionMajor = 0x0204;
    // Stored handles below this count as no stream.
    static constexpr StreamHandle kFirstStreamHandle = 45;
    static constexpr int kSampleRate = 44100;
    static constexpr int kBytesPerFrame = 4;
    // Bytes of sample data the visualisers fetch, and the FFT they draw.
    static constexpr int kSampleBytes = 2048;
    static constexpr int kFftSize = 1024;
    static constexpr int kFftBins = kFftSize / 2;

    enum Activity { Stopped = 0, Playing = 1 };

    virtual ~AudioEngine() = default;

    // High 16 bits: the interface level (kVersionMajor); low 16 bits: the build.
    virtual quint32 getVersion() const = 0;
    // Starts the default output at 44100 Hz. False when no output device can be
    // opened now; streams can still be made, and each later start of playback
    // tries the output again.
    virtual bool init() = 0;
    // Releases every stream and the output. Called once, at the end.
    virtual void free() = 0;

    // A stream for the whole file, positioned at its start and stopped. 0 when
    // the file is missing, is not a regular file, has no audio stream, or its
    // first audio frame does not decode.
    virtual StreamHandle streamCreateFile(const QString& path) = 0;
    // Silences and releases the stream; false (and harmless) on a released handle.
    virtual bool streamFree(StreamHandle h) = 0;

    // Starts playing, or resumes a stopped stream where it stopped. With
    // restart the stream first goes back to its start.
    virtual bool channelPlay(StreamHandle h, bool restart) = 0;
    // Halts output and keeps the position.
    virtual bool channelStop(StreamHandle h) = 0;
    // Playing while the stream is being played, Stopped otherwise (also after
    // it has played to its end).
    virtual int channelIsActive(StreamHandle h) const = 0;
    // True when the stream was started but no output device could be opened for it: it stands still
    // until played again (each channelPlay tries the output afresh).
    virtual bool channelOutputFailed(StreamHandle h) const = 0;

    // Bytes of decoded output; -1 on a bad handle.
    virtual qint64 channelGetLength(StreamHandle h) const = 0;
    // Bytes played so far; the length once the stream has played to its end.
    virtual qint64 channelGetPosition(StreamHandle h) const = 0;
    // Moves playback; false for a bad handle or a position beyond the end.
    virtual bool channelSetPosition(StreamHandle h, qint64 bytes) = 0;
    virtual double channelBytes2Seconds(StreamHandle h, qint64 bytes) const = 0;
    virtual qint64 channelSeconds2Bytes(StreamHandle h, double seconds) const = 0;

    // Volume 0.0 to 1.0, applied to the output only: sample and FFT data stay
    // on the scale of the decoded sound.
    virtual bool channelSetVolume(StreamHandle h, float volume) = 0;
    // The most recent `length` bytes (a multiple of 4, at most kSampleBytes
    // times 4) of what the output has played of the stream: frames of two
    // signed 16-bit channels, left first. Returns the bytes written, -1 on a
    // bad handle.
    virtual int channelGetData(StreamHandle h, void* buffer, int length) const = 0;
    // kFftBins magnitudes of a Hann-windowed kFftSize-sample FFT of the same
    // data (both channels mixed). A full-scale sine at a bin's centre
    // frequency gives 1.0 in that bin.
    virtual bool channelGetFFT(StreamHandle h, float* magnitudes) const = 0;

    // --- Network streams (internet radio) ---
    // Where a network stream stands; NotNetwork for a file's stream or a bad handle.
    enum Connection { NotNetwork = -1, Connecting = 0, Connected = 1, Unreachable = 2 };

    // A stream of the station at `address`, stopped, made at once: connecting
    // and reading happen on the stream's own thread, with time-outs. It has no
    // end (its length is one no position reaches) and cannot seek; until the
    // station sends sound, and whenever the connection is lost, it plays
    // silence and tries again every few seconds until it is released. 0 when
    // the address is not one radio::checkedAddress accepts.
    virtual StreamHandle streamCreateURL(const QString& address) {
        Q_UNUSED(address);
        return 0;
    }
    // Connecting (first try, or again after the connection dropped), Connected
    // (the station's sound is coming in) or Unreachable (the last try failed;
    // another follows).
    virtual int channelConnection(StreamHandle h) const {
        Q_UNUSED(h);
        return NotNetwork;
    }

    // A stream whose sound the caller puts in as it goes (the speech of a
    // reading, one text after another into the same stream): 16-bit PCM at
    // `sampleRate` Hz with 1 or 2 channels, resampled to the output. Made
    // stopped. While it plays with nothing to play it is silent and stays
    // active; once its data has ended it plays out what it holds and stops,
    // like a file at its end. Its length is the output bytes of what has been
    // put; a position may be set up to there. 0 for a rate or channel count it
    // cannot take.
    virtual StreamHandle streamCreatePush(int sampleRate, int channels) = 0;
    // Appends `bytes` bytes of PCM (whole frames, channels interleaved). False
    // for a bad handle, a stream not made by streamCreatePush, a partial frame,
    // or after streamEndData.
    virtual bool streamPutData(StreamHandle h, const void* pcm, int bytes) = 0;
    // No more data comes for the stream. False as for streamPutData.
    virtual bool streamEndData(StreamHandle h) = 0;
};
