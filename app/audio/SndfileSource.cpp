/*
 * Reads PCM files through libsndfile. open() refuses MPEG files with Verdict::Mpeg, and also files
 * that are not mono or stereo or that report no rate or frames. Otherwise the object owns the
 * SNDFILE handle, closes it in its destructor and passes read and seek straight to it.
 */
#include "SndfileSource.h"

#include <sndfile.h>

std::unique_ptr<SndfileSource> SndfileSource::open(const char* fileName, Verdict* verdict) {
    *verdict = Verdict::Refused;
    SF_INFO info{};
    SNDFILE* file = sf_open(fileName, SFM_READ, &info);
    if (!file)
        return nullptr;
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        sf_close(file);
        *verdict = Verdict::Mpeg;
        return nullptr;
    }
    // More channels are mixed down by FFmpeg, with its usual weights.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        sf_close(file);
        return nullptr;
    }
    std::unique_ptr<SndfileSource> s(new SndfileSource);
    s->m_file = file;
    s->m_rate = info.samplerate;
    s->m_channels = info.channels;
    s->m_frames = info.frames;
    *verdict = Verdict::Opened;
    return s;
}

SndfileSource::~SndfileSource() {
    sf_close(m_file);
}

int SndfileSource::read(float* out, int frames) {
    // Integer samples come scaled to full scale at 1.0 (libsndfile's default).
    const sf_count_t n = sf_readf_float(m_file, out, frames);
    // An error or the end of the file both give 0 frames.
    return n > 0 ? int(n) : 0;
}

bool SndfileSource::seek(int64_t frame) {
    return sf_seek(m_file, frame, SEEK_SET) >= 0;
}
