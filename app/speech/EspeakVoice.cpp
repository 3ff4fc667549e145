/*
 * Turns text into 16-bit mono PCM with the espeak-ng library and plays it through SpeechOutput.
 * The library is process-wide, so its state lives in one static Library guarded by a mutex. That
 * object is started lazily on first use, holds the voice list and the currently loaded voice, and
 * during a synthesis points collect() at the caller's buffer and generation counter. Each
 * EspeakVoice keeps its own voice, rate and volume and applies them on each synthesize().
 * silence() bumps the generation, so a running synthesis aborts at its next callback and a
 * finished one is dropped before playing.
 */
#include "EspeakVoice.h"

#include "SpeechOutput.h"

#include <QFile>
#include <QList>
#include <cmath>
#include <mutex>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <sonic.h>

namespace {

// The one library of the process.
struct Library {
    // Held through start and the whole synthesis, so only one text in the process is synthesised
    // at a time. sink, generation and mine are set only while it is held.
    std::mutex mutex;
    // Only setDataPath writes this, before the first start. Empty means start passes null, which
    // leaves the library at its default location.
    QByteArray dataPath;
    // Set on the first attempt, whether it succeeded or failed. A failed start is never retried,
    // and error keeps its message.
    bool tried = false;
    QString error;
    int sampleRate = 0;
    QStringList descriptions;
    QList<QByteArray> names; // what SetVoiceByName takes
    // -1 means no voice has been loaded yet, which forces the first synthesis to load one.
    int loaded = -1;         // the voice the library holds now
    // The text being synthesised: where its samples go, and whether it was silenced.
    QByteArray* sink = nullptr;
    const std::atomic<unsigned>* generation = nullptr;
    // The generation the running text started with; collect() aborts once the live counter differs
    // from it.
    unsigned mine = 0;
};

Library& library() {
    static Library lib;
    return lib;
}

// With synchronous output, the library calls this for each chunk of samples. Each sample is 2
// bytes, so 100 samples append 200 bytes to the sink. Returning 1 asks the library to abort the
// synthesis.
int collect(short* wav, int samples, espeak_EVENT*) {
    Library& lib = library();
    if (wav && samples > 0 && lib.sink)
        lib.sink->append(reinterpret_cast<const char*>(wav), qsizetype(samples) * 2);
    // A silenced text stops being made at once.
    return lib.generation && lib.generation->load() != lib.mine ? 1 : 0;
}

QString statusText(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Starts the library once; the lock is held.
bool start(Library& lib) {
    // Later calls report the first outcome without touching the library: true only if no error was
    // recorded.
    if (lib.tried)
        return lib.error.isEmpty();
    lib.tried = true;
    espeak_ng_InitializePath(lib.dataPath.isEmpty() ? nullptr : lib.dataPath.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    // Synchronous output means espeak_Synth returns only after every sample has passed through
    // collect(), so synthesize() can read its buffer right after the call.
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        const QString where = lib.dataPath.isEmpty() ? QStringLiteral("espeak-ng-data")
                                                     : QString::fromLocal8Bit(lib.dataPath);
        lib.error = QStringLiteral("语音引擎不能启动:") + where + QStringLiteral(" (") +
                    statusText(status) + QLatin1Char(')');
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    espeak_SetSynthCallback(collect);
    lib.sampleRate = espeak_ng_GetSampleRate();
    // The voice list ends with a null entry. descriptions and names are filled from the same field
    // in the same order, so an index from voices() is the index setVoice takes.
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        lib.descriptions << QString::fromUtf8((*v)->name);
        lib.names << QByteArray((*v)->name);
    }
    // A library that starts but offers no voices still counts as a failed start.
    if (lib.descriptions.isEmpty())
        lib.error = QStringLiteral("语音引擎不能启动:没有语音");
    return lib.error.isEmpty();
}

// What may go to the library: text without replacement characters or
// control characters, which carry nothing to say.
QByteArray speakable(const QString& text) {
    // Every UTF-16 unit below 0x20, tabs and newlines included, and each U+FFFD becomes a space,
    // so "a\nb" is sent as "a b".
    QString s = text;
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c == QChar::ReplacementCharacter)
            c = QLatin1Char(' ');
    return s.toUtf8();
}

// Slows speech that is to be slower than the library can speak: `speed` is
// the share of the normal duration, below 1.
QByteArray slowDown(const QByteArray& pcm, int rate, double speed) {
    // The stream is mono at the library's sample rate. If it cannot be created, the samples come
    // back unstretched.
    sonicStream stream = sonicCreateStream(rate, 1);
    if (!stream)
        return pcm;
    // A speed below 1 lengthens the audio: 0.5 gives roughly twice as many samples.
    sonicSetSpeed(stream, float(speed));
    sonicWriteShortToStream(stream, reinterpret_cast<short*>(const_cast<char*>(pcm.constData())),
                            int(pcm.size() / 2));
    sonicFlushStream(stream);
    // After the flush every remaining sample is read out. The buffer is cut to the count actually
    // read, and a negative count is treated as zero.
    QByteArray out(qsizetype(sonicSamplesAvailable(stream)) * 2, Qt::Uninitialized);
    const int got = sonicReadShortFromStream(stream, reinterpret_cast<short*>(out.data()),
                                             int(out.size() / 2));
    out.truncate(qsizetype(std::max(got, 0)) * 2);
    sonicDestroyStream(stream);
    return out;
}

} // namespace

