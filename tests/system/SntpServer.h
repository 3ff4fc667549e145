#pragma once

// A small SNTP server on a loopback address for the tests of the client: it
// answers each request in one chosen way, well or badly, on a thread of its
// own, so that a client may block while it waits.

#include "system/SntpClient.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class SntpServer {
  public:
    enum class Answer {
        Well,
        Late,             // well, after lateMs
        OneByte,          // a datagram of 1 byte
        ThousandBytes,    // a good header followed by 952 more bytes
        Leap3,            // "clock not synchronised"
        Stratum0,         // kiss-o'-death
        Stratum16,        // beyond the largest stratum
        ZeroTransmit,     // no transmit timestamp
        ClientMode,       // mode 3: a request, not a reply
        WrongOriginate,   // not an answer to this request (stale or forged)
        FromOtherPort,    // a good answer sent from another port
        FromOtherAddress, // a good answer sent from 127.0.0.2
        Silent,
    };

    // Serves on address:port (port 0: any free one); its clock runs
    // offsetUs ahead of the machine's.
    explicit SntpServer(Answer answer, qint64 offsetUs = 0, const char* address = "127.0.0.1",
                        quint16 port = 0, int lateMs = 0)
        : m_answer(answer), m_offsetUs(offsetUs), m_lateMs(lateMs) {
        m_fd = open(address, port);
        sockaddr_in me{};
        socklen_t len = sizeof me;
        if (m_fd >= 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&me), &len) == 0)
            m_port = ntohs(me.sin_port);
        if (answer == Answer::FromOtherPort)
            m_other = open(address, 0);
        if (answer == Answer::FromOtherAddress)
            m_other = open("127.0.0.2", 0);
        if (m_fd >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~SntpServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_fd, m_other})
            if (fd >= 0)
                ::close(fd);
    }

    bool ok() const { return m_fd >= 0 && m_port != 0; }
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }

  private:
    static int open(const char* address, quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    static void put(QByteArray& d, int offset, quint64 v) {
        qToBigEndian<quint64>(v, d.data() + offset);
    }

    void serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char in[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(m_fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            ++m_requests;
            const QByteArray request(in, int(n));
            if (m_answer == Answer::Silent || request.size() < SntpClient::HeaderSize)
                continue;
            const quint64 received = SntpClient::toNtp(SntpClient::nowUs() + m_offsetUs);
            if (m_answer == Answer::Late)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_lateMs));
            const QByteArray reply = replyTo(request, received);
            const int via = m_other >= 0 ? m_other : m_fd;
            ::sendto(via, reply.constData(), size_t(reply.size()), 0,
                     reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    QByteArray replyTo(const QByteArray& request, quint64 received) const {
        if (m_answer == Answer::OneByte)
            return QByteArray(1, '\x24');
        QByteArray d(SntpClient::HeaderSize, '\0');
        const int leap = m_answer == Answer::Leap3 ? 3 : 0;
        const int mode = m_answer == Answer::ClientMode ? 3 : 4;
        d[0] = char((leap << 6) | (3 << 3) | mode);
        d[1] = char(m_answer == Answer::Stratum0 ? 0 : m_answer == Answer::Stratum16 ? 16 : 2);
        d[2] = 6;         // poll
        d[3] = char(-20); // precision
        const quint64 now = SntpClient::toNtp(SntpClient::nowUs() + m_offsetUs);
        put(d, 16, received); // reference
        quint64 originate = qFromBigEndian<quint64>(request.constData() + 40);
        if (m_answer == Answer::WrongOriginate)
            originate += 1;
        put(d, 24, originate);
        put(d, 32, received);
        put(d, 40, m_answer == Answer::ZeroTransmit ? 0 : now);
        if (m_answer == Answer::ThousandBytes)
            d.append(1000 - d.size(), '\0');
        return d;
    }

    Answer m_answer;
    qint64 m_offsetUs;
    int m_lateMs;
    int m_fd = -1;
    int m_other = -1;
    quint16 m_port = 0;
    std::atomic_bool m_stop{false};
    std::atomic_int m_requests{0};
    std::thread m_thread;
};
