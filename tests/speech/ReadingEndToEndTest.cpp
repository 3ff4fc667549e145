// The real program, under a faked wall clock, reads a timed text entry aloud
// into a private PulseAudio null sink: the recording holds speech from one
// second after the entry's start until its end, when the stop action cuts
// the reading off in the middle of the text, and silence afterwards.
#include "audio/PulseServer.h"
#include "audio/SoundFiles.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 100; // 10 ms of frames

// For each 10 ms of the recording: does something sound?
std::vector<bool> loudness(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    std::vector<bool> out;
    for (qsizetype w = 0; w + kWindow <= frames; w += kWindow) {
        double sum = 0;
        for (qsizetype i = w * 2; i < (w + kWindow) * 2; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / (kWindow * 2)) > 300);
    }
    return out;
}

TEST(ReadingEndToEnd, ATimedTextIsHeardInItsWindowAndStopsAtItsEnd) {
#ifdef BELVORA_SANITIZED
    // The sanitized program cannot start under faketime's absolute start time
    // (faketime reads the time zone from inside the sanitizer's allocator);
    // the plain build runs this test.
    GTEST_SKIP() << "the program under faketime does not start in the sanitized build";
#endif
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    SoundFiles files;
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    // Far more text than the four seconds of the window can hold.
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("各位同学，今天下午三点在操场集合，请准时参加。");
    {
        QFile f(dir.file("通知 全校.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    {
        QFile ini(dir.file("setinfo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Speaker]\nSpeaker=Chinese (Mandarin, latin as English)\nRate=0\nVolume=95\n");
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(dir.file("draft.dat"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare("insert into sch_det (scheduling, name, playtime, endtime, filepath, playmodel, "
                  "weather, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday) "
                  "values ('夏季作息时间', '通知', '08:00:00', '08:00:05', :f, '顺序播放', '全天侯', "
                  "100, -1, -1, -1, -1, -1, -1, -1)");
        q.bindValue(":f", "文件" + dir.file("通知 全校.txt"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    pulse.startRecording("reading.raw");
    QElapsedTimer real;
    real.start();
    const qint64 markerAt = real.elapsed();
    ASSERT_EQ(QProcess::execute("paplay", {marker}), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BELVORA_HOME", dir.path());
    env.insert("BELVORA_PROMPTER", "stderr");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "pulseaudio");
    env.insert("TZ", "UTC");
    env.insert("LD_PRELOAD", FAKETIME_LIBRARY);
    env.insert("FAKETIME", "@2026-12-14 07:59:57");
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 startedAt = real.elapsed();
    program.start(BELVORA_PROGRAM_DIR "/belvora", {});
    ASSERT_TRUE(program.waitForStarted(10000));
    while (real.elapsed() < startedAt + 12000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended early";
    const QByteArray rec = pulse.stopRecording();
    program.kill();
    program.waitForFinished(5000);

    const std::vector<bool> loud = loudness(rec);
    // The marker is the first sound; everything is measured from it.
    size_t m = 0;
    while (m < loud.size() && !loud[m])
        ++m;
    ASSERT_LT(m, loud.size()) << "nothing recorded";
    // Seconds of the program's clock after 07:59:57 of window w.
    auto clockOf = [&](size_t w) {
        return (double(w) - double(m)) / 100.0 - (startedAt - markerAt) / 1000.0;
    };
    size_t first = m;
    while (first < loud.size() && (loud[first] || clockOf(first) < 1.0))
        ++first;
    while (first < loud.size() && !loud[first])
        ++first;
    ASSERT_LT(first, loud.size()) << "no speech after the marker";
    size_t last = loud.size() - 1;
    while (last > first && !loud[last])
        --last;
    std::printf("speech from %.3f s to %.3f s of the program's clock after 07:59:57\n",
                clockOf(first), clockOf(last));
    // The reading starts at the first tick after 08:00:00 (4 s) and the stop
    // action at 08:00:05 (8 s) cuts it off; the sound server's latency and
    // the output's last buffer come on top, as for a bell.
    EXPECT_GE(clockOf(first), 3.85);
    EXPECT_LE(clockOf(first), 4.9);
    EXPECT_GE(clockOf(last), 7.5);
    EXPECT_LE(clockOf(last), 8.7);
    // Speech, with its pauses, fills most of the window.
    int sounding = 0, windows = 0;
    for (size_t w = first; w <= last; ++w, ++windows)
        sounding += loud[w];
    EXPECT_GT(double(sounding) / windows, 0.4);
    // Silence after the stop action until the recording ends (12 s).
    EXPECT_GT(clockOf(loud.size() - 1), 10.0);
}

} // namespace
