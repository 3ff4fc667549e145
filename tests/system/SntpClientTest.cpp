/*
 * Tests an SNTP client on several levels: timestamp conversion between Unix microseconds and
 * 64-bit NTP timestamps, the clock-offset formula, the layout of a request and the checks on a
 * reply. Whole queries then run against a loopback test server that answers in chosen ways and,
 * where installed, against a real chronyd. A query yields a Result with a Failure reason, the
 * offset in microseconds and the server's stratum. A reply whose originate does not match the sent
 * transmit time is ignored, and the query waits on until its time-out.
 */
#include "system/SntpClient.h"
#include "SntpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using Failure = SntpClient::Failure;
using Answer = SntpServer::Answer;

// Prints a Failure by its name, so mismatches read as names rather than numbers.
void PrintTo(Failure f, std::ostream* os) {
    *os << SntpClient::name(f);
}

namespace {

// Microseconds per second; every time in these tests is in microseconds.
constexpr qint64 Second = 1000000;

// NTP timestamps hold seconds in the top 32 bits and a 2^-32 s fraction in the bottom 32, so half
// a second is fraction 0x80000000. The last second of era 0 plus 0.75 s gives all-ones seconds
// with fraction 0xC0000000, and the era boundary maps to 0 and back to 2085978496 s, not to 1900.
TEST(SntpTimestamps, ConvertBetweenTheEpochsAcrossTheEraOf2036) {
    struct Case {
        const char* what;
        qint64 unixUs;
        quint64 ntp;
    } cases[] = {
        {"1970", 0, 0x83AA7E8000000000ULL},
        {"half a second", Second / 2, 0x83AA7E8080000000ULL},
        {"2026-12-14 08:00:00", 1797235200LL * Second, quint64(1797235200LL + 2208988800LL) << 32},
        {"the last quarter second of era 0", 2085978495LL * Second + 750000, 0xFFFFFFFFC0000000ULL},
        {"the first second of era 1 (2036-02-07 06:28:16)", 2085978496LL * Second, 0},
        {"a second into era 1", 2085978497LL * Second, 0x0000000100000000ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SntpClient::toNtp(c.unixUs), c.ntp);
        EXPECT_EQ(SntpClient::toUnixUs(c.ntp), c.unixUs);
    }
    // Microseconds survive the 2^-32 s fraction both ways.
    const qint64 now = SntpClient::nowUs();
    // The round trip must keep every microsecond even though the fraction counts in a different
    // unit.
    EXPECT_EQ(SntpClient::toUnixUs(SntpClient::toNtp(now)), now);
}

// The offset is the mean of the two one-way differences, ((t2 - t1) + (t3 - t4)) / 2, so equal
// delays cancel: with 100 ms each way it is (10.1 s + 9.9 s) / 2 = 10 s, and in the slow-reply
// case (-29.7 s + -30.3 s) / 2 = -30 s.
TEST(SntpTimestamps, OffsetTakesOutTheWayThereAndBack) {
    struct Case {
        const char* what;
        qint64 t1, t2, t3, t4, offset;
    } cases[] = {
        {"no delay", 0, 10 * Second, 10 * Second, 0, 10 * Second},
        {"100 ms each way", 0, 10100000, 10100000, 200000, 10 * Second},
        {"server behind, slow reply", 50 * Second, 20 * Second + 300000, 20 * Second + 800000,
         51 * Second + 100000, -30 * Second},
        {"clocks agree", 5, 6, 7, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SntpClient::offsetUs(c.t1, c.t2, c.t3, c.t4), c.offset);
    }
}

// The first byte packs leap, version and mode; every byte before the transmit timestamp at byte 40
// is zero, and that timestamp is big-endian.
TEST(SntpPacket, RequestIsClientModeVersion3WithTheTransmitTime) {
    const QByteArray r = SntpClient::request(0x0123456789ABCDEFULL);
    ASSERT_EQ(r.size(), 48);
    EXPECT_EQ(quint8(r[0]), 0x1B); // leap 0, version 3, mode 3
    EXPECT_EQ(r.mid(1, 39), QByteArray(39, '\0'));
    EXPECT_EQ(r.mid(40).toHex(), "0123456789abcdef");
}

TEST(SntpPacket, RepliesAreCheckedAsTheStandardSays) {
    const quint64 sent = 0xE0000000AAAA0123ULL;
    // Builds a reply with the given first byte and stratum, the originate at byte 24, a fixed
    // receive time at 32 and the transmit time at 40, zero elsewhere; size shortens or pads it.
    auto reply = [sent](int first, int stratum, quint64 originate, quint64 transmit,
                        int size = 48) {
        QByteArray d(size, '\0');
        d[0] = char(first);
        d[1] = char(stratum);
        qToBigEndian<quint64>(originate, d.data() + 24);
        qToBigEndian<quint64>(0xE0000001ULL << 32, d.data() + 32);
        qToBigEndian<quint64>(transmit, d.data() + 40);
        return d;
    };
    const quint64 t = 0xE0000001ULL << 32;
    // First bytes split into leap (2 bits), version (3) and mode (3): 0x1C is leap 0, version 3,
    // mode 4; 0x24 is version 4; 0x5C is leap 1; 0xDC is leap 3; 0x1B is mode 3 and 0x1D mode 5. A
    // wrong originate outranks every other fault: even leap 3, stratum 0 and zero transmit
    // together read as Timeout.
    struct Case {
        const char* what;
        QByteArray datagram;
        Failure expected;
    } cases[] = {
        {"a good reply", reply(0x1C, 2, sent, t), Failure::None},
        {"version 4 is answered in kind", reply(0x24, 1, sent, t), Failure::None},
        {"leap second ahead", reply(0x5C, 15, sent, t), Failure::None},
        {"with an authenticator", reply(0x1C, 2, sent, t, 68), Failure::None},
        {"empty", QByteArray(), Failure::Short},
        {"1 byte", QByteArray(1, '\x1C'), Failure::Short},
        {"47 bytes", reply(0x1C, 2, sent, t).left(47), Failure::Short},
        {"1000 bytes", reply(0x1C, 2, sent, t, 1000), Failure::Long},
        {"client mode", reply(0x1B, 2, sent, t), Failure::Mode},
        {"broadcast mode", reply(0x1D, 2, sent, t), Failure::Mode},
        {"leap indicator 3", reply(0xDC, 2, sent, t), Failure::Unsynchronised},
        {"stratum 0", reply(0x1C, 0, sent, t), Failure::Stratum},
        {"stratum 16", reply(0x1C, 16, sent, t), Failure::Stratum},
        {"zero transmit", reply(0x1C, 2, sent, 0), Failure::ZeroTransmit},
        // Not an answer to this request: ignored, the wait goes on.
        {"another originate", reply(0x1C, 2, sent + 1, t), Failure::Timeout},
        {"a stale bad reply", reply(0xDC, 0, sent - 4096, 0), Failure::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SntpClient::Packet p;
        // Every datagram is checked against the same sent timestamp.
        EXPECT_EQ(SntpClient::check(c.datagram, sent, &p), c.expected);
    }
}

// The client against a server on loopback that answers in each way.
TEST(SntpClientLoopback, TakesOnlyAGoodAnswerToItsOwnRequest) {
    const qint64 ahead = 3600 * Second + 250000; // the server's clock runs 1 h 0.25 s ahead
    struct Case {
        Answer answer;
        Failure expected;
    } cases[] = {
        {Answer::Well, Failure::None},
        {Answer::Late, Failure::None},
        {Answer::OneByte, Failure::Short},
        {Answer::ThousandBytes, Failure::Long},
        {Answer::Leap3, Failure::Unsynchronised},
        {Answer::Stratum0, Failure::Stratum},
        {Answer::Stratum16, Failure::Stratum},
        {Answer::ZeroTransmit, Failure::ZeroTransmit},
        {Answer::ClientMode, Failure::Mode},
        {Answer::WrongOriginate, Failure::Timeout},
        {Answer::FromOtherPort, Failure::Timeout},
        {Answer::FromOtherAddress, Failure::Timeout},
        {Answer::Silent, Failure::Timeout},
    };
    // Each case gets a fresh server and a client waiting 800 ms, and each server must see exactly
    // one request, so the client never retries.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        SntpServer server(c.answer, ahead, "127.0.0.1", 0, 300);
        ASSERT_TRUE(server.ok());
        const SntpClient client(server.port(), 800);
        const SntpClient::Result r = client.query(QStringLiteral("127.0.0.1"));
        EXPECT_EQ(r.failure, c.expected);
        EXPECT_EQ(server.requests(), 1);
        if (c.expected == Failure::None) {
            // Both ways run on one machine: what is left is the server's lead.
            EXPECT_NEAR(double(r.offsetUs), double(ahead), 50000.0);
            EXPECT_EQ(r.stratum, 2);
        }
    }
}

TEST(SntpClientLoopback, ANameThatDoesNotResolveFailsAtOnce) {
    // A host name that does not resolve, here none at all, fails with Lookup without waiting out
    // the 5 s.
    const SntpClient client(123, 5000);
    EXPECT_EQ(client.query(QString()).failure, Failure::Lookup);
}

TEST(SntpClientLoopback, AWaitIsCancelledAtOnce) {
    SntpServer server(Answer::Silent);
    ASSERT_TRUE(server.ok());
    // Another thread sets the flag 100 ms in; the query must notice it while waiting on a silent
    // server and return Cancelled.
    std::atomic_bool cancel{false};
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    QElapsedTimer waited;
    waited.start();
    const SntpClient client(server.port(), 30000);
    EXPECT_EQ(client.query(QStringLiteral("127.0.0.1"), &cancel).failure, Failure::Cancelled);
    stopper.join();
    // Not a speed measure: the time-out is 30 s.
    EXPECT_LT(waited.elapsed(), 10000);
}

// chronyd serving on loopback, never touching the clock (-x).
class ChronydServer : public ::testing::Test {
  protected:
    // Asks chronyd to stop, and kills it if it has not ended within 5 s.
    void TearDown() override {
        if (chronyd.state() != QProcess::NotRunning) {
            chronyd.terminate();
            if (!chronyd.waitForFinished(5000))
                chronyd.kill();
            chronyd.waitForFinished(5000);
        }
    }

