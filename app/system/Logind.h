#pragma once

#include <QObject>

// What the program asks of systemd-logind about the machine's power: the
// power-off of the scheduled shutdown and the end of the session, and the
// news that the machine is going down.
class Logind : public QObject {
    Q_OBJECT
  public:
    // Listens for logind's PrepareForShutdown on the system bus.
    explicit Logind(QObject* parent = nullptr);

    // Asks logind to switch the machine off, not interactively (nobody may
    // be there to type a password). False when logind refused (no right,
    // other users logged in), is not there or did not answer within a short
    // wait; the caller goes on either way.
    static bool PowerOff();

  Q_SIGNALS:
    // The machine is about to shut down or restart.
    void shuttingDown();

  private Q_SLOTS:
    void PrepareForShutdown(bool start);
};
