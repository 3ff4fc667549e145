#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes one sound file with FFmpeg into 16-bit stereo at 44100 Hz. Not
// thread-safe: one thread at a time drives it (the stream's decoding thread).
class AudioDecoder {
  public:
    static constexpr int kRate = 44100;

    // Opens the file and decodes its first audio frame. nullptr when the path
    // is not a regular file, FFmpeg cannot open it, it has no audio stream or
    // its first audio frame does not decode.
    static std::unique_ptr<AudioDecoder> open(const QString& path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Frames of output the whole file gives (from the container; scanned when
    // the container only guesses it from the bit rate).
    qint64 lengthFrames() const { return m_length; }

    // Appends the next decoded frames (interleaved left/right) to `out`.
    // Returns false once the end of the file has been reached and nothing was
    // appended.
    bool decode(std::vector<int16_t>& out);
    // The next decode() delivers output from `frame` on.
    void seek(qint64 frame);

  private:
    AudioDecoder() = default;
    bool openFile(const QString& path);
    bool decodeFirstFrame();
    qint64 scanLength();
    bool ensureResampler(const AVFrame* f);
    // Converts `f` (nullptr: flush the resampler) and appends it, dropping
    // output that lies before a seek target.
    int convert(const AVFrame* f, std::vector<int16_t>& out);
    // One step of decoding: 1 frame appended, 0 nothing yet, -1 end of file.
    int step(std::vector<int16_t>& out, int& errors);

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_swr = nullptr;
    int m_streamIndex = -1;
    // Input format the resampler was made for.
    int m_swrFormat = -1;
    int m_swrRate = 0;
    uint64_t m_swrLayoutMask = 0;
    int m_swrChannels = 0;

    qint64 m_length = 0;
    std::vector<int16_t> m_pending; // the first frame, decoded by open()
    bool m_draining = false;        // the demuxer is done, the codec is being flushed
    bool m_eof = false;
    // Output position of the next converted frame, and the seek target before
    // which output is dropped. After a seek the position comes from the
    // first frame's time stamp.
    qint64 m_nextFrame = 0;
    qint64 m_discardUntil = 0;
    bool m_positionKnown = true;
};
