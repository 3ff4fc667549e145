/*
 * Runs TimeSync end to end against SntpServer instances on loopback addresses, a mock timedated
 * service and a fake application clock. `serve` starts one server per requested answer, all on one
 * shared port, and points the TimeSync at them with a short timeout. `run` starts a
 * synchronisation through Tmr_SyncTimeTimer, waits for `finished`, and returns every statusChanged
 * text in the order it was emitted. The tests cover the default server list, passing over a
 * failing server, a run where every server fails, timedated refusing SetTime, and destroying a
 * TimeSync while it is still waiting.
 */
#include "system/TimeSync.h"
#include "SntpServer.h"
#include "base/Clock.h"
#include "support/ScriptedPrompter.h"
#include "support/SystemBusMock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Lets googletest print a QString as quoted text when an assertion on it fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Microseconds per second, the unit of nowUs and of the SetTime argument.
constexpr qint64 Second = 1000000;
// The D-Bus error name the mock returns when it refuses a call.
const QString Refused = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");

// Servers on loopback addresses that share one port, as the pool's servers
// share port 123; a fake timedated on the private bus; a fake clock for the
// text of the success message.
class TimeSyncTest : public ::testing::Test {
  protected:
    // The fake clock is installed for each test and removed afterwards, so no later test keeps a
    // pointer to a destroyed clock.
    void SetUp() override { setappclock(&clock); }
    void TearDown() override { setappclock(nullptr); }

    // One server per answer, on 127.0.0.1, 127.0.0.2 … and one port.
    void serve(std::initializer_list<SntpServer::Answer> answers) {
        // Up to 20 tries; the loop stops as soon as one try has kept a full set of servers.
        for (int attempt = 0; attempt < 20 && servers.empty(); ++attempt) {
            quint16 port = 0;
            int i = 0;
            for (SntpServer::Answer a : answers) {
                const QByteArray address = "127.0.0." + QByteArray::number(++i);
                servers.push_back(
                    std::make_unique<SntpServer>(a, ahead, address.constData(), port));
                if (!servers.back()->ok())
                    break;
                port = servers.back()->port();
                hosts << QString::fromLatin1(address);
            }
            // A break leaves fewer servers than answers; the `ok` check covers the last server
            // failing, where the sizes still match.
            if (servers.size() != answers.size() || !servers.back()->ok()) {
                servers.clear(); // the port was taken on another address: another one
                hosts.clear();
            }
        }
        ASSERT_FALSE(servers.empty()) << "no common port";
        sync.setServers(hosts);
        sync.setPort(servers.front()->port());
        // A 400 ms timeout keeps a silent server from slowing the test down.
        sync.setTimeoutMs(400);
    }

    // Runs the synchronisation to its end; the texts Label5 showed on the way.
    QStringList run() {
        QSignalSpy status(&sync, &TimeSync::statusChanged);
        QSignalSpy done(&sync, &TimeSync::finished);
        // Starts one run; the wait below allows 20 s for it to finish.
        sync.Tmr_SyncTimeTimer();
        EXPECT_TRUE(sync.running());
        EXPECT_TRUE(done.wait(20000));
        EXPECT_FALSE(sync.running());
        QStringList texts;
        for (const auto& args : status)
            texts << args.at(0).toString();
        return texts;
    }

    static QString asking(const QString& host) {
        return QStringLiteral("正在与 %1 同步时间……").arg(host);
    }
    static QString failed(const QString& host) { return host + QStringLiteral("同步时间错误"); }

    // The microseconds of one SetTime call, after checking its other arguments.
    static qint64 usecOf(const QString& call) {
        // A recorded SetTime call is its arguments separated by spaces: microseconds, then the
        // relative and interactive flags.
        const QStringList args = call.split(u' ');
        EXPECT_EQ(args.mid(1), (QStringList{"False", "False"})) << "absolute time, not interactive";
        return args.value(0).toLongLong();
    }

    // An hour's offset makes the time set through SetTime clearly different from the machine's own
    // clock.
    const qint64 ahead = 3600 * Second; // the servers' clocks run an hour ahead
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0, 250))};
    ScriptedPrompter prompts;
    MockService timedated = MockService::timedated();
    std::vector<std::unique_ptr<SntpServer>> servers;
    QStringList hosts;
    TimeSync sync;
};

TEST_F(TimeSyncTest, TheTwelvePoolServersInTheirOrder) {
    const TimeSync fresh;
    EXPECT_EQ(fresh.servers(),
              (QStringList{"0.asia.pool.ntp.org", "1.asia.pool.ntp.org", "2.asia.pool.ntp.org",
                           "3.asia.pool.ntp.org", "0.cn.pool.ntp.org", "1.cn.pool.ntp.org",
                           "2.cn.pool.ntp.org", "3.cn.pool.ntp.org", "0.pool.ntp.org",
                           "1.pool.ntp.org", "2.pool.ntp.org", "3.pool.ntp.org"}));
    EXPECT_EQ(fresh.current(), 0);
    EXPECT_EQ(fresh.status(), "网络时间同步需要有网络才可以。");
}

