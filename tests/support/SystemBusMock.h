#pragma once

// A private bus that stands in for the system bus of the whole test process,
// and fakes of the system's services on it (python3-dbusmock's templates):
// the machine's own logind and timedated are never asked for anything.
//
// Qt connects to the system bus once per process, so the bus is started
// before the first test and lives until the last one; each test starts the
// fakes it needs, with an empty call log, and they stop with it.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

class PrivateSystemBus : public ::testing::Environment {
  public:
    void SetUp() override {
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QByteArray address;
        if (m_bus.waitForStarted(5000))
            while (!address.contains('\n') && m_bus.waitForReadyRead(5000))
                address += m_bus.readAll();
        // Never fall back to the machine's bus, whatever happened above.
        address = address.trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                address.isEmpty() ? QByteArray("unix:path=/nonexistent/bus") : address);
    }
    void TearDown() override {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

  private:
    QProcess m_bus;
};

// One environment for the executable, however many files include this.
inline ::testing::Environment* const privateSystemBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSystemBus);

// One fake service from a dbusmock template ("logind", "timedated").
class MockService {
  public:
    MockService(const QString& templateName, const QString& service, const QString& path)
        : m_template(templateName), m_service(service), m_path(path) {}
    ~MockService() { stop(); }

    static MockService logind() {
        return {QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"),
                QStringLiteral("/org/freedesktop/login1")};
    }
    static MockService timedated() {
        return {QStringLiteral("timedated"), QStringLiteral("org.freedesktop.timedate1"),
                QStringLiteral("/org/freedesktop/timedate1")};
    }

    // parameters: the template's JSON parameters, e.g. {"NTP": false}.
    void start(const QString& parameters = QString()) {
        ASSERT_TRUE(QDBusConnection::systemBus().isConnected()) << "no private bus";
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        QStringList args{"-m", "dbusmock", "--system", "--template", m_template, "-l", log()};
        if (!parameters.isEmpty())
            args << "--parameters" << parameters;
        // Debian's interpreter: the one first on PATH may lack Debian's modules.
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        ASSERT_TRUE(m_process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return registered() || m_process.state() == QProcess::NotRunning; }, 15000));
        ASSERT_TRUE(registered()) << "dbusmock's " << m_template.toStdString()
                                  << " did not come up";
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // also ends a stopped one
        m_process.waitForFinished(5000);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !registered(); }, 5000));
    }

    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    bool registered() const {
        return QDBusConnection::systemBus().interface()->isServiceRegistered(m_service);
    }

    // The arguments of every call of method the service received, in order,
    // as dbusmock logs them ("False", "1796112000123456 False False").
    QStringList calls(const QString& method) const {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        const QString marker = QLatin1Char(' ') + method;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const qsizetype at = line.indexOf(marker);
            if (at < 0)
                continue;
            const QString rest = line.mid(at + marker.size());
            // A refusal is logged as a line of its own after the call.
            if ((rest.isEmpty() || rest.at(0) == u' ') &&
                !rest.startsWith(QLatin1String(" raised:")))
                out << rest.trimmed();
        }
        return out;
    }

    // A call of dbusmock's own interface on the service's object, e.g.
    // AddMethod to make a method refuse, or EmitSignal.
    QDBusMessage mock(const QString& method, const QVariantList& args) const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_service, m_path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(args);
        return QDBusConnection::systemBus().call(call, QDBus::Block, 5000);
    }

    // Replaces method with one that refuses with the given D-Bus error.
    void refuse(const QString& interface, const QString& method, const QString& signature,
                const QString& error) const {
        const QString code =
            QStringLiteral("raise dbus.exceptions.DBusException('refused', name='%1')").arg(error);
        const QDBusMessage reply =
            mock(QStringLiteral("AddMethod"), {interface, method, signature, QString(), code});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

  private:
    QString log() const { return m_dir.filePath(m_template + QStringLiteral(".log")); }

    QString m_template, m_service, m_path;
    QTemporaryDir m_dir;
    QProcess m_process;
};
