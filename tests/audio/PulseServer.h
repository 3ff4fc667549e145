#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// A private PulseAudio server with one null sink, "bellsink", in a runtime
// folder of its own (never the machine's default one). The process that uses
// it gets PULSE_RUNTIME_PATH pointed there for as long as the object lives.
class PulseServer {
  public:
    PulseServer() {
        m_oldRuntime = qgetenv("PULSE_RUNTIME_PATH");
        m_oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime()));
        qunsetenv("PULSE_SERVER");
        m_env = QProcessEnvironment::systemEnvironment();
        // The server keeps its cookie and state in HOME: a fresh one.
        m_env.insert("HOME", m_dir.filePath("home"));
        QDir(m_dir.path()).mkpath("home");
    }
    ~PulseServer() {
        stopRecording();
        stop();
        restore("PULSE_RUNTIME_PATH", m_oldRuntime);
        restore("PULSE_SERVER", m_oldServer);
    }

    QString runtime() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Starts the server and waits until it answers.
    bool start() {
        m_server.setProcessEnvironment(m_env);
        m_server.setProgram("pulseaudio");
        m_server.setArguments({"--daemonize=no", "--system=no", "--exit-idle-time=-1", "-n",
                               "--load=module-null-sink sink_name=bellsink rate=44100 channels=2",
                               "--load=module-native-protocol-unix socket=" + runtime() + "/native",
                               "--log-target=file:" + runtime() + "/pa.log"});
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (pactl({"info"}).first == 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    void stop() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        QFile::remove(runtime() + "/native");
        QFile::remove(runtime() + "/pid");
    }

    // Records the sink's monitor, 16-bit stereo at 44100 Hz, into `name`.
    // A fresh null sink starts with a long latency: the recorder is kept
    // connected for a while before anything is played.
    void startRecording(const QString& name) {
        m_recording = file(name);
        m_recorder.setProcessEnvironment(m_env);
        m_recorder.setStandardOutputFile(m_recording);
        m_recorder.setStandardErrorFile(QProcess::nullDevice());
        m_recorder.start("parec", {"--latency-msec=20", "--device=bellsink.monitor",
                                   "--format=s16le", "--rate=44100", "--channels=2", "--raw"});
        ASSERT_TRUE(m_recorder.waitForStarted(5000));
        QThread::msleep(2500);
    }

    // Stops the recorder and returns the samples it wrote.
    QByteArray stopRecording() {
        if (m_recorder.state() == QProcess::NotRunning)
            return {};
        m_recorder.terminate();
        m_recorder.waitForFinished(5000);
        QFile f(m_recording);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs pactl against this server: exit code and standard output.
    std::pair<int, QString> pactl(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("pactl", args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput())};
    }

  private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_server;
    QProcess m_recorder;
    QString m_recording;
    QByteArray m_oldRuntime;
    QByteArray m_oldServer;
};
