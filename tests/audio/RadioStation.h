#pragma once

#include "SoundFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

// A radio station on loopback (tests/audio/radio_station.py): an endless MP3
// stream of a 440 Hz tone at 128 kbit/s, and the ways a station goes wrong
// (see the script). Started by the constructor, stopped by the destructor.
class RadioStation {
  public:
    RadioStation() {
        const QString mp3 = m_files.mp3(m_files.tone("loop.wav", 2.0, 440, 2, 0.5), "loop.mp3",
                                        {"-t", "-b", "128"});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("/usr/bin/python3",
                       {BELVORA_SOURCE_DIR "/tests/audio/radio_station.py", mp3, "16000"});
        EXPECT_TRUE(m_server.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
               t.elapsed() < 10000)
            m_server.waitForReadyRead(100);
        if (m_server.canReadLine())
            m_port = m_server.readLine().trimmed().toInt();
        EXPECT_GT(m_port, 0) << "the station did not start";
    }
    ~RadioStation() {
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    // How often `path` has been asked for so far.
    int requests(const QString& path) {
        m_server.waitForReadyRead(0);
        while (m_server.canReadLine())
            m_log << QString::fromLatin1(m_server.readLine().trimmed());
        return int(m_log.count(QStringLiteral("GET ") + path));
    }

    // A loopback port nobody listens on: connecting is refused.
    static int refusedPort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        const int port = s.serverPort();
        s.close();
        return port;
    }

  private:
    SoundFiles m_files;
    QProcess m_server;
    int m_port = 0;
    QStringList m_log;
};
