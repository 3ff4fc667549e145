#pragma once

// The real program as the end-to-end tests run it: from a home folder of its
// own, under a faked wall clock, into the null sink of a private PulseAudio
// server whose recording is tied to real time by a marker sound played just
// before the program starts.
#include "audio/PulseServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace e2e {

// Adds an entry of the summer timetable, on every weekday, at full volume,
// to the program's database; false (and a test failure) when it is refused.
inline bool addEntry(const QString& database, const QString& name, const QString& start,
                     const QString& end, const QString& target,
                     const QString& playmodel = QStringLiteral("单曲播放")) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "e2e-entries");
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare("insert into sch_det (scheduling, name, playtime, endtime, filepath, playmodel, "
                  "weather, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, "
                  "Sunday) values ('夏季作息时间', :n, :s, :e, :f, :m, '全天侯', 100, -1, -1, "
                  "-1, -1, -1, -1, -1)");
        q.bindValue(":n", name);
        q.bindValue(":s", start);
        q.bindValue(":e", end);
        q.bindValue(":f", target);
        q.bindValue(":m", playmodel);
        ok = q.exec();
        EXPECT_TRUE(ok) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase("e2e-entries");
    return ok;
}

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 100; // 10 ms of frames

// For each 10 ms of a 16-bit stereo recording: is its level above threshold?
inline std::vector<bool> loudness(const QByteArray& pcm, double threshold = 300) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    std::vector<bool> out;
    for (qsizetype w = 0; w + kWindow <= frames; w += kWindow) {
        double sum = 0;
        for (qsizetype i = w * 2; i < (w + kWindow) * 2; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / (kWindow * 2)) > threshold);
    }
    return out;
}

// The program's environment: its files in `home`, its runtime folder, no
// display, `driver` for SDL where no sound server answers, UTC. Only the wall
// clock is faked, to read `start` as the program starts; the timers keep real
// intervals. The library (`preload`) is preloaded directly, not through the
// faketime wrapper, which would leave the program running when the test ends
// it, and is given an offset, not a start time: a start time makes its first
// clock read call mktime, which allocates, and in the sanitizer build that
// first read comes from inside the sanitizer's allocator and hangs.
inline QProcessEnvironment programEnvironment(const QString& home, const QString& runtime,
                                              const QDateTime& start, const QString& preload,
                                              const QString& driver = QStringLiteral("pulseaudio")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BELVORA_HOME", home);
    env.insert("BELVORA_PROMPTER", "stderr");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", driver);
    env.insert("TZ", "UTC");
    env.insert("LD_PRELOAD", preload);
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    const qint64 offset = QDateTime::currentDateTimeUtc().msecsTo(start);
    env.insert("FAKETIME", QStringLiteral("%1%2")
                               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                               .arg(std::abs(offset) / 1000.0, 0, 'f', 3));
    return env;
}

// What the sink heard while the program ran.
struct Recording {
    QByteArray pcm;
    bool markerPlayed = false;
    bool ranThrough = false;       // the program was still running at the end
    qint64 startAfterMarkerMs = 0; // from the marker's start to the program's
    std::vector<bool> loud;        // loudness() of pcm
    size_t marker = 0;             // the first loud window: the marker

    bool markerHeard() const { return marker < loud.size(); }
    // Seconds of the program's clock after its faked start, of window w.
    double clockOf(size_t w) const {
        return (double(w) - double(marker)) / 100.0 - startAfterMarkerMs / 1000.0;
    }

    // The program's own sound: from its first loud window at least `after`
    // seconds into its clock (past the marker) to the last loud window.
    struct Stretch {
        size_t first = 0, last = 0;
        bool heard = false;
        double share = 0; // of the windows in between that are loud
    };
    Stretch soundAfter(double after) const {
        Stretch s;
        size_t first = marker;
        while (first < loud.size() && (loud[first] || clockOf(first) < after))
            ++first;
        while (first < loud.size() && !loud[first])
            ++first;
        if (first >= loud.size())
            return s;
        size_t last = loud.size() - 1;
        while (last > first && !loud[last])
            --last;
        int sounding = 0;
        for (size_t w = first; w <= last; ++w)
            sounding += loud[w];
        s = {first, last, true, double(sounding) / double(last - first + 1)};
        return s;
    }
};

// Records the sink, plays `marker`, then runs the program (in `programDir`)
// from `home` for `seconds` with its clock reading `start`, and ends it.
inline Recording recordProgram(PulseServer& pulse, const QString& marker, const QString& home,
                               const QDateTime& start, const QString& preload, int seconds,
                               const QString& programDir = QStringLiteral(BELVORA_PROGRAM_DIR)) {
    Recording r;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pulse.startRecording(QStringLiteral("program.raw"));
    QElapsedTimer real;
    real.start();
    const qint64 markerAt = real.elapsed();
    r.markerPlayed = QProcess::execute(QStringLiteral("paplay"), {marker}) == 0;
    if (!r.markerPlayed) {
        pulse.stopRecording();
        return r;
    }
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 startedAt = real.elapsed();
    program.setProcessEnvironment(programEnvironment(home, runtime.path(), start, preload));
    program.start(programDir + QStringLiteral("/belvora"), {});
    if (program.waitForStarted(10000)) {
        while (real.elapsed() < startedAt + seconds * 1000 && program.state() == QProcess::Running)
            QThread::msleep(50);
    }
    r.ranThrough = program.state() == QProcess::Running;
    r.pcm = pulse.stopRecording();
    program.kill();
    program.waitForFinished(5000);
    r.startAfterMarkerMs = startedAt - markerAt;
    r.loud = loudness(r.pcm);
    while (r.marker < r.loud.size() && !r.loud[r.marker])
        ++r.marker;
    return r;
}

} // namespace e2e
