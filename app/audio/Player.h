#pragma once

#include "AudioEngine.h"
#include "PlayEntry.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>

// The player of the main window: one stream at a time (the current channel),
// the transport buttons, the progress and volume sliders, the elapsed/total
// label, the two one-second timers and the status panels it writes. What the
// window shows is state here with a change signal; Tfplayer binds its
// controls to it and calls the operations from its handlers.
//
// Everything runs on the user-interface thread, except the text-reading and
// speech-stop flags, which the reading thread also uses.
class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY playEnabledChanged)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY stopEnabledChanged)
    Q_PROPERTY(bool pauseEnabled READ pauseEnabled NOTIFY pauseEnabledChanged)
    Q_PROPERTY(int progressMaximum READ progressMaximum NOTIFY progressMaximumChanged)
    Q_PROPERTY(int progressPosition READ progressPosition NOTIFY progressPositionChanged)
    Q_PROPERTY(int volumePosition READ volumePosition NOTIFY volumePositionChanged)
    Q_PROPERTY(QString label31Text READ label31Text NOTIFY label31TextChanged)
    Q_PROPERTY(bool label31Visible READ label31Visible NOTIFY label31VisibleChanged)

  public:
    // "hh:nn:ss" until which list playback advances after a manual start.
    static inline const QString kEndOfDay = QStringLiteral("23:59:59");

    explicit Player(AudioEngine& engine, QObject* parent = nullptr);
    ~Player() override;

    AudioEngine& engine() const { return m_engine; }

    // --- Audio start-up and end ---
    // Checks the engine's interface level and starts the default output;
    // shows the start-up messages. False: no visualisers, no special-day
    // resolution at start; playback calls fail harmlessly until a device appears.
    bool startaudio();
    // Releases the stream and the engine (the main window's destruction).
    void freeaudio();

    // --- Operations ---
    void bassplay(const QString& path, int volume);
    void bassplay1(const QString& path, int volume);
    void mp3_stopClick();
    void mp3_pauseClick();
    void mp3_playerClick();
    void setmanualplay();
    // The volume slider moved to `position` (0-100).
    void TrackBar4Change(int position);
    // The progress slider was released at `position` (seconds): seek there.
    void TrackBar3MouseUp(int position);
    void Cycle_timerTimer();
    void Timer5Timer();
    // Timed start of today's grid row `row` (the id text is not used).
    void playmp3file2(const QString& id, int row, const PlayEntry& entry);
    // Dispatch of the entry in row `row`.
    void playmp3file1(int row, const PlayEntry& entry);
    // Stops and releases an open stream and resets the transport (the
    // trigger loop's "release stream"); the flags of the stop action stay.
    void releasestream();
    // How the last timed start went; asked a moment after it, so that a
    // start that found no output device can be seen (and is then reported in
    // status panel 3).
    StartOutcome startOutcome();
    // Plays the current stream again from its start (the output is tried afresh).
    void retrystart();

    // --- Text reading ---
    // The reading's sentences play as the current channel, so that stop, the
    // volume and the visualisers treat them like a bell.
    // Hands `path` to the text reader connected to readtextRequested; without
    // one the entry cannot be played.
    void readtext(const QString& path, bool manual, int volume);
    // Opens a stream fed with speech (16-bit mono `pcm` at `sampleRate`; the
    // caller puts more into it as the reading goes on) as the current channel,
    // releasing any other stream, and plays it from output byte `from`; 0 when
    // no stream could be made. The status panels and the transport buttons
    // stay as they are.
    StreamHandle playspeech(int sampleRate, const QByteArray& pcm, qint64 from);
    // Halts and releases the current channel, speech included, and clears the
    // paused flag, Timer5, the single loop and Cycle_timer; the buttons stay.
    void haltchannel();
    // A reading's start was refused: the bell log asks after it.
    void setstartoutcome(StartOutcome outcome) { m_lastStart = outcome; }

    // --- Radio ---
    // Hands the station to the radio player connected to radioRequested (the
    // manual audition and the entry editor's); without one it cannot be played.
    void playradio(const QString& address, bool manual, int volume);
    // Opens the station at `address` as the current channel (releasing any
    // other stream) and plays it at `volume` (0-100); status panel 2 shows the
    // address. 0 when the address is not a station's. The trigger loop's
    // release leaves this stream alone while the radio flag is set.
    StreamHandle playstation(const QString& address, int volume);

    // --- Player state ---
    StreamHandle channel() const { return m_channel; }
    bool channelOpen() const { return m_channel >= AudioEngine::kFirstStreamHandle; }
    int tracklength() const { return m_tracklength; }
    int currententryvolume() const { return m_currententryvolume; }
    void setcurrententryvolume(int v) { m_currententryvolume = v; }
    bool manualplay() const { return m_manualplay; }
    void setmanualplayflag(bool on) { m_manualplay = on; }
    bool singleloop() const { return m_singleloop; }
    void setsingleloop(bool on) { m_singleloop = on; }
    const QString& singleloopfile() const { return m_singleloopfile; }
    void setsingleloopfile(const QString& path) { m_singleloopfile = path; }
    const QString& loopendtime() const { return m_loopendtime; }
    const QString& currentendtime() const { return m_currentendtime; }
    void setcurrentendtime(const QString& t) { m_currentendtime = t; }
    bool paused() const { return m_paused; }
    void setpaused(bool on);
    bool radio() const { return m_radio; }
    void setradio(bool on) { m_radio = on; }
    bool textreading() const { return m_textreading.load(); }
    void settextreading(bool on) { m_textreading.store(on); }
    bool speechstop() const { return m_speechstop.load(); }
    void setspeechstop(bool on) { m_speechstop.store(on); }

    // --- Controls (what Tfplayer shows) ---
    bool playEnabled() const { return m_playEnabled; }
    bool stopEnabled() const { return m_stopEnabled; }
    bool pauseEnabled() const { return m_pauseEnabled; }
    void setPlayEnabled(bool on);
    void setStopEnabled(bool on);
    void setPauseEnabled(bool on);
    int progressMaximum() const { return m_progressMaximum; }
    int progressPosition() const { return m_progressPosition; }
    // Like a slider: the position stays between 0 and the maximum.
    void setProgressMaximum(int max);
    void setProgressPosition(int position);
    int volumePosition() const { return m_volumePosition; }
    // Sets the volume slider without touching the stream (start-up, Play_Voice).
    void setVolumePosition(int position);
    const QString& label31Text() const { return m_label31Text; }
    bool label31Visible() const { return m_label31Visible; }
    void setLabel31Text(const QString& text);
    void setLabel31Visible(bool on);
    // Status bar panels 1 (play mode), 2 (file now playing) and 3 (errors).
    QString status(int panel) const;
    void setStatus(int panel, const QString& text);
    bool cycleTimerActive() const { return m_cycleTimer.isActive(); }
    bool timer5Active() const { return m_timer5.isActive(); }
    void setCycleTimerActive(bool on);
    void setTimer5Active(bool on);

  Q_SIGNALS:
    void playEnabledChanged(bool);
    void stopEnabledChanged(bool);
    void pauseEnabledChanged(bool);
    void progressMaximumChanged(int);
    void progressPositionChanged(int);
    void volumePositionChanged(int);
    void label31TextChanged(const QString&);
    void label31VisibleChanged(bool);
    void statusChanged(int panel, const QString& text);

    // A timed start marks its row of today's grid "√" (column 0), at once.
    void rowPlayed(int row);
    // A single-file start clears the sequential and random flags of the list player.
    void listFlagsCleared();
    // The kinds of entry played elsewhere: text reading, radio, and the timed
    // list and folder start. Until a handler is connected, such an entry
    // reports in status panel 3 that it cannot be played.
    void readtextRequested(const QString& path, bool manual, int volume);
    void radioRequested(const QString& address, bool manual, int volume);
    void timedListRequested(int row, const PlayEntry& entry);
    // The current channel was opened, played, paused or released: whether
    // something sounds may have changed (the visualisers run only then).
    void channelStateChanged();
    // The stop action or the trigger loop released the open stream: the
    // list player stops advancing.
    void streamReleased();

  private:
    void start(const QString& path, int volume, bool single);
    // Elapsed whole seconds of the current channel, 0 when none is open.
    int elapsed() const;
    void showProgressLabel(int seconds);
    void notPlayable(const QString& target);
    void release();

    AudioEngine& m_engine;

    StreamHandle m_channel = 0;
    StreamHandle m_speechchannel = 0; // the last stream opened by playspeech
    StartOutcome m_lastStart = StartOutcome::Started;
    int m_tracklength = 0;
    int m_currententryvolume = 100;
    bool m_manualplay = false;
    bool m_singleloop = false;
    QString m_singleloopfile;
    QString m_loopendtime;
    QString m_currentendtime = kEndOfDay;
    bool m_paused = false;
    bool m_radio = false;
    std::atomic<bool> m_textreading{false};
    std::atomic<bool> m_speechstop{false};

    bool m_playEnabled = false;
    bool m_stopEnabled = false;
    bool m_pauseEnabled = false;
    int m_progressMaximum = 0;
    int m_progressPosition = 0;
    int m_volumePosition = 100;
    QString m_label31Text;
    bool m_label31Visible = false;
    QString m_status[3];

    QTimer m_cycleTimer; // Cycle_timer
    QTimer m_timer5;     // Timer5

    StreamHandle m_stationchannel = 0; // the last stream opened by playstation
};
