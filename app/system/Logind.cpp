#include "Logind.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
// Called on the windows' thread, just before the program ends.
constexpr int CallTimeoutMs = 1000;
} // namespace

Logind::Logind(QObject* parent) : QObject(parent) {
    QDBusConnection::systemBus().connect(Service, Path, Manager,
                                         QStringLiteral("PrepareForShutdown"), this,
                                         SLOT(PrepareForShutdown(bool)));
}

bool Logind::PowerOff() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Manager, QStringLiteral("PowerOff"));
    call << false; // not interactive
    return bus.call(call, QDBus::Block, CallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void Logind::PrepareForShutdown(bool start) {
    // logind says it again with false when a shutdown was cancelled.
    if (start)
        Q_EMIT shuttingDown();
}
