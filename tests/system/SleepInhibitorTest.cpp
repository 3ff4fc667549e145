#include "system/SleepInhibitor.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");

// A private bus stands in for the system bus of this test process, with a fake
// logind (dbusmock's template) on it: the machine's own logind is never asked.
// The bus lives as long as the process, because Qt connects to the system bus
// once; each test gets a fresh logind with an empty call log.
class SleepInhibitorTest : public ::testing::Test {
  protected:
    static inline QProcess* bus = nullptr;

    static void SetUpTestSuite() {
        bus = new QProcess;
        bus->setStandardErrorFile(QProcess::nullDevice());
        bus->start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QByteArray address;
        if (bus->waitForStarted(5000))
            while (!address.contains('\n') && bus->waitForReadyRead(5000))
                address += bus->readAll();
        // Never fall back to the machine's bus, whatever happened above.
        address = address.trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                address.isEmpty() ? QByteArray("unix:path=/nonexistent/bus") : address);
    }

    static void TearDownTestSuite() {
        bus->kill();
        bus->waitForFinished(5000);
        delete bus;
        bus = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::systemBus().isConnected()) << "no private bus";
    }

    void TearDown() override {
        if (logind.state() == QProcess::NotRunning)
            return;
        logind.kill(); // also ends a stopped one
        logind.waitForFinished(5000);
        EXPECT_TRUE(QTest::qWaitFor([] { return !registered(); }, 5000));
    }

    static bool registered() {
        return QDBusConnection::systemBus().interface()->isServiceRegistered(Login1);
    }

    void startLogind() {
        logind.setStandardOutputFile(QProcess::nullDevice());
        logind.setStandardErrorFile(QProcess::nullDevice());
        // Debian's interpreter: the one first on PATH may lack Debian's modules.
        logind.start(QStringLiteral("/usr/bin/python3"),
                     {"-m", "dbusmock", "--system", "--template", "logind", "-l", callLog()});
        ASSERT_TRUE(logind.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return registered() || logind.state() == QProcess::NotRunning; }, 15000));
        ASSERT_TRUE(registered()) << "dbusmock's logind did not come up";
    }

    QString callLog() const { return dir.filePath(QStringLiteral("logind.log")); }

    // The arguments of every Inhibit call logind received, in order.
    QStringList inhibitCalls() const {
        QFile f(callLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList calls;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const qsizetype at = line.indexOf(QStringLiteral(" Inhibit "));
            if (at >= 0)
                calls << line.mid(at + 9);
        }
        return calls;
    }

    static QString call(const QString& why) {
        return QStringLiteral(R"("sleep" "Belvora" "%1" "block")").arg(why);
    }

    // The reasons of the inhibitors logind holds now. A synchronous call on the
    // same connection, so logind has seen every earlier call of the inhibitor.
    static QStringList inhibitors() {
        const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
            Login1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "ListInhibitors"));
        QStringList whys;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {QStringLiteral("<error>")};
        const auto list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            whys << why;
        }
        list.endArray();
        return whys;
    }

    // This process's open pipe descriptors: number → "pipe:[inode]".
    static QMap<QString, QString> openPipes() {
        QMap<QString, QString> pipes;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& n : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(fds.filePath(n)).symLinkTarget();
            if (target.contains(QStringLiteral("pipe:")))
                pipes.insert(n, target);
        }
        return pipes;
    }

    // The pipes in after that were not in before.
    static QMap<QString, QString> added(const QMap<QString, QString>& before,
                                        const QMap<QString, QString>& after) {
        QMap<QString, QString> fresh;
        for (auto i = after.cbegin(); i != after.cend(); ++i)
            if (before.value(i.key()) != i.value())
                fresh.insert(i.key(), i.value());
        return fresh;
    }

    QTemporaryDir dir;
    QProcess logind;
};

