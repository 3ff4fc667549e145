#include "PlayerSpeechOutput.h"

#include "audio/Player.h"

#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>

namespace {

// How often a text on the output is looked at: often enough near its end to
// take the next one without a gap, seldom while it has long to go.
constexpr int kNearEndMs = 10;
constexpr int kWatchMs = 200;

bool writeWav(const QString& file, const QByteArray& pcm, int rate) {
    QByteArray head(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, head.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, head.data() + at); };
    head.replace(0, 4, "RIFF");
    put32(4, quint32(36 + pcm.size()));
    head.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, quint32(rate));
    put32(28, quint32(rate * 2));
    put16(32, 2);
    put16(34, 16);
    head.replace(36, 4, "data");
    put32(40, quint32(pcm.size()));
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() &&
           f.write(pcm) == pcm.size();
}

} // namespace

PlayerSpeechOutput::PlayerSpeechOutput(Player& player, bool resume, QObject* parent)
    : QObject(parent), m_player(player), m_resume(resume) {
    m_watch.setSingleShot(true);
    m_watch.setTimerType(Qt::PreciseTimer);
    connect(&m_watch, &QTimer::timeout, this, &PlayerSpeechOutput::watch);
}

PlayerSpeechOutput::~PlayerSpeechOutput() {
    cancel();
    if (m_active)
        finish(m_active, false);
}

bool PlayerSpeechOutput::play(const QByteArray& pcm, int rate,
                              const std::function<bool()>& wanted) {
    // Waiting for the user-interface thread on that thread would never end.
    if (QThread::currentThread() == thread())
        return false;
    auto text = std::make_shared<Text>();
    text->file = m_dir.filePath(QStringLiteral("speech%1.wav").arg(++m_count));
    if (!m_dir.isValid() || !writeWav(text->file, pcm, rate)) {
        QFile::remove(text->file);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_current = text;
    }
    // After m_current is set: a silence from now on cancels this text.
    if (wanted()) {
        QMetaObject::invokeMethod(this, [this, text] { begin(text); }, Qt::QueuedConnection);
        std::unique_lock lock(text->mutex);
        text->cv.wait(lock, [&] { return text->done || text->cancelled; });
    } else {
        std::lock_guard lock(text->mutex);
        text->cancelled = true;
        QMetaObject::invokeMethod(this, [this, text] { finish(text, false); },
                                  Qt::QueuedConnection);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_current == text)
            m_current.reset();
    }
    std::lock_guard lock(text->mutex);
    return text->heard && !text->cancelled;
}

void PlayerSpeechOutput::cancel() {
    TextPtr text;
    {
        std::lock_guard lock(m_mutex);
        text = m_current;
    }
    if (!text)
        return;
    {
        std::lock_guard lock(text->mutex);
        text->cancelled = true;
    }
    text->cv.notify_all();
    // The stream stops at once, not at the next look.
    QMetaObject::invokeMethod(this, &PlayerSpeechOutput::watch, Qt::QueuedConnection);
}

void PlayerSpeechOutput::begin(const TextPtr& text) {
    bool cancelled;
    {
        std::lock_guard lock(text->mutex);
        cancelled = text->cancelled;
    }
    if (cancelled || !allowed()) {
        finish(text, false);
        return;
    }
    // A text whose thread was silenced and has moved on is let go.
    if (m_active)
        finish(m_active, false);
    m_active = text;
    text->stream = m_player.playspeech(text->file, 0);
    if (!text->stream) {
        finish(text, false);
        return;
    }
    watch();
}

void PlayerSpeechOutput::watch() {
    const TextPtr text = m_active;
    if (!text)
        return;
    AudioEngine& engine = m_player.engine();
    bool cancelled;
    {
        std::lock_guard lock(text->mutex);
        cancelled = text->cancelled;
    }
    if (cancelled) {
        if (m_player.channel() == text->stream)
            m_player.haltchannel();
        finish(text, false);
        return;
    }
    int next = kWatchMs;
    if (m_player.channel() == text->stream) {
        // A paused text waits for play; a stopped one has played out.
        if (engine.channelIsActive(text->stream) != AudioEngine::Playing && !m_player.paused()) {
            finish(text, true);
            return;
        }
        text->position = engine.channelGetPosition(text->stream);
        const qint64 left = engine.channelGetLength(text->stream) - text->position;
        const int leftMs =
            int(engine.channelBytes2Seconds(text->stream, std::max<qint64>(left, 0)) * 1000);
        next = std::clamp(leftMs, kNearEndMs, kWatchMs);
    } else if (!m_resume || !allowed()) {
        // Another start or the stop action took the output.
        finish(text, false);
        return;
    } else if (!m_player.channelOpen() ||
               (engine.channelIsActive(m_player.channel()) != AudioEngine::Playing &&
                !m_player.paused())) {
        // What took the output is gone or has played out: go on where it cut in.
        text->stream = m_player.playspeech(text->file, text->position);
        if (!text->stream) {
            finish(text, false);
            return;
        }
        next = kNearEndMs;
    }
    m_watch.start(next);
}

void PlayerSpeechOutput::finish(const TextPtr& text, bool heard) {
    {
        std::lock_guard lock(text->mutex);
        text->done = true;
        text->heard = heard;
    }
    text->cv.notify_all();
    QFile::remove(text->file);
    if (m_active == text) {
        m_active.reset();
        m_watch.stop();
    }
}
