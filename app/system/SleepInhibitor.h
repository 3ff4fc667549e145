#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

// Keeps the computer from suspending while a bell is due: a systemd-logind
// "sleep" inhibitor in block mode, held through the file descriptor logind
// hands out and let go by closing it. Without logind (or without a system
// bus) the program runs on unprotected and says nothing: a bell computer
// that cannot be kept awake must still ring when it is awake.
class SleepInhibitor : public QObject {
    Q_OBJECT
  public:
    explicit SleepInhibitor(QObject* parent = nullptr); // talks to QDBusConnection::systemBus()
    ~SleepInhibitor() override;                         // releases

    // Non-empty: hold an inhibitor with this reason (a changed reason takes a
    // new inhibitor first, then lets the old one go, so there is no gap).
    // Empty: release. Calls logind only when the wanted state changes; after a
    // failed call the same reason is tried again at most once a minute.
    void setReason(const QString& reason);
    bool holding() const { return m_fd >= 0; }
    // The reason last asked for (held or not: see holding()).
    QString reason() const { return m_reason; }

  private:
    // A new inhibitor's descriptor, or -1 when logind did not give one.
    int inhibit(const QString& why);
    void release();

    QDBusConnection m_bus;
    QString m_reason; // wanted
    QString m_held;   // the reason logind was given for m_fd
    int m_fd = -1;
    QElapsedTimer m_failed; // valid since the last failed call for m_reason
};
