#pragma once

#include "PcmSource.h"

#include <memory>

typedef struct sf_private_tag SNDFILE;

// WAV, and the other formats libsndfile reads (AIFF, FLAC, Ogg ...), read
// through libsndfile.
class SndfileSource final : public PcmSource {
  public:
    enum class Verdict { Opened, Mpeg, Refused };
    // Opens the file when libsndfile reads it and it has one or two channels.
    // An MP3 file is left to Mpg123Source (Verdict::Mpeg): libsndfile stops
    // a variable-rate MP3 without a header at its estimated length.
    static std::unique_ptr<SndfileSource> open(const char* fileName, Verdict* verdict);
    ~SndfileSource() override;

    int rate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    int64_t frames() const override { return m_frames; }
    int read(float* out, int frames) override;
    bool seek(int64_t frame) override;

  private:
    SndfileSource() = default;

    SNDFILE* m_file = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
};
