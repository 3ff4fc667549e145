/*
 * Sends one SNTP request over UDP and turns the reply into a clock offset. query resolves the
 * host, binds a socket of the server's family and stamps the request with the current time, its
 * low bits random. It then polls until a matching reply arrives, the deadline passes or cancel is
 * set. check sorts each reply: a wrong originate is skipped like silence, and any other fault ends
 * the attempt.
 */
#include "SntpClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>
#include <chrono>

namespace {

// The seconds between the NTP epoch and the Unix epoch: 25567 days of 86400 seconds.
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
constexpr qint64 Million = 1000000;

quint64 timestampAt(const QByteArray& d, int offset) {
    return qFromBigEndian<quint64>(d.constData() + offset);
}

// IPv4 first: pool servers and most local networks answer on it.
QHostAddress resolve(const QString& host) {
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    const QList<QHostAddress> all = QHostInfo::fromName(host).addresses();
    for (const QHostAddress& a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return all.isEmpty() ? QHostAddress() : all.first();
}

} // namespace

SntpClient::SntpClient(quint16 port, int timeoutMs) : m_port(port), m_timeoutMs(timeoutMs) {}

qint64 SntpClient::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

quint64 SntpClient::toNtp(qint64 unixUs) {
    const qint64 secs = unixUs / Million + SecondsFrom1900To1970;
    // Rounded up, so that the microseconds come back whole.
    const quint64 frac = ((quint64(unixUs % Million) << 32) + Million - 1) / Million;
    return (quint64(secs) << 32) | (frac & 0xFFFFFFFFu);
}

qint64 SntpClient::toUnixUs(quint64 ntp) {
    qint64 secs = qint64(ntp >> 32);
    if (!(secs & 0x80000000LL))
        secs += 0x100000000LL; // the era that begins in 2036
    const qint64 frac = qint64(((ntp & 0xFFFFFFFFu) * quint64(Million)) >> 32);
    return (secs - SecondsFrom1900To1970) * Million + frac;
}

qint64 SntpClient::offsetUs(qint64 t1, qint64 t2, qint64 t3, qint64 t4) {
    // Averaging the two legs cancels a symmetric network delay: with t1 = 0, t2 = 1000100, t3 =
    // 1000200 and t4 = 400, the offset is (1000100 + 999800) / 2 = 999950 µs.
    return ((t2 - t1) + (t3 - t4)) / 2;
}

QByteArray SntpClient::request(quint64 transmit) {
    QByteArray d(HeaderSize, '\0');
    d[0] = char((0 << 6) | (3 << 3) | 3); // no leap warning, version 3, client
    // Only the transmit timestamp is set; a server copies it into the originate field at byte 24,
    // which check compares with what was sent.
    qToBigEndian<quint64>(transmit, d.data() + 40);
    return d;
}

bool SntpClient::parse(const QByteArray& d, Packet* out) {
    if (d.size() < HeaderSize)
        return false;
    const auto first = quint8(d.at(0));
    out->leap = first >> 6;
    out->version = (first >> 3) & 7;
    out->mode = first & 7;
    out->stratum = quint8(d.at(1));
    out->originate = timestampAt(d, 24);
    out->receive = timestampAt(d, 32);
    out->transmit = timestampAt(d, 40);
    return true;
}

// Size is checked before parse so that only a whole header is read. The originate is checked
// before the rest so that a stray datagram never ends the wait.
SntpClient::Failure SntpClient::check(const QByteArray& d, quint64 sent, Packet* out) {
    if (d.size() < HeaderSize)
        return Failure::Short;
    if (d.size() > MaxReplySize)
        return Failure::Long;
    parse(d, out);
    if (out->originate != sent)
        return Failure::Timeout;
    if (out->mode != 4)
        return Failure::Mode;
    if (out->leap == 3)
        return Failure::Unsynchronised;
    if (out->stratum == 0 || out->stratum > 15)
        return Failure::Stratum;
    if (out->transmit == 0)
        return Failure::ZeroTransmit;
    return Failure::None;
}

SntpClient::Result SntpClient::query(const QString& host, const std::atomic_bool* cancel) const {
    const QHostAddress server = resolve(host);
    if (server.isNull())
        return {Failure::Lookup};
    QUdpSocket socket;
    const bool v6 = server.protocol() == QAbstractSocket::IPv6Protocol;
    // Port 0 lets the system pick a free local port.
    if (!socket.bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0))
        return {Failure::Socket};

    // Low bits below a microsecond are random, so that no one who cannot
    // see the request can answer it, and no two requests look alike.
    const quint64 sent =
        (toNtp(nowUs()) & ~quint64(0xFFF)) | (QRandomGenerator::global()->generate() & 0xFFF);
    // Taken from the stamp itself, so t1 equals the originate a server echoes; the random bits
    // move it by at most 4095/2^32 s, under one microsecond.
    const qint64 t1 = toUnixUs(sent);
    if (socket.writeDatagram(request(sent), server, m_port) != HeaderSize)
        return {Failure::Socket};

    const QDeadlineTimer deadline(m_timeoutMs);
    for (;;) {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram reply = socket.receiveDatagram();
            // Read before any check, so the time spent checking does not count against the server.
            const qint64 t4 = nowUs();
            if (reply.senderPort() != m_port ||
                !reply.senderAddress().isEqual(server, QHostAddress::ConvertV4MappedToIPv4))
                continue;
            Packet p;
            const Failure f = check(reply.data(), sent, &p);
            if (f == Failure::Timeout)
                continue;
            if (f != Failure::None)
                return {f};
            return {Failure::None, offsetUs(t1, toUnixUs(p.receive), toUnixUs(p.transmit), t4),
                    p.stratum};
        }
        if (cancel && cancel->load())
            return {Failure::Cancelled};
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return {Failure::Timeout};
        // Short slices, so that a cancel is seen at once.
        socket.waitForReadyRead(int(qMin<qint64>(left, 50)));
    }
}

// Short names for messages; a value outside the enum gives "?".
const char* SntpClient::name(Failure f) {
    switch (f) {
    case Failure::None:
        return "none";
    case Failure::Lookup:
        return "lookup";
    case Failure::Socket:
        return "socket";
    case Failure::Timeout:
        return "timeout";
    case Failure::Cancelled:
        return "cancelled";
    case Failure::Short:
        return "short";
    case Failure::Long:
        return "long";
    case Failure::Mode:
        return "mode";
    case Failure::Unsynchronised:
        return "unsynchronised";
    case Failure::Stratum:
        return "stratum";
    case Failure::ZeroTransmit:
        return "zero transmit";
    }
    return "?";
}