TEST_F(TimeSyncTest, ASilentServerIsPassedOverAndTheClockIsSetFromTheNext) {
    ASSERT_NO_FATAL_FAILURE(timedated.start());
    ASSERT_NO_FATAL_FAILURE(serve({SntpServer::Answer::Silent, SntpServer::Answer::Well}));
    const qint64 before = SntpClient::nowUs();
    // The fourth text, emitted on success, repeats the first server's error rather than naming the
    // server that answered.
    EXPECT_EQ(run(),
              (QStringList{asking(hosts[0]), failed(hosts[0]), asking(hosts[1]), failed(hosts[0])}))
        << "a success leaves the earlier server's error";
    const qint64 after = SntpClient::nowUs();
    // The message shows the fake clock's time, not the server's.
    EXPECT_EQ(prompts.log, QStringList("info:同步时间：2026-12-14 08:00:00.250"));
    const QStringList calls = timedated.calls("SetTime");
    ASSERT_EQ(calls.size(), 1);
    const qint64 usec = usecOf(calls[0]);
    // The server reads the machine clock plus `ahead` somewhere between `before` and `after`, so
    // the time set must fall in that window, with 100 ms of slack on each side.
    EXPECT_GE(usec, before + ahead - 100000);
    EXPECT_LE(usec, after + ahead + 100000);
    EXPECT_EQ(sync.current(), 1) << "the server that answered stays current";

    // The next run starts with it.
    prompts.log.clear();
    // The second run asks hosts[1] first and succeeds at once, yet the status still ends with the
    // error text from the earlier run.
    EXPECT_EQ(run(), (QStringList{asking(hosts[1]), failed(hosts[0])}));
    EXPECT_EQ(timedated.calls("SetTime").size(), 2);
    EXPECT_EQ(sync.current(), 1);
}

TEST_F(TimeSyncTest, WhenEveryServerFailsNothingIsSetAndTheRunStartsAgainWhereItDid) {
    ASSERT_NO_FATAL_FAILURE(timedated.start());
    // Three different failures: an unsynchronised leap indicator, a reply too short to be a
    // header, and no reply at all before the timeout.
    ASSERT_NO_FATAL_FAILURE(serve(
        {SntpServer::Answer::Leap3, SntpServer::Answer::OneByte, SntpServer::Answer::Silent}));
    QSignalSpy moved(&sync, &TimeSync::currentChanged);
    const QStringList texts = run();
    EXPECT_EQ(texts.last(), failed(hosts[2])) << "Label5 names the last server that failed";
    EXPECT_EQ(texts.filter(QStringLiteral("正在与")),
              (QStringList{asking(hosts[0]), asking(hosts[1]), asking(hosts[2])}));
    // One change per server passed: 0 to 1, 1 to 2, then 2 back to 0.
    EXPECT_EQ(moved.size(), 3);
    EXPECT_EQ(sync.current(), 0) << "round the list and back to where it started";
    EXPECT_TRUE(prompts.log.isEmpty()) << "no message box";
    EXPECT_TRUE(timedated.calls("SetTime").isEmpty());
}

TEST_F(TimeSyncTest, ARefusalOfTimedatedFailsTheAttemptAndTheTooltipSaysWhyWhenTheSystemSynchronises) {
    struct Case {
        const char* what;
        bool timedated;
        const char* parameters;
        bool refuses;
        QString text;
    } cases[] = {
        {"no timedated", false, "", false, QString()},
        {"no right", true, R"({"NTP": false})", true, QString()},
        {"the system synchronises", true, R"({"NTP": true})", true,
         QStringLiteral("系统已开启自动时间同步")},
    };
    // One good server for all cases; each case gets its own MockService, which in the first case
    // is never started, so no timedated is present on the bus.
    ASSERT_NO_FATAL_FAILURE(serve({SntpServer::Answer::Well}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MockService service = MockService::timedated();
        if (c.timedated) {
            ASSERT_NO_FATAL_FAILURE(service.start(QString::fromLatin1(c.parameters)));
        }
        // SetTime, with signature int64, bool, bool, is answered with the AccessDenied error.
        if (c.refuses)
            service.refuse("org.freedesktop.timedate1", "SetTime", "xbb", Refused);
        prompts.log.clear();
        QSignalSpy reason(&sync, &TimeSync::reasonChanged);
        // Label5 says only which server failed; why, its tooltip.
        EXPECT_EQ(run().last(), failed(hosts[0]));
        ASSERT_FALSE(reason.isEmpty());
        EXPECT_EQ(reason.last().at(0).toString(), c.text);
        EXPECT_TRUE(prompts.log.isEmpty());
        // The mock records a call even when it refuses it, so the count is 1 whenever the service
        // was running.
        EXPECT_EQ(service.calls("SetTime").size(), c.timedated ? 1 : 0)
            << "the answer was received";
    }
}

TEST_F(TimeSyncTest, GoingAwayStopsARunThatWaits) {
    ASSERT_NO_FATAL_FAILURE(serve({SntpServer::Answer::Silent}));
    QElapsedTimer waited;
    {
        // This TimeSync is destroyed at the end of the block while it is still waiting on a silent
        // server with a one-minute timeout.
        TimeSync other;
        other.setServers(hosts);
        other.setPort(servers.front()->port());
        other.setTimeoutMs(60000);
        other.Tmr_SyncTimeTimer();
        // Waiting until the server has received the request makes sure the run is inside its wait
        // when the destructor runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return servers.front()->requests() == 1; }, 5000));
        waited.start();
    }
    // Not a speed measure: the server would keep it a minute.
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_TRUE(prompts.log.isEmpty());
}

} // namespace
