#include "PlayerSpeechOutput.h"

#include "audio/Player.h"

#include <QThread>
#include <algorithm>

namespace {

// How often a text on the output is looked at: often enough near its end to
// take the next one without a gap, seldom while it has long to go.
constexpr int kNearEndMs = 10;
constexpr int kWatchMs = 200;
// Bytes short of a text's end that count as its end: the resampler may round
// the output a frame or two short of the input's length.
constexpr qint64 kEndSlack = 64 * AudioEngine::kBytesPerFrame;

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
    endStream();
}

bool PlayerSpeechOutput::play(const QByteArray& pcm, int rate,
                              const std::function<bool()>& wanted) {
    // Waiting for the user-interface thread on that thread would never end.
    if (QThread::currentThread() == thread() || pcm.isEmpty() || rate <= 0)
        return false;
    auto text = std::make_shared<Text>();
    text->pcm = pcm;
    text->rate = rate;
    {
        std::lock_guard lock(m_mutex);
        m_current = text;
    }
    // After m_current is set: a silence from now on cancels this text.
    if (wanted()) {
        QMetaObject::invokeMethod(
            this, [this, text] { begin(text); }, Qt::QueuedConnection);
        std::unique_lock lock(text->mutex);
        text->cv.wait(lock, [&] { return text->done || text->cancelled; });
    } else {
        std::lock_guard lock(text->mutex);
        text->cancelled = true;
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

void PlayerSpeechOutput::end() {
    QMetaObject::invokeMethod(this, &PlayerSpeechOutput::endStream, Qt::QueuedConnection);
}

bool PlayerSpeechOutput::cancelled(const TextPtr& text) {
    std::lock_guard lock(text->mutex);
    return text->cancelled;
}

void PlayerSpeechOutput::begin(const TextPtr& text) {
    if (cancelled(text) || !allowed()) {
        finish(text, false);
        return;
    }
    // A text whose thread was silenced and has moved on is let go.
    if (m_active)
        finish(m_active, false);
    m_active = text;
    if (!put(text, 0)) {
        finish(text, false);
        return;
    }
    watch();
}

bool PlayerSpeechOutput::put(const TextPtr& text, qint64 from) {
    AudioEngine& engine = m_player.engine();
    // The reading's stream takes the text after the one before, as long as it
    // is still the one on the output.
    if (m_stream && !m_ended && m_player.channel() == m_stream && m_rate == text->rate) {
        const qint64 start = engine.channelGetLength(m_stream);
        if (start >= 0 &&
            engine.streamPutData(m_stream, text->pcm.constData(), int(text->pcm.size()))) {
            text->stream = m_stream;
            text->start = start;
            text->end = engine.channelGetLength(m_stream);
            return true;
        }
    }
    m_stream = m_player.playspeech(text->rate, text->pcm, from);
    m_rate = text->rate;
    m_ended = false;
    if (!m_stream)
        return false;
    text->stream = m_stream;
    text->start = 0;
    text->end = engine.channelGetLength(m_stream);
    return true;
}

void PlayerSpeechOutput::watch() {
    const TextPtr text = m_active;
    if (!text)
        return;
    AudioEngine& engine = m_player.engine();
    if (cancelled(text)) {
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
        const qint64 position = engine.channelGetPosition(text->stream);
        text->played = std::clamp<qint64>(position - text->start, 0, text->end - text->start);
        const qint64 left = text->end - position;
        if (left <= kEndSlack) {
            finish(text, true);
            return;
        }
        const int leftMs = int(engine.channelBytes2Seconds(text->stream, left) * 1000);
        next = std::clamp(leftMs, kNearEndMs, kWatchMs);
    } else if (!m_resume || !allowed()) {
        // Another start or the stop action took the output.
        finish(text, false);
        return;
    } else if (!m_player.channelOpen() ||
               (engine.channelIsActive(m_player.channel()) != AudioEngine::Playing &&
                !m_player.paused())) {
        // What took the output is gone or has played out: go on where it cut in.
        m_stream = 0;
        if (!put(text, text->played)) {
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
    if (m_active == text) {
        m_active.reset();
        m_watch.stop();
    }
}

void PlayerSpeechOutput::endStream() {
    // A text still on the output belongs to a reading that goes on.
    if (m_active || !m_stream || m_ended)
        return;
    if (m_player.channel() == m_stream)
        m_player.engine().streamEndData(m_stream);
    m_ended = true;
}