EspeakVoice::EspeakVoice(SpeechOutput& output) : m_output(output) {}

// Takes effect only before the library's first start; after that the path is ignored.
void EspeakVoice::setDataPath(const QString& path) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!lib.tried)
        lib.dataPath = QFile::encodeName(path);
}

// The rate is clamped to -10..15 and mapped exponentially, so every 10 steps triple the speed: 0
// gives kNormalWpm, 10 gives three times that, -10 a third, and 15 about 5.2 times.
double EspeakVoice::wordsPerMinute(int rate) {
    return kNormalWpm * std::pow(3.0, std::clamp(rate, -10, 15) / 10.0);
}

// Starts the library if needed; after a failed start this returns 0.
int EspeakVoice::sampleRate() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    start(lib);
    return lib.sampleRate;
}

QString EspeakVoice::startError() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    start(lib);
    return lib.error;
}

// After a failed start the list is empty.
QStringList EspeakVoice::voices() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    start(lib);
    return lib.descriptions;
}

// Only checks the index against the list; the voice itself is loaded lazily in synthesize(). On
// false the previous voice stays selected.
bool EspeakVoice::setVoice(int index) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!start(lib) || index < 0 || index >= lib.names.size())
        return false;
    m_voice = index;
    return true;
}

void EspeakVoice::setRate(int rate) {
    m_rate = std::clamp(rate, -10, 15);
}

void EspeakVoice::setVolume(int volume) {
    m_volume = std::clamp(volume, 0, 100);
}

// Marks the text with the current generation, so only a silence() during this call discards it.
bool EspeakVoice::synthesize(const QString& text, QByteArray* pcm) {
    return synthesize(text, m_generation.load(), pcm);
}

bool EspeakVoice::synthesize(const QString& text, unsigned generation, QByteArray* pcm) {
    // The buffer starts empty. An aborted synthesis can still leave partial samples in it while
    // returning false.
    pcm->clear();
    const double wpm = wordsPerMinute(m_rate);
    int rate = 0;
    {
        Library& lib = library();
        std::lock_guard lock(lib.mutex);
        if (!start(lib))
            return false;
        rate = lib.sampleRate;
        // Loading a voice reads its dictionary: only when another is wanted.
        const int voice = m_voice.load();
        if (voice < 0 || voice >= lib.names.size())
            return false;
        if (lib.loaded != voice) {
            if (espeak_SetVoiceByName(lib.names.at(voice).constData()) != EE_OK)
                return false;
            lib.loaded = voice;
        }
        // The rate sent to the library is floored at its minimum. Slower rates are reached
        // afterwards by stretching the samples.
        espeak_SetParameter(espeakRATE, std::max(espeakRATE_MINIMUM, int(std::lround(wpm))), 0);
        // 100 is the library's normal (full, unclipped) volume.
        espeak_SetParameter(espeakVOLUME, m_volume.load(), 0);
        const QByteArray utf8 = speakable(text);
        // The sink is set only around espeak_Synth and cleared afterwards, so a callback outside a
        // synthesis appends nothing.
        lib.sink = pcm;
        lib.generation = &m_generation;
        lib.mine = generation;
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, nullptr);
        lib.sink = nullptr;
        lib.generation = nullptr;
    }
    // Checked after the lock is released, so a silence() during or just after the synthesis
    // discards the result. For example, a wpm of half the minimum gives a stretch speed of 0.5.
    if (m_generation.load() != generation)
        return false;
    // Below the library's slowest speed the samples are stretched, pitch kept.
    if (wpm < espeakRATE_MINIMUM && !pcm->isEmpty())
        *pcm = slowDown(*pcm, rate, wpm / espeakRATE_MINIMUM);
    return true;
}

// The generation is taken before synthesis. play() gets a check that stays true only while no
// silence() has happened since, so output can stop even mid-playback. An empty result counts as
// success with nothing played.
bool EspeakVoice::speak(const QString& text) {
    const unsigned generation = m_generation.load();
    QByteArray pcm;
    if (!synthesize(text, generation, &pcm))
        return false;
    if (pcm.isEmpty())
        return true;
    return m_output.play(pcm, sampleRate(),
                         [this, generation] { return m_generation.load() == generation; });
}

// The increment invalidates every synthesis and playback started before it; the output is then
// told to cancel.
void EspeakVoice::silence() {
    ++m_generation;
    m_output.cancel();
}

void EspeakVoice::endOfReading() {
    m_output.end();
}