TEST_F(SleepInhibitorTest, HoldsOneInhibitorForTheReasonAndRenewsItWhenTheReasonChanges) {
    ASSERT_NO_FATAL_FAILURE(startLogind());
    SleepInhibitor inhibitor;
    inhibitor.setReason(QString()); // nothing held, nothing to tell logind
    EXPECT_FALSE(inhibitor.holding());

    const QString first = QStringLiteral("下一次打铃 07:30:00 晨练");
    const QString second = QStringLiteral("下一次打铃 08:00:00 早读");
    inhibitor.setReason(first);
    EXPECT_TRUE(inhibitor.holding());
    EXPECT_EQ(inhibitor.reason(), first);
    inhibitor.setReason(first);
    EXPECT_EQ(inhibitors(), QStringList{first});
    EXPECT_EQ(inhibitCalls(), QStringList{call(first)}) << "an unchanged reason asks once";

    inhibitor.setReason(second);
    EXPECT_TRUE(inhibitor.holding());
    EXPECT_EQ(inhibitor.reason(), second);
    EXPECT_EQ(inhibitCalls(), (QStringList{call(first), call(second)}));
    EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().size() == 1; }, 5000));
    EXPECT_EQ(inhibitors(), QStringList{second}) << "the old inhibitor is let go";
}

TEST_F(SleepInhibitorTest, AnEmptyReasonOrTheEndReleases) {
    ASSERT_NO_FATAL_FAILURE(startLogind());
    const QString why = QStringLiteral("下一次打铃 07:30:00 晨练");
    {
        SleepInhibitor inhibitor;
        const auto before = openPipes();
        inhibitor.setReason(why);
        ASSERT_TRUE(inhibitor.holding());
        const QStringList fresh = added(before, openPipes()).values();
        ASSERT_FALSE(fresh.isEmpty());
        ASSERT_EQ(fresh.count(fresh.first()), fresh.size()) << "one pipe per inhibitor";
        const QString pipe = fresh.first();
        // Qt's copies of the descriptor go with its D-Bus message, on its own
        // thread; ours stays.
        EXPECT_TRUE(QTest::qWaitFor([&] { return openPipes().values().count(pipe) == 1; }, 5000));

        inhibitor.setReason(QString());
        EXPECT_FALSE(inhibitor.holding());
        EXPECT_TRUE(inhibitor.reason().isEmpty());
        EXPECT_FALSE(openPipes().values().contains(pipe)) << "the descriptor is closed";
        EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().isEmpty(); }, 5000));

        inhibitor.setReason(why);
        ASSERT_TRUE(inhibitor.holding());
        EXPECT_EQ(inhibitors(), QStringList{why});
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().isEmpty(); }, 5000))
        << "a destroyed inhibitor keeps nothing held";
    EXPECT_EQ(inhibitCalls().size(), 2);
}

TEST_F(SleepInhibitorTest, WithoutLogindRunsOnAndAsksAgainOnlyForANewReason) {
    const QString first = QStringLiteral("下一次打铃 07:30:00 晨练");
    const QString second = QStringLiteral("下一次打铃 08:00:00 早读");
    SleepInhibitor inhibitor;
    inhibitor.setReason(first);
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_EQ(inhibitor.reason(), first);

    // logind arrives within the minute: the failed reason is not asked again
    // every second, a new one is.
    ASSERT_NO_FATAL_FAILURE(startLogind());
    inhibitor.setReason(first);
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_TRUE(inhibitors().isEmpty());
    EXPECT_TRUE(inhibitCalls().isEmpty());

    inhibitor.setReason(second);
    EXPECT_TRUE(inhibitor.holding());
    EXPECT_EQ(inhibitCalls(), QStringList{call(second)});
}

TEST_F(SleepInhibitorTest, ALogindThatDoesNotAnswerCostsOneShortWait) {
    ASSERT_NO_FATAL_FAILURE(startLogind());
    ASSERT_EQ(::kill(pid_t(logind.processId()), SIGSTOP), 0);
    const QString why = QStringLiteral("下一次打铃 07:30:00 晨练");
    SleepInhibitor inhibitor;

    QElapsedTimer waited;
    waited.start();
    inhibitor.setReason(why);
    // Not a speed measure: D-Bus's own timeout is 25 s, this one is short.
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_FALSE(inhibitor.holding());
    inhibitor.setReason(why);

    ASSERT_EQ(::kill(pid_t(logind.processId()), SIGCONT), 0);
    inhibitors(); // logind has now read everything sent before
    EXPECT_EQ(inhibitCalls(), QStringList{call(why)}) << "the failure is remembered";
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_TRUE(QTest::qWaitFor([] { return inhibitors().isEmpty(); }, 5000))
        << "the late answer's descriptor is not kept";
}

} // namespace
