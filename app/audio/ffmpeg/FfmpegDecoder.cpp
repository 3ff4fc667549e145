#include "FfmpegDecoder.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

namespace {

// Before the first frame has decoded, this many rejected packets make the file
// unplayable: a text file that the MP3 reader accepts yields nothing but errors.
constexpr int kFirstFrameErrors = 4;
// ... and this many decoding steps (about two a packet) without a frame.
constexpr int kFirstFramePackets = 128;
// A bit-rate guess is replaced by a scan of the packets up to this size.
constexpr int64_t kScanLimitBytes = 32LL * 1024 * 1024;

void quietFfmpeg() {
    static std::once_flag once;
    // The MP3 reader reports damaged frames and time stamps it repairs; the
    // player reports what matters (a stream that cannot be made) itself.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// What a station may be reached through: HTTP and HTTPS (with TLS over TCP),
// HLS playlists and their segments over those (AES-encrypted segments through
// "crypto"), and Microsoft's streaming over HTTP (mmsh) or TCP (mmst). No
// file, pipe, concat, subfile, data or UDP: a station's address, or a
// playlist it serves, can name nothing on this machine.
constexpr const char* kNetworkProtocols = "http,https,tls,tcp,crypto,mmsh,mmst";
// The containers stations send: MP3, AAC, Ogg, ASF (mms), FLAC, WAV, HLS with
// MPEG-TS or MP4 segments, Matroska. Other demuxers never see their data.
constexpr const char* kNetworkFormats = "mp3,aac,ogg,asf,asf_o,flac,wav,hls,mpegts,mov,matroska";
// How much of a stream may be read to learn its format.
constexpr int64_t kNetworkProbeBytes = 256 * 1024;
constexpr int64_t kNetworkAnalyseUs = 3000000;

bool complete(const AVStream* st) {
    const AVCodecParameters* p = st->codecpar;
    return p->codec_id != AV_CODEC_ID_NONE && p->sample_rate > 0 && p->ch_layout.nb_channels > 0;
}

} // namespace

// The plugin's entry points (see AudioDecoder.h).
extern "C" __attribute__((visibility("default"))) int belvora_decoder_abi() {
    return kDecoderPluginAbi;
}

extern "C" __attribute__((visibility("default"))) AudioDecoder*
belvora_open_decoder(const char* fileName) {
    return FfmpegDecoder::open(fileName).release();
}
static_assert(std::is_same_v<decltype(belvora_decoder_abi), DecoderPluginAbiFn>);
static_assert(std::is_same_v<decltype(belvora_open_decoder), DecoderPluginOpenFn>);

extern "C" __attribute__((visibility("default"))) AudioDecoder*
belvora_open_network(const char* url, int timeoutMs, DecoderPluginInterruptFn* interrupted,
                     void* opaque) {
    return FfmpegDecoder::openNetwork(url, timeoutMs, interrupted, opaque).release();
}
static_assert(std::is_same_v<decltype(belvora_open_network), DecoderPluginOpenNetworkFn>);

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::open(const char* fileName) {
    quietFfmpeg();
    std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder);
    if (!d->openFile(fileName) || !d->decodeFirstFrame())
        return nullptr;
    return d;
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::openNetwork(const char* url, int timeoutMs,
                                                          DecoderPluginInterruptFn* interrupted,
                                                          void* opaque) {
    quietFfmpeg();
    if (!url || timeoutMs <= 0)
        return nullptr;
    std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder);
    d->m_network = true;
    d->m_interrupted = interrupted;
    d->m_opaque = opaque;
    d->m_timeoutUs = int64_t(timeoutMs) * 1000;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kNetworkProtocols, 0);
    av_dict_set(&options, "format_whitelist", kNetworkFormats, 0);
    // Each read and write of the protocols gives up after the time-out too
    // (the interrupt callback covers connecting and the demuxer's loops).
    av_dict_set_int(&options, "rw_timeout", d->m_timeoutUs, 0);
    av_dict_set(&options, "user_agent", "Belvora", 0);
    // A live stream has no end to seek to; asking would cost a request.
    av_dict_set(&options, "seekable", "0", 0);
    av_dict_set_int(&options, "probesize", kNetworkProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kNetworkAnalyseUs, 0);
    // Connecting, the response, the probe and the first frame: twice the
    // time-out in all, so a station that answers slowly still gets through.
    d->armTimeout(2 * d->m_timeoutUs);
    if (!d->openInput(url, options) || !d->decodeFirstFrame())
        return nullptr;
    return d;
}

