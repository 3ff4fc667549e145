#include "Mpg123Source.h"

#include <mpg123.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// A file whose length is only estimated (no header frame) is scanned through
// up to this size; the player's progress and loop restart rely on the length.
constexpr off_t kScanLimitBytes = 32LL * 1024 * 1024;

off_t fileSize(const char* fileName) {
    struct stat st {};
    return ::stat(fileName, &st) == 0 ? st.st_size : 0;
}

} // namespace

std::unique_ptr<Mpg123Source> Mpg123Source::open(const char* fileName) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    std::unique_ptr<Mpg123Source> s(new Mpg123Source);
    s->m_handle = mpg123_new(nullptr, nullptr);
    mpg123_handle* h = s->m_handle;
    if (!h)
        return nullptr;
    // Damaged frames are skipped without a word; the player reports what
    // matters itself. Resampling is the decoder's business, not mpg123's.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(h, fileName) != MPG123_OK ||
        mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
        return nullptr;
    // A stream that changes its format later on keeps this one.
    mpg123_format_none(h);
    mpg123_format(h, rate, channels, encoding);

    // The encoder's delay is known from LAME's header (or FFmpeg's), which
    // also gives the exact length; without it the length is a guess from the
    // first frame, far off for a variable-rate file.
    long delay = -1;
    mpg123_getstate(h, MPG123_ENC_DELAY, &delay, nullptr);
    if (delay < 0 && fileSize(fileName) <= kScanLimitBytes)
        mpg123_scan(h);
    const off_t frames = mpg123_length(h);
    if (frames <= 0)
        return nullptr;
    s->m_rate = int(rate);
    s->m_channels = channels;
    s->m_frames = frames;
    return s;
}

Mpg123Source::~Mpg123Source() {
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

int Mpg123Source::read(float* out, int frames) {
    const size_t frameBytes = sizeof(float) * size_t(m_channels);
    size_t total = 0;
    while (!m_ended && total < size_t(frames)) {
        size_t done = 0;
        const int r = mpg123_read(m_handle, out + total * size_t(m_channels),
                                  (size_t(frames) - total) * frameBytes, &done);
        total += done / frameBytes;
        // MPG123_NEW_FORMAT comes once, before the first samples; anything
        // other than OK after that is the end (or a read error, which ends it
        // just the same).
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            m_ended = true;
        else if (done == 0 && r == MPG123_OK)
            m_ended = true;
    }
    return int(total);
}

bool Mpg123Source::seek(int64_t frame) {
    m_ended = false;
    return mpg123_seek(m_handle, off_t(frame), SEEK_SET) >= 0;
}
