#pragma once

#include "audio/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes whatever FFmpeg reads: the decoder of the plugin lib/belvora-ffmpeg.so,
// loaded only when a file turns up that the program's own decoders refuse.
class FfmpegDecoder final : public AudioDecoder {
  public:
    // nullptr when FFmpeg cannot open the file, it has no audio stream or its
    // first audio frame does not decode.
    static std::unique_ptr<FfmpegDecoder> open(const char* fileName);
    // A station's stream (see DecoderPluginOpenNetworkFn): nullptr when it
    // cannot be reached within the time-out, is interrupted, or sends nothing
    // that decodes. Its length is 0 and it cannot seek.
    static std::unique_ptr<FfmpegDecoder> openNetwork(const char* url, int timeoutMs,
                                                      DecoderPluginInterruptFn* interrupted,
                                                      void* opaque);
    ~FfmpegDecoder() override;

    // From the container; scanned when the container only guesses it from
    // the bit rate.
    int64_t lengthFrames() const override { return m_length; }
    bool decode(std::vector<int16_t>& out) override;
    void seek(int64_t frame) override;

  private:
    FfmpegDecoder() = default;
    bool openFile(const char* fileName);
    // Opens `url` with `options` (freed here) and readies the audio stream.
    bool openInput(const char* url, AVDictionary* options);
    // FFmpeg's interrupt callback: the caller's flag, or the time-out passed.
    static int onInterrupt(void* self);
    void armTimeout(int64_t us);
    bool decodeFirstFrame();
    int64_t scanLength();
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

    int64_t m_length = 0;
    std::vector<int16_t> m_pending; // the first frame, decoded by open()
    bool m_draining = false;        // the demuxer is done, the codec is being flushed
    bool m_eof = false;
    // Output position of the next converted frame, and the seek target before
    // which output is dropped. After a seek the position comes from the
    // first frame's time stamp.
    int64_t m_nextFrame = 0;
    int64_t m_discardUntil = 0;
    bool m_positionKnown = true;

    // A network stream: reads give up at m_deadline (FFmpeg's monotonic
    // microseconds) or when the caller's flag says so.
    bool m_network = false;
    DecoderPluginInterruptFn* m_interrupted = nullptr;
    void* m_opaque = nullptr;
    int64_t m_timeoutUs = 0;
    int64_t m_deadline = 0;
};
