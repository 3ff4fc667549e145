// The real program, under a faked wall clock, plays a timed radio entry from
// a station on loopback into a private PulseAudio null sink: the recording
// holds the station's tone from one second after the entry's start until its
// end, and silence afterwards; the trigger loop's rule against other sounds
// in a radio window never cuts the station itself.
#include "audio/PulseServer.h"
#include "audio/RadioStation.h"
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

constexpr int kWindow = 44100 / 100; // 10 ms of frames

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

TEST(RadioEndToEnd, ATimedStationIsHeardThroughItsWindowAndStopsAtItsEnd) {
#ifdef BELVORA_SANITIZED
    GTEST_SKIP() << "the program under faketime does not start in the sanitized build";
#endif
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    RadioStation station;
    SoundFiles files;
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(dir.file("draft.dat"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(
            "insert into sch_det (scheduling, name, playtime, endtime, filepath, playmodel, "
            "weather, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday) "
            "values ('夏季作息时间', '广播', '08:00:00', '08:00:06', :f, '单曲播放', '全天侯', "
            "100, -1, -1, -1, -1, -1, -1, -1)");
        q.bindValue(":f", "电台" + station.url("/live.mp3"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    pulse.startRecording("radio.raw");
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
    while (real.elapsed() < startedAt + 13000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended early";
    const QByteArray rec = pulse.stopRecording();
    program.kill();
    program.waitForFinished(5000);
    EXPECT_EQ(station.requests("/live.mp3"), 1) << "one connection for the whole window";

    const std::vector<bool> loud = loudness(rec);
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
    ASSERT_LT(first, loud.size()) << "the station was never heard";
    size_t last = loud.size() - 1;
    while (last > first && !loud[last])
        --last;
    std::printf("station heard from %.3f s to %.3f s of the program's clock after 07:59:57\n",
                clockOf(first), clockOf(last));
    // The station starts at the first tick after 08:00:00 (4 s), within the
    // second of buffering it gets, and the stop action at 08:00:06 (9 s) ends it.
    EXPECT_GE(clockOf(first), 3.85);
    EXPECT_LE(clockOf(first), 6.0);
    EXPECT_GE(clockOf(last), 8.5);
    EXPECT_LE(clockOf(last), 9.7);
    // The tone is never cut in between.
    int sounding = 0, windows = 0;
    for (size_t w = first; w <= last; ++w, ++windows)
        sounding += loud[w];
    EXPECT_GT(double(sounding) / windows, 0.97);
    // Silence after the stop until the recording ends.
    EXPECT_GT(clockOf(loud.size() - 1), 11.0);
}

} // namespace
