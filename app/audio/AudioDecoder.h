#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QString;

// Decodes one sound file into 16-bit stereo at 44100 Hz; a mono file is heard
// at its full level on both channels. Not thread-safe: one thread at a time
// drives it (the stream's decoding thread).
//
// The decoder plugins implement this class too, so it stays free of Qt and of
// anything defined outside this header.
class AudioDecoder {
  public:
    static constexpr int kRate = 44100;

    // Opens the file and decodes its first frames. WAV, MP3 and what else
    // libsndfile reads are decoded in the program; any other file goes to
    // FFmpeg, which is loaded as a plugin the first time one turns up.
    // nullptr when the path is not a regular file, no decoder can open it, it
    // has no audio stream or its first audio frame does not decode.
    static std::unique_ptr<AudioDecoder> open(const QString& path);

    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Frames of output the whole file gives.
    virtual int64_t lengthFrames() const = 0;
    // Appends the next decoded frames (interleaved left/right) to `out`.
    // Returns false once the end of the file has been reached and nothing was
    // appended.
    virtual bool decode(std::vector<int16_t>& out) = 0;
    // The next decode() delivers output from `frame` on.
    virtual void seek(int64_t frame) = 0;

  protected:
    AudioDecoder() = default;
};

// What a decoder plugin exports, with C linkage: its interface level, which
// must equal kDecoderPluginAbi (the layout of AudioDecoder above and the
// functions below), a factory taking the file name in the file system's
// encoding, and one for a network stream.
//
// The network factory connects and reads within `timeoutMs` at a time (the
// open, and then each read), and gives up at once when `interrupted(opaque)`
// returns non-zero; the decoder it makes keeps asking that while it reads, so
// another thread can end a read that waits for the network. It opens only the
// network protocols a radio station uses (http, https and HLS over them,
// mmsh, mmst), never a file or any other protocol the address names.
constexpr int kDecoderPluginAbi = 2;
constexpr const char* kDecoderPluginAbiSymbol = "belvora_decoder_abi";
constexpr const char* kDecoderPluginOpenSymbol = "belvora_open_decoder";
constexpr const char* kDecoderPluginOpenNetworkSymbol = "belvora_open_network";
extern "C" {
using DecoderPluginAbiFn = int();
using DecoderPluginOpenFn = AudioDecoder*(const char* fileName);
using DecoderPluginInterruptFn = int(void* opaque);
using DecoderPluginOpenNetworkFn = AudioDecoder*(const char* url, int timeoutMs,
                                                 DecoderPluginInterruptFn* interrupted,
                                                 void* opaque);
}