int FfmpegDecoder::onInterrupt(void* self) {
    const auto* d = static_cast<const FfmpegDecoder*>(self);
    if (d->m_interrupted && d->m_interrupted(d->m_opaque))
        return 1;
    return av_gettime_relative() > d->m_deadline ? 1 : 0;
}

void FfmpegDecoder::armTimeout(int64_t us) {
    m_deadline = av_gettime_relative() + us;
}

FfmpegDecoder::~FfmpegDecoder() {
    swr_free(&m_swr);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool FfmpegDecoder::openFile(const char* fileName) {
    // The caller has made sure that this is a regular file (a FIFO would
    // block). The "file:" prefix keeps a name such as "concat:a|b" or "http:x.mp3"
    // from being read as another protocol, and the white list refuses any
    // protocol a file might refer to.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = std::string("file:") + fileName;
    return openInput(url.c_str(), options);
}

bool FfmpegDecoder::openInput(const char* url, AVDictionary* options) {
    m_format = avformat_alloc_context();
    if (!m_format) {
        av_dict_free(&options);
        return false;
    }
    if (m_network)
        m_format->interrupt_callback = AVIOInterruptCB{&FfmpegDecoder::onInterrupt, this};
    // On failure the context is freed and m_format cleared.
    const int r = avformat_open_input(&m_format, url, nullptr, &options);
    av_dict_free(&options);
    if (r < 0)
        return false;
    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec || !complete(m_format->streams[m_streamIndex])) {
        // The header does not tell everything (a raw stream without one):
        // read into the file until it does. WAV and MP3 headers do, and
        // this costs several milliseconds.
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_streamIndex < 0 || !codec)
            return false;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (int(i) != m_streamIndex)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* st = m_format->streams[m_streamIndex];

    if (m_network) {
        // A station plays on without an end: no length.
    } else if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        int64_t d = st->duration;
        // The MP3 reader counts the encoder's delay into the duration and
        // starts the time line after it; the decoder leaves the delay out.
        if (st->start_time != AV_NOPTS_VALUE && st->start_time > 0)
            d -= st->start_time;
        m_length = av_rescale_q(d, st->time_base, AVRational{1, kRate});
    } else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
        m_length = av_rescale(m_format->duration, kRate, AV_TIME_BASE);
    }
    if (!m_network &&
        (m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE || m_length <= 0)) {
        // A guess from the bit rate is far off for variable-rate files without
        // a header; the player's progress and loop restart rely on the length.
        const int64_t scanned = scanLength();
        if (scanned > 0)
            m_length = scanned;
    }

    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec || avcodec_parameters_to_context(m_codec, st->codecpar) < 0)
        return false;
    m_codec->pkt_timebase = st->time_base;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_frame && m_packet;
}

