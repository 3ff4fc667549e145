#include "AudioDecoder.h"

#include "DecoderPlugin.h"
#include "Mpg123Source.h"
#include "PcmDecoder.h"
#include "SndfileSource.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Directories, FIFOs and devices are no sound files (a FIFO would block); an
// empty file is none either, and needs no plugin to say so.
bool nonEmptyRegularFile(const QByteArray& name) {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// BELVORA_DECODER=ffmpeg sends every file to FFmpeg, to compare the two.
bool ffmpegOnly() {
    static const bool only = qEnvironmentVariable("BELVORA_DECODER") == QLatin1String("ffmpeg");
    return only;
}

std::unique_ptr<AudioDecoder> openInProgram(const char* name) {
    SndfileSource::Verdict verdict{};
    std::unique_ptr<PcmSource> source = SndfileSource::open(name, &verdict);
    if (verdict == SndfileSource::Verdict::Mpeg)
        source = Mpg123Source::open(name);
    return source ? PcmDecoder::open(std::move(source)) : nullptr;
}

} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || !nonEmptyRegularFile(name))
        return nullptr;
    if (!ffmpegOnly()) {
        if (std::unique_ptr<AudioDecoder> d = openInProgram(name.constData()))
            return d;
    }
    return DecoderPlugin::ffmpeg().open(name.constData());
}
