#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

// A Simple Network Time Protocol client (RFC 4330, client mode, version 3):
// one request, one reply, the clock offset. It blocks while it waits, so it
// runs on a worker thread, never on the thread of the windows.
class SntpClient {
  public:
    enum class Failure {
        None,
        Lookup,         // the host name could not be resolved
        Socket,         // the request could not be sent
        Timeout,        // no acceptable reply in time
        Cancelled,      // asked to stop while waiting
        Short,          // fewer than 48 bytes
        Long,           // more than a header and an authenticator
        Mode,           // not a server's reply (mode 4)
        Unsynchronised, // leap indicator 3: the server's clock is not set
        Stratum,        // stratum 0 (kiss-o'-death) or above 15
        ZeroTransmit,   // no transmit timestamp
    };

    struct Result {
        Failure failure = Failure::Timeout;
        qint64 offsetUs = 0; // add to the local clock
        int stratum = 0;
        bool ok() const { return failure == Failure::None; }
    };

    // A reply as the wire carries it.
    struct Packet {
        int leap = 0, version = 0, mode = 0, stratum = 0;
        quint64 originate = 0, receive = 0, transmit = 0;
    };

    explicit SntpClient(quint16 port = 123, int timeoutMs = 6000);

    // Asks host once and waits for its reply. A datagram from another
    // address or port, or one that does not answer this request (its
    // originate timestamp is not the one sent), is not a reply: the wait goes
    // on. A reply the standard says to disregard ends the attempt.
    Result query(const QString& host, const std::atomic_bool* cancel = nullptr) const;

    // The wire format, for the server side of tests and for checking.
    static constexpr int HeaderSize = 48;
    // The longest reply taken: the header and an NTPv3 authenticator (key
    // identifier and MD5 digest). A plain request never gets more.
    static constexpr int MaxReplySize = HeaderSize + 20;
    static QByteArray request(quint64 transmit);
    static bool parse(const QByteArray& datagram, Packet* out);
    // What is wrong with a reply to a request sent with `sent` as its
    // transmit timestamp; Failure::None when it may be used. A stale or
    // forged reply (originate not `sent`) gives Failure::Timeout: it is
    // ignored and the wait goes on.
    static Failure check(const QByteArray& datagram, quint64 sent, Packet* out);

    // NTP timestamps: seconds since 1900 in the high 32 bits, fraction in the
    // low. Timestamps whose top bit is clear lie after 2036 (RFC 4330's rule
    // for the next era).
    static quint64 toNtp(qint64 unixUs);
    static qint64 toUnixUs(quint64 ntp);
    // The clock offset of RFC 4330 from the four times in microseconds:
    // request sent (t1), received by the server (t2), reply sent (t3) and
    // received here (t4).
    static qint64 offsetUs(qint64 t1, qint64 t2, qint64 t3, qint64 t4);
    // The machine's real-time clock, in microseconds since 1970 (UTC).
    static qint64 nowUs();

    static const char* name(Failure f);

  private:
    quint16 m_port;
    int m_timeoutMs;
};