int64_t FfmpegDecoder::scanLength() {
    AVStream* st = m_format->streams[m_streamIndex];
    const int64_t size = avio_size(m_format->pb);
    if (size <= 0 || size > kScanLimitBytes)
        return 0;
    AVPacket* pkt = av_packet_alloc();
    if (!pkt)
        return 0;
    int64_t total = 0;
    while (av_read_frame(m_format, pkt) >= 0) {
        if (pkt->stream_index == m_streamIndex && pkt->duration > 0)
            total += pkt->duration;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    if (av_seek_frame(m_format, m_streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avio_seek(m_format->pb, 0, SEEK_SET) < 0)
        return -1;
    return av_rescale_q(total, st->time_base, AVRational{1, kRate});
}

bool FfmpegDecoder::decodeFirstFrame() {
    int errors = 0;
    int packets = 0;
    while (m_pending.empty()) {
        const int r = step(m_pending, errors);
        if (r < 0 || errors >= kFirstFrameErrors || ++packets > kFirstFramePackets)
            return false;
    }
    return true;
}

int FfmpegDecoder::step(std::vector<int16_t>& out, int& errors) {
    if (m_eof)
        return -1;
    int r = avcodec_receive_frame(m_codec, m_frame);
    if (r == 0) {
        const int n = convert(m_frame, out);
        av_frame_unref(m_frame);
        return n > 0 ? 1 : 0;
    }
    if (r == AVERROR_EOF) {
        convert(nullptr, out);
        m_eof = true;
        return out.empty() ? -1 : 1;
    }
    if (r != AVERROR(EAGAIN)) {
        ++errors; // a frame that does not decode: go on with the next packet
        return 0;
    }
    if (m_draining)
        return -1;
    if (m_network)
        armTimeout(m_timeoutUs);
    r = av_read_frame(m_format, m_packet);
    if (r < 0) {
        // End of the file (or a read error, which ends it just the same):
        // flush what the codec still holds.
        m_draining = true;
        avcodec_send_packet(m_codec, nullptr);
        return 0;
    }
    if (m_packet->stream_index == m_streamIndex) {
        if (avcodec_send_packet(m_codec, m_packet) < 0)
            ++errors;
    }
    av_packet_unref(m_packet);
    return 0;
}

bool FfmpegDecoder::decode(std::vector<int16_t>& out) {
    if (!m_pending.empty()) {
        out.insert(out.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        return true;
    }
    int errors = 0;
    for (;;) {
        const int r = step(out, errors);
        if (r > 0)
            return true;
        if (r < 0)
            return false;
    }
}

bool FfmpegDecoder::ensureResampler(const AVFrame* f) {
    const int channels = f->ch_layout.nb_channels;
    const uint64_t mask = f->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? f->ch_layout.u.mask : 0;
    if (m_swr && f->format == m_swrFormat && f->sample_rate == m_swrRate &&
        channels == m_swrChannels && mask == m_swrLayoutMask)
        return true;
    swr_free(&m_swr);
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
        return false;
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    const int r = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, kRate, &in,
                                      AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || !m_swr)
        return false;
    if (channels == 1) {
        // A mono file is heard at its full level on both speakers; the
        // resampler's own mix would make it 3 dB quieter.
        const double both[2] = {1.0, 1.0};
        swr_set_matrix(m_swr, both, 1);
    }
    if (swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_swrFormat = f->format;
    m_swrRate = f->sample_rate;
    m_swrChannels = channels;
    m_swrLayoutMask = mask;
    return true;
}

int FfmpegDecoder::convert(const AVFrame* f, std::vector<int16_t>& out) {
    if (f) {
        if (f->nb_samples <= 0 || !ensureResampler(f))
            return 0;
    } else if (!m_swr) {
        return 0;
    }
    if (f && !m_positionKnown) {
        const AVStream* st = m_format->streams[m_streamIndex];
        const int64_t ts = f->best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE) {
            const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
            m_nextFrame = av_rescale_q(ts - start, st->time_base, AVRational{1, kRate});
        } else {
            m_nextFrame = m_discardUntil;
        }
        m_positionKnown = true;
    }
    const int inSamples = f ? f->nb_samples : 0;
    const int room = swr_get_out_samples(m_swr, inSamples);
    if (room <= 0)
        return 0;
    const size_t old = out.size();
    out.resize(old + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + old);
    const int n = swr_convert(
        m_swr, &dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inSamples);
    if (n <= 0) {
        out.resize(old);
        return 0;
    }
    out.resize(old + size_t(n) * 2);
    int64_t kept = n;
    if (m_nextFrame < m_discardUntil) {
        const int64_t drop = std::min<int64_t>(n, m_discardUntil - m_nextFrame);
        out.erase(out.begin() + ptrdiff_t(old), out.begin() + ptrdiff_t(old + size_t(drop) * 2));
        kept -= drop;
    }
    m_nextFrame += n;
    return int(kept);
}

void FfmpegDecoder::seek(int64_t frame) {
    if (m_network)
        return; // a live stream goes on where it is
    AVStream* st = m_format->streams[m_streamIndex];
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int64_t ts = av_rescale_q(frame, AVRational{1, kRate}, st->time_base) + start;
    m_pending.clear();
    m_eof = false;
    m_draining = false;
    m_discardUntil = frame;
    if (av_seek_frame(m_format, m_streamIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0) {
        m_positionKnown = false;
    } else {
        // Not seekable by time stamp: decode from the start and drop what
        // lies before the target.
        if (av_seek_frame(m_format, m_streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0)
            avio_seek(m_format->pb, 0, SEEK_SET);
        m_positionKnown = true;
        m_nextFrame = 0;
    }
    avcodec_flush_buffers(m_codec);
    // The resampler may hold frames from before the jump.
    swr_free(&m_swr);
    m_swrFormat = -1;
}
