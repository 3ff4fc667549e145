/*
 * Sets the clock by asking time servers one at a time on a QThread. The worker loop starts at
 * m_current, wraps around the list and posts each result back as a queued call to asking, failed,
 * succeeded or ended. Those update m_status and m_current and emit the signals. A non-null
 * m_worker marks a running sweep; ended joins and deletes the worker. The destructor raises the
 * shared cancel flag and waits for the worker to finish.
 */
#include "TimeSync.h"

#include "SntpClient.h"
#include "Timedated.h"
#include "base/Clock.h"
#include "base/FunctionUnit.h"

#include <QThread>

TimeSync::TimeSync(QObject* parent)
    : QObject(parent), m_servers(defaultServers()), m_status(idleText()) {}

TimeSync::~TimeSync() {
    if (!m_worker)
        return;
    // The loop checks the flag between servers, and the query receives it too, so the wait below
    // ends without the worker trying every server.
    m_cancel->store(true);
    m_worker->wait();
    delete m_worker;
}

QStringList TimeSync::defaultServers() {
    QStringList list;
    // Twelve names in the order asia, cn, global, from "0.asia.pool.ntp.org" to "3.pool.ntp.org".
    for (const char* zone : {"asia.", "cn.", ""})
        for (int i = 0; i < 4; ++i)
            list << QStringLiteral("%1.%2pool.ntp.org").arg(i).arg(QLatin1String(zone));
    return list;
}

QString TimeSync::idleText() {
    return QStringLiteral("网络时间同步需要有网络才可以。");
}

void TimeSync::resetStatus() {
    if (!m_worker)
        setStatus(idleText());
}

void TimeSync::setServers(const QStringList& servers) {
    m_servers = servers;
    m_current = 0;
    Q_EMIT currentChanged(m_current);
}

void TimeSync::Tmr_SyncTimeTimer() {
    if (m_worker || m_servers.isEmpty())
        return;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The worker works on copies, so setServers during a run does not change the sweep in
    // progress.
    const QStringList servers = m_servers;
    const int start = m_current;
    const SntpClient client(m_port, m_timeoutMs);
    // The worker holds its own share of the flag, so the flag stays alive even when the next run
    // replaces m_cancel.
    auto cancel = m_cancel;
    // Results go back to this object's thread as queued calls; a call still
    // queued when this object goes is dropped with it.
    auto post = [this](auto f) { QMetaObject::invokeMethod(this, f, Qt::QueuedConnection); };
    m_worker = QThread::create([=, this] {
        const int n = int(servers.size());
        int at = start;
        for (int i = 0; i < n && !cancel->load(); ++i) {
            const QString host = servers.at(at);
            post([this, host] { asking(host); });
            const SntpClient::Result r = client.query(host, cancel.get());
            bool ntpActive = false;
            if (r.ok()) {
                // The offset was measured against this clock; apply it now.
                const auto outcome = Timedated::SetTime(SntpClient::nowUs() + r.offsetUs);
                if (outcome == Timedated::Outcome::Set) {
                    post([this] { succeeded(); });
                    post([this] { ended(true); });
                    return;
                }
                ntpActive = outcome == Timedated::Outcome::RefusedNtpActive;
            }
            if (cancel->load())
                break;
            // Example: with 12 servers and a start of 11, a failure moves on to 0. The next run
            // then begins after the server that failed.
            at = (at + 1) % n;
            post([this, host, ntpActive, at] { failed(host, ntpActive, at); });
        }
        // Reached when all n servers failed or the sweep was cancelled.
        post([this] { ended(false); });
    });
    m_worker->setObjectName(QStringLiteral("TimeSync"));
    m_worker->start();
    Q_EMIT runningChanged(true);
}

void TimeSync::asking(const QString& host) {
    m_before = m_status;
    setStatus(QStringLiteral("正在与 %1 同步时间……").arg(host));
}

void TimeSync::failed(const QString& host, bool ntpActive, int next) {
    m_current = next;
    Q_EMIT currentChanged(m_current);
    setStatus(host + QStringLiteral("同步时间错误"));
    // The system's own synchronisation keeps the clock; timedated will not
    // let anyone else set it while it runs.
    Q_EMIT reasonChanged(ntpActive ? QStringLiteral("系统已开启自动时间同步") : QString());
}

void TimeSync::succeeded() {
    // A success leaves what earlier servers of this run left in Label5.
    setStatus(m_before);
    showinfo(QStringLiteral("同步时间：") +
             appclock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void TimeSync::ended(bool ok) {
    if (m_worker) {
        // ended is the worker's last post, but the thread may not have returned yet, so it is
        // joined before it is deleted.
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    Q_EMIT runningChanged(false);
    Q_EMIT finished(ok);
}

void TimeSync::setStatus(const QString& text) {
    m_status = text;
    Q_EMIT statusChanged(text);
}