    // Starts chronyd on a free loopback port; false when it cannot run here.
    bool start(bool synchronised) {
        // Searches PATH and then the sbin folders; without the binary the tests skip.
        const QString program =
            QStandardPaths::findExecutable(QStringLiteral("chronyd"), {"/usr/sbin", "/sbin"});
        if (program.isEmpty())
            return false;
        {
            // The probe binds a free port and frees it when destroyed at the end of the block,
            // leaving the number for chronyd.
            SntpServer probe(Answer::Silent); // a free port, given back at once
            port = probe.port();
        }
        QFile conf(dir.filePath("chrony.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Without this line chronyd has no time source, and the client reports its replies as
        // Unsynchronised; with it chronyd serves as stratum 10.
        if (synchronised)
            conf.write("local stratum 10\n");
        // Serves only loopback on the probed port, turns off the command port and keeps the pid
        // file in the temporary folder.
        conf.write(QStringLiteral("allow 127.0.0.1\nbindaddress 127.0.0.1\nport %1\ncmdport 0\n"
                                  "bindcmdaddress /\npidfile %2\n")
                       .arg(port)
                       .arg(dir.filePath("chronyd.pid"))
                       .toUtf8());
        conf.close();
        QFile::remove(dir.filePath("chronyd.pid"));
        // Merged output lets a skip message show why chronyd did not serve.
        chronyd.setProcessChannelMode(QProcess::MergedChannels);
        // -d keeps chronyd in the foreground so that QProcess owns it; -f points at the private
        // configuration.
        chronyd.start(program, {"-x", "-d", "-f", conf.fileName()});
        return chronyd.waitForStarted(5000);
    }

    // Asks until chronyd is up (it needs a moment to bind).
    SntpClient::Result ask() {
        // Each try waits 500 ms; tries repeat only on time-outs, for at most 8 s, and stop early
        // once chronyd exits.
        const SntpClient client(port, 500);
        SntpClient::Result r;
        QElapsedTimer waited;
        waited.start();
        do {
            r = client.query(QStringLiteral("127.0.0.1"));
        } while (r.failure == Failure::Timeout && waited.elapsed() < 8000 &&
                 chronyd.state() == QProcess::Running);
        return r;
    }

    QTemporaryDir dir;
    QProcess chronyd;
    quint16 port = 0;
};

TEST_F(ChronydServer, ASynchronisedChronydIsUnderstood) {
    if (!start(true))
        GTEST_SKIP() << "chronyd cannot run here";
    const SntpClient::Result r = ask();
    // A chronyd that never answered here is a problem of the machine, so the test is skipped
    // rather than failed.
    if (r.failure == Failure::Timeout)
        GTEST_SKIP() << "chronyd did not serve: " << chronyd.readAll().toStdString();
    ASSERT_EQ(r.failure, Failure::None);
    // Stratum 10 comes from the local stratum line written in start().
    EXPECT_EQ(r.stratum, 10);
    // chronyd serves this machine's own clock.
    EXPECT_LT(std::abs(r.offsetUs), 100000);
}

TEST_F(ChronydServer, AnUnsynchronisedChronydIsRefused) {
    if (!start(false))
        GTEST_SKIP() << "chronyd cannot run here";
    const SntpClient::Result r = ask();
    if (r.failure == Failure::Timeout)
        GTEST_SKIP() << "chronyd did not serve: " << chronyd.readAll().toStdString();
    EXPECT_EQ(r.failure, Failure::Unsynchronised);
}

} // namespace
