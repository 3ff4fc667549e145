#pragma once

#include "scheduler/SecondTimer.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <functional>

class MainState;

// The scheduled shutdown: switches the computer off at a set time of day,
// once (this run only) or every day the program runs, with an optional
// warning five minutes before. The check runs on a timer of its own, once a
// second while the switch is on, whether the main window shows or sits in
// the tray (the normal state of an unattended bell computer). Both
// comparisons take the time of day only, never the date, from appclock().
class ShutdownClock : public QObject {
    Q_OBJECT
  public:
    using PasswordCheck = std::function<bool()>;

    // Loads the state from the settings: autoshut, alltimes, beforetime, shuttime.
    explicit ShutdownClock(MainState& state, QObject* parent = nullptr);

    bool switchOn() const { return m_on; }
    bool onceOnly() const { return m_onceOnly; }
    bool warnFirst() const { return m_warn; }
    const QString& shuttime() const { return m_shuttime; }
    bool promptShown() const { return m_promptShown; }
    // Whether the check's timer runs.
    bool armed() const { return m_timer.isActive(); }

    // The check, as the timer runs it.
    void chkshutdown();

    // The save of the "定时关机" tab: the password, then the checks, then
    // the state of this run and the settings. False when anything stopped it.
    bool save(bool on, const QTime& time, bool warn, bool onceOnly,
              const PasswordCheck& askPassword);

    // The desktop session or the machine is ending: the program ends in
    // order and asks for the power-off (which may be refused).
    void sessionEnding();

    // How the power-off is asked for (Logind::PowerOff unless replaced).
    void setPowerOff(std::function<bool()> powerOff) { m_powerOff = std::move(powerOff); }

    // "hh:nn" (or "hh:nn:ss") as a time of day; invalid for anything else.
    static QTime parseTime(const QString& text);

  Q_SIGNALS:
    // Show the warning window Tf_shutprompt.
    void warn();
    // End the program in order (the tray icon goes, the event loop ends).
    void end();

  private:
    void arm();
    void shutdown();

    MainState& m_state;
    bool m_on = false;
    bool m_onceOnly = true;
    bool m_warn = false;
    QString m_shuttime = QStringLiteral("22:00");
    bool m_promptShown = false;
    bool m_badTimeReported = false;
    bool m_ending = false;
    std::function<bool()> m_powerOff;
    SecondTimer m_timer;
};
