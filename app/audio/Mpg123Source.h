#pragma once

#include "PcmSource.h"

#include <memory>

typedef struct mpg123_handle_struct mpg123_handle;

// MP3 (and MP2) files read through libmpg123, without the encoder's delay and
// padding when the file names them (as LAME's header does).
class Mpg123Source final : public PcmSource {
  public:
    // nullptr when libmpg123 finds no MPEG audio in the file.
    static std::unique_ptr<Mpg123Source> open(const char* fileName);
    ~Mpg123Source() override;

    int rate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    int64_t frames() const override { return m_frames; }
    int read(float* out, int frames) override;
    bool seek(int64_t frame) override;

  private:
    Mpg123Source() = default;

    mpg123_handle* m_handle = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
    bool m_ended = false;
};
