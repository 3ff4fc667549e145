#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

// Sets the computer's clock from public time servers, on request: the
// servers of a fixed list are asked one after another, starting with the
// current one, until one answers and the clock has been set from it. The
// exchange runs on a worker thread, so that the windows and the bell loop
// never wait for the network; the results come back as signals.
class TimeSync : public QObject {
    Q_OBJECT
  public:
    explicit TimeSync(QObject* parent = nullptr);
    ~TimeSync() override; // stops a run and waits for its worker

    // 0-3 of asia.pool.ntp.org, cn.pool.ntp.org and pool.ntp.org.
    static QStringList defaultServers();
    // What Label5 says before anything was tried.
    static QString idleText();

    // Another list, port or time-out (tests); the current server goes back
    // to the first.
    void setServers(const QStringList& servers);
    void setPort(quint16 port) { m_port = port; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    const QStringList& servers() const { return m_servers; }
    // The server the next run starts with; it stays on the one that answered.
    int current() const { return m_current; }
    bool running() const { return m_worker != nullptr; }
    // The last text for Label5.
    const QString& status() const { return m_status; }
    // Label5 as the dialog shows it on opening: the idle text, unless a run
    // is going on (its progress stays).
    void resetStatus();

    // Starts a run and returns at once; nothing happens while one runs.
    // On success the information box names the corrected local time with
    // its milliseconds.
    void Tmr_SyncTimeTimer();

  Q_SIGNALS:
    void statusChanged(const QString& text);
    // Why the last attempt failed when the status text alone cannot say it
    // (shown as Label5's tooltip); empty otherwise.
    void reasonChanged(const QString& reason);
    void runningChanged(bool running);
    void currentChanged(int index);
    // A run ended; true when the clock was set.
    void finished(bool ok);

  private:
    // Slots of the results the worker posts back to this thread.
    void asking(const QString& host);
    void failed(const QString& host, bool ntpActive, int next);
    void succeeded();
    void ended(bool ok);
    void setStatus(const QString& text);

    QStringList m_servers;
    quint16 m_port = 123;
    int m_timeoutMs = 6000;
    int m_current = 0;
    QString m_status;
    QString m_before; // Label5 before the server now being asked
    QThread* m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
};
