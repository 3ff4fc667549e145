#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

// The state of the main window that the rest of the program shares: the lock,
// the weather mode, whether bells run, today's silence, the timetable in force
// and the remembered window state. The window binds its controls to it; every
// rule about it lives here.
class MainState : public QObject {
    Q_OBJECT
public:
    using PasswordCheck = std::function<bool()>;

    explicit MainState(QObject* parent = nullptr);

    // Reads the start-up settings and writes today's Opendate.
    void loadSettings();

    bool locked() const { return m_locked; }
    bool sunnyMode() const { return m_sunny; }
    bool bellsRunning() const { return m_bellsRunning; }
    bool silentToday() const { return m_silentToday; }
    bool startHidden() const { return m_startHidden; }
    bool speechReady() const { return m_speechReady; }
    int selectedIndex() const { return m_selectedIndex; }
    const QString& selectedName() const { return m_selectedName; }
    int playVoice() const { return m_playVoice; }
    int activePageIndex() const { return m_activePageIndex; }
    const QString& musicPath() const { return m_musicPath; }
    const QString& defaultMusicPath() const { return m_defaultMusicPath; }
    const QString& startDateText() const { return m_startDateText; }

    // Toolbar pictures: lock 0 locked / 1 open, weather 0 sunny / 1 rain,
    // bells 2 running / 3 paused.
    int lockImage() const { return m_locked ? 0 : 1; }
    int weatherImage() const { return m_sunny ? 0 : 1; }
    int bellImage() const { return m_bellsRunning ? 2 : 3; }
    QString lockHint() const;

    void setSilentToday(bool s);
    // Speech has been set up (the reading dialog closed with a voice); never cleared.
    void setSpeechReady() { m_speechReady = true; }
    void setSelected(int index, const QString& name);
    void setPlayVoice(int v);
    void setActivePageIndex(int i);

    // The lock button: unlocking asks the password, locking does not.
    void lockClick(const PasswordCheck& askPassword);
    // The weather and bell switches; both ignored while locked.
    void weatherClick();
    void bellClick();
    // The exit command: true when the password was given and the window state
    // was written; the caller then ends the program.
    bool exitClick(const PasswordCheck& askPassword);
    // Writes ActivePageIndex, Scheduling, Weather, Runplaymp3, Play_Voice in
    // that order; false when the settings file refused the write.
    bool writeWindowState();
    // Those five keys and their values, in that order.
    QList<QPair<QString, QString>> windowStateValues() const;

Q_SIGNALS:
    void changed();
    // Bells were paused (any playback must stop) or resumed (entries whose
    // time has passed must be marked so they do not ring late).
    void bellsPaused();
    void bellsResumed();

private:
    bool m_locked = true;
    bool m_sunny = true;
    bool m_bellsRunning = true;
    bool m_silentToday = false;
    bool m_startHidden = false;
    bool m_speechReady = false;
    int m_selectedIndex = 0;
    QString m_selectedName;
    int m_playVoice = 90;
    int m_activePageIndex = 1;
    QString m_musicPath;
    QString m_defaultMusicPath;
    QString m_startDateText;
};
