#include "SleepInhibitor.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The calls run on the window thread: a logind that is slow or being
// activated must not freeze the clock display for D-Bus's default 25 s.
constexpr int CallTimeoutMs = 500;
constexpr qint64 RetryAfterMs = 60 * 1000;

} // namespace

SleepInhibitor::SleepInhibitor(QObject* parent)
    : QObject(parent), m_bus(QDBusConnection::systemBus()) {}

SleepInhibitor::~SleepInhibitor() {
    release();
}

void SleepInhibitor::setReason(const QString& reason) {
    if (reason.isEmpty()) {
        m_reason.clear();
        m_failed.invalidate();
        release();
        return;
    }
    if (holding() && reason == m_held) {
        m_reason = reason;
        m_failed.invalidate();
        return;
    }
    if (reason == m_reason && m_failed.isValid() && m_failed.elapsed() < RetryAfterMs)
        return;
    m_reason = reason;
    const int fd = inhibit(reason);
    if (fd < 0) {
        // An inhibitor held for an older reason stays: a stale text beats a
        // machine that may sleep through the bell.
        m_failed.start();
        return;
    }
    m_failed.invalidate();
    release();
    m_fd = fd;
    m_held = reason;
}

int SleepInhibitor::inhibit(const QString& why) {
    if (!m_bus.isConnected())
        return -1;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Belvora") << why << QStringLiteral("block");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return -1;
    const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid())
        return -1;
    // Our own copy, closed on exec: a player or helper started later must not
    // keep the inhibitor alive after we let it go.
    return ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

void SleepInhibitor::release() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_held.clear();
}
