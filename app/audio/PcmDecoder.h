#pragma once

#include "AudioDecoder.h"
#include "PcmSource.h"

#include <memory>
#include <vector>

struct soxr;

// Appends `frames` frames of `channels` (1 or 2) float samples to `out` as
// 16-bit stereo, mono doubled, rounded and clipped as FFmpeg converts float
// samples, after dropping the first `discard` frames (counted down); returns
// the frames appended.
size_t appendStereo16(const float* in, size_t frames, int channels, int64_t& discard,
                      std::vector<int16_t>& out);

// The program's own decoder: takes the samples of a PcmSource to 16-bit
// stereo at 44100 Hz, resampled by libsoxr when the file has another rate.
// The libraries it uses (libsndfile, libmpg123) are mapped anyway by the
// sound server's client library, so a bell needs no library to be loaded.
class PcmDecoder final : public AudioDecoder {
  public:
    // Decodes the first frames; nullptr when there are none.
    static std::unique_ptr<PcmDecoder> open(std::unique_ptr<PcmSource> source);
    ~PcmDecoder() override;

    int64_t lengthFrames() const override { return m_length; }
    bool decode(std::vector<int16_t>& out) override;
    void seek(int64_t frame) override;

  private:
    explicit PcmDecoder(std::unique_ptr<PcmSource> source);
    bool makeResampler();
    // One step of decoding: 1 frames appended, 0 nothing yet, -1 end of file.
    int step(std::vector<int16_t>& out);
    size_t append(const float* in, size_t frames, std::vector<int16_t>& out) {
        return appendStereo16(in, frames, m_channels, m_discard, out);
    }

    std::unique_ptr<PcmSource> m_source;
    const int m_channels;
    soxr* m_resampler = nullptr; // none when the file is at 44100 Hz
    int64_t m_length = 0;
    std::vector<float> m_read;
    std::vector<float> m_resampled;
    std::vector<int16_t> m_pending; // the first frames, decoded by open()
    int64_t m_discard = 0;          // output frames before the target of a jump
    bool m_sourceEnded = false;
    bool m_eof = false;
};
