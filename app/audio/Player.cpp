/*
 * Drives the main window's current stream through the audio engine and mirrors its state in
 * properties whose setters emit change signals only when a value really changes. Timed starts
 * enter at playmp3file2, which marks the row and hands off to playmp3file1. That picks text
 * reading or radio from the target's first two characters and hands them on by signal; otherwise
 * the play mode picks a direct file start or the list player. File starts go through start, which
 * frees any open stream before creating the next, so the player holds one stream handle at a time.
 * Cycle_timer refreshes the progress each second and restarts a looping single file at its end;
 * Timer5 ends that loop once the clock passes the entry's end time.
 */
#include "Player.h"

#include "base/Clock.h"
#include "base/FunctionUnit.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <algorithm>

namespace {

// Zero-padded, so it compares as text against end times of the same form; e.g. "08:05:00" sorts
// before "12:00:00".
QString timeText() {
    return appclock().now().toString(QStringLiteral("hh:mm:ss"));
}

// FileExists of the system: true for a file, false for a folder.
bool fileExists(const QString& path) {
    // A folder or a missing path gives false; the starts then report a missing file.
    return QFileInfo(path).isFile();
}

// Shared setter for the bound properties: it assigns and emits the given change signal with the
// new value, but does nothing when the value is unchanged, so each timer tick does not re-notify
// the bound controls.
template <typename T, typename Signal>
void change(Player* p, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    Q_EMIT(p->*signal)(value);
}

} // namespace

