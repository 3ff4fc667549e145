/*
 * Sets the system clock through timedated's SetTime over the system D-Bus with blocking calls.
 * When the call is refused, it reports RefusedNtpActive if the error name says so or if
 * timedated's NTP property reads true. Otherwise it reports a plain refusal.
 */
#include "Timedated.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");

// Whether timedated says the system's own synchronisation is switched on.
bool ntpActive(const QDBusConnection& bus, int timeoutMs) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Service << QStringLiteral("NTP");
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    // An error reply or a reply with no arguments counts as synchronisation being off.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
} // namespace

Timedated::Outcome Timedated::SetTime(qint64 usecUtc, int timeoutMs) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Outcome::Refused;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("SetTime"));
    call << usecUtc << false << false; // absolute time, not interactive
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Outcome::Set;
    // A refusal with any other error still reads the NTP property. A refusal for lack of rights
    // while NTP is on is therefore reported as RefusedNtpActive.
    if (reply.errorName() == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled") ||
        ntpActive(bus, timeoutMs))
        return Outcome::RefusedNtpActive;
    return Outcome::Refused;
}