// Both timers tick once a second but stay stopped until setCycleTimerActive or setTimer5Active
// turns them on.
Player::Player(AudioEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {
    m_cycleTimer.setInterval(1000);
    m_timer5.setInterval(1000);
    connect(&m_cycleTimer, &QTimer::timeout, this, &Player::Cycle_timerTimer);
    connect(&m_timer5, &QTimer::timeout, this, &Player::Timer5Timer);
}

// Releases any stream still open; the engine itself is left to freeaudio.
Player::~Player() {
    if (channelOpen())
        m_engine.streamFree(m_channel);
}

bool Player::startaudio() {
    // ok collects the checks that don't stop start-up. A major version in the upper 16 bits of
    // getVersion that differs from kVersionMajor shows an error and makes the result false, yet
    // init is still tried. An init failure shows its own error and returns false at once.
    bool ok = true;
    // Engine and player are built together, so this holds unless a build
    // mixes parts of different versions.
    if ((m_engine.getVersion() >> 16) != AudioEngine::kVersionMajor) {
        showerror(QStringLiteral("\"Bass.dll\" 文件版本不合适! "), QString());
        ok = false;
    }
    if (!m_engine.init()) {
        showerror(QStringLiteral("初始化错误"), QString());
        return false;
    }
    return ok;
}

// The stream is freed before the engine, and m_channel is zeroed even when nothing was open, so
// channelOpen stays false afterwards.
void Player::freeaudio() {
    if (channelOpen())
        m_engine.streamFree(m_channel);
    m_channel = 0;
    m_engine.free();
    Q_EMIT channelStateChanged();
}

// The manual start: besides playing, it clears the single loop and stops Timer5.
void Player::bassplay(const QString& path, int volume) {
    start(path, volume, true);
}

// Keeps the single-loop state and Timer5, so playmp3file1 and both timers can restart a looping
// file through it without ending the loop.
void Player::bassplay1(const QString& path, int volume) {
    start(path, volume, false);
}

void Player::start(const QString& path, int volume, bool single) {
    // A blank path is ignored and the current stream keeps playing.
    if (path.trimmed().isEmpty())
        return;
    if (channelOpen())
        m_engine.streamFree(m_channel); // releasing silences it
    m_channel = m_engine.streamCreateFile(path);
    // When the engine cannot open the path, the file check picks the outcome: an existing file is
    // Unplayable, anything else MissingFile, each with its own message in panel 3.
    if (!channelOpen()) {
        m_channel = 0;
        m_lastStart = fileExists(path) ? StartOutcome::Unplayable : StartOutcome::MissingFile;
        setStatus(3, fileExists(path)
                         ? QStringLiteral("不能播放:") + path
                         : QStringLiteral("文件：") + path + QStringLiteral(" 不存在"));
        return;
    }
    // Whole seconds, truncated; e.g. a length of 185.9 s gives 185, which becomes the progress
    // maximum.
    m_tracklength =
        int(m_engine.channelBytes2Seconds(m_channel, m_engine.channelGetLength(m_channel)));
    // The position is zeroed before the maximum changes, so the old position is never clamped
    // against the new track's length.
    setProgressPosition(0);
    setProgressMaximum(m_tracklength);
    // Volume 0-100 maps to 0.0-1.0; e.g. 75 gives 0.75.
    m_engine.channelSetVolume(m_channel, float(volume) / 100.0f);
    m_engine.channelPlay(m_channel, false);
    if (single)
        m_singleloop = false;
    setCycleTimerActive(true);
    setLabel31Visible(true);
    if (single)
        setTimer5Active(false);
    // Clears any earlier error from panel 3, then panel 2 shows the path now playing.
    setStatus(3, QString());
    setStatus(2, path);
    Q_EMIT channelStateChanged();
}

void Player::releasestream() {
    // The trigger loop releases any stream while a timed reading runs, to keep
    // other sounds off the announcement; the reading's own sentence is not
    // one of them. The stop action and any new start still end it.
    if (channelOpen() && m_channel == m_speechchannel)
        return;
    // Nor is the station's own stream while the radio plays: the rule keeps
    // other sounds off the station.
    if (channelOpen() && m_radio && m_channel == m_stationchannel)
        return;
    // Any other open stream is stopped and freed.
    release();
}

void Player::release() {
    // With nothing open, nothing changes and no signal fires, so streamReleased means a stream was
    // really freed.
    if (!channelOpen())
        return;
    m_engine.channelStop(m_channel);
    m_engine.streamFree(m_channel);
    m_channel = 0;
    setPlayEnabled(false);
    setPauseEnabled(false);
    setStopEnabled(false);
    m_paused = false;
    setTimer5Active(false);
    m_singleloop = false;
    setCycleTimerActive(false);
    Q_EMIT channelStateChanged();
    // Sent last, once the transport and timers are reset, so its receivers see a player with no
    // stream.
    Q_EMIT streamReleased();
}

void Player::mp3_stopClick() {
    m_radio = false;
    // Atomic stores, because the reading thread also uses these flags; they are set before the
    // early return so a reading whose sentence is kept still ends.
    m_textreading.store(false);
    m_speechstop.store(true);
    // The sentence being read aloud is finished: the reading ends before its
    // next one and its stream then plays out, and a later stop action
    // releases it. A paused reading is released at once.
    if (channelOpen() && m_channel == m_speechchannel &&
        m_engine.channelIsActive(m_channel) == AudioEngine::Playing)
        return;
    release();
}

// Stops the channel without freeing it so mp3_playerClick can resume it; stop is disabled too,
// leaving only play.
void Player::mp3_pauseClick() {
    if (!channelOpen())
        return;
    m_engine.channelStop(m_channel);
    m_paused = true;
    setPlayEnabled(true);
    setPauseEnabled(false);
    setStopEnabled(false);
    Q_EMIT channelStateChanged();
}

void Player::mp3_playerClick() {
    // Resumes at the volume slider's value, not the entry's volume; the false argument continues
    // from where the channel stood, unlike retrystart's true.
    if (channelOpen()) {
        m_tracklength =
            int(m_engine.channelBytes2Seconds(m_channel, m_engine.channelGetLength(m_channel)));
        m_engine.channelSetVolume(m_channel, float(m_volumePosition) / 100.0f);
        m_engine.channelPlay(m_channel, false);
    }
    // Even with no stream open the player switches to manual mode and clears the paused flag.
    m_manualplay = true;
    setmanualplay();
    m_paused = false;
    Q_EMIT channelStateChanged();
}

void Player::setmanualplay() {
    // Manual mode moves the current end time to kEndOfDay, so list playback advances until the
    // day's end, and drops the single loop; only stop and pause stay enabled.
    m_currentendtime = kEndOfDay;
    setStopEnabled(true);
    setPauseEnabled(true);
    setPlayEnabled(false);
    m_manualplay = true;
    m_singleloop = false;
}

void Player::TrackBar4Change(int position) {
    // The slider clamps first, so the stream gets the clamped value; e.g. 130 becomes 100 and
    // volume 1.0.
    setVolumePosition(position);
    m_engine.channelSetVolume(m_channel, float(m_volumePosition) / 100.0f);
}

void Player::TrackBar3MouseUp(int position) {
    // The clamped slider position, not the raw argument, is converted to a byte offset and sought;
    // the label then shows the position the engine reports.
    setProgressPosition(position);
    m_engine.channelSetPosition(m_channel,
                                m_engine.channelSeconds2Bytes(m_channel, m_progressPosition));
    showProgressLabel(elapsed());
}

int Player::elapsed() const {
    if (!channelOpen())
        return 0;
    // Negative engine positions are floored to 0.
    return std::max(
        0, int(m_engine.channelBytes2Seconds(m_channel, m_engine.channelGetPosition(m_channel))));
}

void Player::showProgressLabel(int seconds) {
    // %.2d pads to at least two digits; e.g. 5 of 185 seconds shows " 05 / 185 ".
    setLabel31Text(QString::asprintf(" %.2d / %.2d ", seconds, m_tracklength));
}

void Player::Cycle_timerTimer() {
    const int seconds = elapsed();
    showProgressLabel(seconds);
    // The position is clamped to the maximum, so reaching the end with the single loop on restarts
    // the loop file at the entry's volume through bassplay1.
    setProgressPosition(seconds);
    if (m_progressPosition >= m_progressMaximum && m_singleloop)
        bassplay1(m_singleloopfile, m_currententryvolume);
}

void Player::Timer5Timer() {
    // Text comparison of equal-width times; e.g. at "17:30:01" with end time "17:30:00" the loop
    // ends through the stop action.
    if (timeText() > m_loopendtime) {
        setTimer5Active(false);
        mp3_stopClick();
    } else if (m_progressPosition == m_progressMaximum) {
        setProgressPosition(0);
        bassplay1(m_singleloopfile, m_currententryvolume);
    }
}

void Player::retrystart() {
    if (!channelOpen())
        return;
    // Marked Started again before replaying, so the next startOutcome re-checks the output.
    m_lastStart = StartOutcome::Started;
    m_engine.channelPlay(m_channel, true);
    Q_EMIT channelStateChanged();
}

void Player::setpaused(bool on) {
    // Emits even when the flag is unchanged.
    m_paused = on;
    Q_EMIT channelStateChanged();
}

void Player::notPlayable(const QString& target) {
    // Records Unplayable so startOutcome reports it, and names the target in panel 3.
    m_lastStart = StartOutcome::Unplayable;
    setStatus(3, QStringLiteral("不能播放:") + target);
}

StartOutcome Player::startOutcome() {
    // Only a start recorded as Started is re-examined. A station that is still the current channel
    // under the radio flag reports its live connection state without changing m_lastStart, so a
    // later call can find it Started.
    if (m_lastStart == StartOutcome::Started && m_radio && channelOpen() &&
        m_channel == m_stationchannel) {
        switch (m_engine.channelConnection(m_channel)) {
        case AudioEngine::Connecting:
            return StartOutcome::Connecting;
        case AudioEngine::Unreachable:
            return StartOutcome::Unreachable;
        default:
            break;
        }
    }
    // An unpaused open channel whose output failed turns the outcome into NoOutput until the next
    // start, with panel 2's path in the error.
    if (m_lastStart == StartOutcome::Started && channelOpen() && !m_paused &&
        m_engine.channelOutputFailed(m_channel)) {
        m_lastStart = StartOutcome::NoOutput;
        setStatus(3, QStringLiteral("没有声音输出设备:") + status(2));
    }
    return m_lastStart;
}

void Player::playmp3file2(const QString& id, int row, const PlayEntry& entry) {
    Q_UNUSED(id);
    // The row is marked before the dispatch, so a start that then fails still marks it.
    Q_EMIT rowPlayed(row);
    m_manualplay = false;
    setPlayEnabled(false);
    setStopEnabled(true);
    setPauseEnabled(true);
    setStatus(1, QStringLiteral("自动播放"));
    playmp3file1(row, entry);
}

void Player::playmp3file1(int row, const PlayEntry& entry) {
    const QString kind = entry.filepath.left(2);
    const int volume = entryvolume(entry.voice);
    // Preset to Started; each failing branch overwrites it, and startOutcome refines it later.
    m_lastStart = StartOutcome::Started;
    if (kind == QStringLiteral("文件")) {
        // The connection is checked because an emit with no receiver would pass unnoticed; without
        // one the entry is reported unplayable instead. mid(2) drops the two-character prefix and
        // trimmed drops the spaces around the path.
        if (isSignalConnected(QMetaMethod::fromSignal(&Player::readtextRequested)))
            Q_EMIT readtextRequested(entry.filepath.mid(2).trimmed(), false, volume);
        else
            notPlayable(entry.filepath);
        return;
    }
    if (kind == QStringLiteral("电台")) {
        // The station plays at the entry's volume.
        m_currententryvolume = volume;
        if (isSignalConnected(QMetaMethod::fromSignal(&Player::radioRequested)))
            Q_EMIT radioRequested(entry.filepath.mid(2).trimmed(), false, volume);
        else
            notPlayable(entry.filepath);
        return;
    }
    // An entry matching none of the kinds or modes does nothing, and its outcome stays Started.
    if (entry.playmodel == QStringLiteral("单曲播放")) {
        const QString& path = entry.filepath;
        // Checked before anything changes, so a missing file leaves the current stream and buttons
        // as they were.
        if (!fileExists(path)) {
            m_lastStart = StartOutcome::MissingFile;
            setStatus(3, QStringLiteral("文件：") + path + QStringLiteral(" 不存在"));
            return;
        }
        setPlayEnabled(false);
        setStopEnabled(true);
        setPauseEnabled(true);
        setLabel31Visible(true);
        // The loop state is set before the start; bassplay1 keeps it, so the timers restart the
        // file until the end time passes.
        if (entry.dumpplay == QStringLiteral("√")) {
            setTimer5Active(true);
            m_loopendtime = entry.endtime;
            m_singleloop = true;
            m_singleloopfile = path;
        } else {
            setTimer5Active(false);
            m_singleloop = false;
        }
        Q_EMIT listFlagsCleared();
        m_currententryvolume = volume;
        bassplay1(path, m_currententryvolume);
        return;
    }
    // Both list modes emit the same request with the row and the whole entry.
    if (entry.playmodel == QStringLiteral("顺序播放") ||
        entry.playmodel == QStringLiteral("随机播放")) {
        if (isSignalConnected(QMetaMethod::fromSignal(&Player::timedListRequested)))
            Q_EMIT timedListRequested(row, entry);
        else
            notPlayable(entry.filepath);
    }
}

// The prefix is put back on the path so the unplayable message shows it as a grid target.
void Player::readtext(const QString& path, bool manual, int volume) {
    if (isSignalConnected(QMetaMethod::fromSignal(&Player::readtextRequested)))
        Q_EMIT readtextRequested(path, manual, volume);
    else
        notPlayable(QStringLiteral("文件") + path);
}

StreamHandle Player::playspeech(int sampleRate, const QByteArray& pcm, qint64 from) {
    // The previous stream is freed first; if the push stream cannot be made or fed, the new one is
    // freed as well and 0 returned, leaving nothing open.
    if (channelOpen())
        m_engine.streamFree(m_channel);
    m_channel = m_engine.streamCreatePush(sampleRate, 1);
    if (!channelOpen() || !m_engine.streamPutData(m_channel, pcm.constData(), int(pcm.size()))) {
        if (channelOpen())
            m_engine.streamFree(m_channel);
        m_channel = 0;
        return 0;
    }
    // Remembered so releasestream spares this sentence and mp3_stopClick lets a playing one
    // finish.
    m_speechchannel = m_channel;
    m_paused = false;
    // from is a byte offset into the output, applied only when positive.
    if (from > 0)
        m_engine.channelSetPosition(m_channel, from);
    // The speech carries its own volume.
    m_engine.channelSetVolume(m_channel, 1.0f);
    m_engine.channelPlay(m_channel, false);
    return m_channel;
}

void Player::playradio(const QString& address, bool manual, int volume) {
    if (isSignalConnected(QMetaMethod::fromSignal(&Player::radioRequested)))
        Q_EMIT radioRequested(address, manual, volume);
    else
        notPlayable(QStringLiteral("电台") + address);
}

StreamHandle Player::playstation(const QString& address, int volume) {
    if (channelOpen())
        m_engine.streamFree(m_channel);
    m_channel = m_engine.streamCreateURL(address);
    // A failure still emits channelStateChanged, since any previous stream is already gone.
    if (!channelOpen()) {
        m_channel = 0;
        Q_EMIT channelStateChanged();
        return 0;
    }
    // Remembered so releasestream spares it while the radio flag is set.
    m_stationchannel = m_channel;
    m_paused = false;
    // Clamped here; e.g. 150 plays at 1.0 and -5 at 0.0.
    m_engine.channelSetVolume(m_channel, float(std::clamp(volume, 0, 100)) / 100.0f);
    m_engine.channelPlay(m_channel, false);
    setStatus(2, address);
    Q_EMIT channelStateChanged();
    return m_channel;
}

// Unlike release, it zeroes the handle even with nothing open, leaves the buttons alone and emits
// neither channelStateChanged nor streamReleased, so the list player is not told.
void Player::haltchannel() {
    if (channelOpen()) {
        m_engine.channelStop(m_channel);
        m_engine.streamFree(m_channel);
    }
    m_channel = 0;
    m_paused = false;
    setTimer5Active(false);
    m_singleloop = false;
    setCycleTimerActive(false);
}

// Each of these setters goes through change, so its signal fires only when the value differs.
void Player::setPlayEnabled(bool on) {
    change(this, m_playEnabled, on, &Player::playEnabledChanged);
}
void Player::setStopEnabled(bool on) {
    change(this, m_stopEnabled, on, &Player::stopEnabledChanged);
}
void Player::setPauseEnabled(bool on) {
    change(this, m_pauseEnabled, on, &Player::pauseEnabledChanged);
}

void Player::setProgressMaximum(int max) {
    // A negative maximum becomes 0; the position is then re-clamped, e.g. position 200 with a new
    // maximum of 185 becomes 185.
    change(this, m_progressMaximum, std::max(0, max), &Player::progressMaximumChanged);
    setProgressPosition(m_progressPosition);
}

void Player::setProgressPosition(int position) {
    // Clamped against the current maximum, so for a longer track the maximum must be raised before
    // the position can follow.
    change(this, m_progressPosition, std::clamp(position, 0, m_progressMaximum),
           &Player::progressPositionChanged);
}

void Player::setVolumePosition(int position) {
    change(this, m_volumePosition, std::clamp(position, 0, 100), &Player::volumePositionChanged);
}

void Player::setLabel31Text(const QString& text) {
    change(this, m_label31Text, text, &Player::label31TextChanged);
}

void Player::setLabel31Visible(bool on) {
    change(this, m_label31Visible, on, &Player::label31VisibleChanged);
}

QString Player::status(int panel) const {
    // Panels are numbered 1 to 3; any other number gives a null QString.
    return panel >= 1 && panel <= 3 ? m_status[panel - 1] : QString();
}

void Player::setStatus(int panel, const QString& text) {
    // Out-of-range panels and unchanged text are ignored, so statusChanged fires only on a real
    // change.
    if (panel < 1 || panel > 3 || m_status[panel - 1] == text)
        return;
    m_status[panel - 1] = text;
    Q_EMIT statusChanged(panel, text);
}

void Player::setCycleTimerActive(bool on) {
    // Starting only an inactive timer keeps a running one from restarting, which would push its
    // next tick a full second away.
    if (on && !m_cycleTimer.isActive())
        m_cycleTimer.start();
    else if (!on)
        m_cycleTimer.stop();
}

void Player::setTimer5Active(bool on) {
    // Same rule as Cycle_timer: a running Timer5 keeps its phase.
    if (on && !m_timer5.isActive())
        m_timer5.start();
    else if (!on)
        m_timer5.stop();
}
