// How punctually bells start and stop, measured from outside the program.
//   punctuality_bench BELLS
// Builds today's grid with BELLS entries a few seconds apart on the system
// clock and rings them through the real path: the SecondTimer of the program
// drives the Scheduler, which fires PlayerBells, the Player and the FFmpeg
// engine into the default sound server (bench/audio/punctuality starts a
// private one with a null sink). A recorder on the sink's monitor stamps every
// sample with the wall-clock time it went through the sink; each bell's first
// and last loud sample are compared with the second its window opened (the
// clock text is past the start text) and closed (the clock text reaches the
// end text). Windows last 2 s and the tone 5 s, so every stop is the
// scheduler's. The silence between windows is 1 s and 3 s in turn: shorter
// and longer than the output's linger after the last sound.
#include "StampedRecorder.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "scheduler/PlayerBells.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SecondTimer.h"
#include "scheduler/TodayGrid.h"
#include "base/MainState.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWindowSeconds = 2;
constexpr double kToneSeconds = 5.0;

// A 1 kHz sine at half of full scale, 16-bit stereo.
bool writeTone(const QString& path) {
    const int rate = StampedRecorder::kRate;
    const int frames = int(kToneSeconds * rate);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 data = quint32(frames) * 4;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4)
        << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << data;
    for (int i = 0; i < frames; ++i) {
        const auto s = qint16(std::lrint(16383.0 * std::sin(2 * M_PI * 1000.0 * i / rate)));
        out << s << s;
    }
    return f.error() == QFile::NoError;
}

// Threads of this process and their context switches so far.
struct Idle {
    int threads = 0;
    long long switches = 0;
};
Idle idleNow() {
    Idle idle;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(t + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ++idle.threads;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                idle.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return idle;
}

struct Bell {
    double opens = 0;  // wall-clock second the window opened
    double closes = 0; // and closed
    bool afterShortSilence = false;
    double start = NAN; // delays of the first and last loud sample, seconds
    double stop = NAN;
};

void summary(const char* what, const std::vector<Bell>& bells, bool shortSilence, bool all) {
    std::vector<double> starts, stops;
    for (const Bell& b : bells) {
        if (!all && b.afterShortSilence != shortSilence)
            continue;
        if (!std::isnan(b.start))
            starts.push_back(b.start * 1000);
        if (!std::isnan(b.stop))
            stops.push_back(b.stop * 1000);
    }
    if (starts.empty() || stops.empty())
        return;
    std::sort(starts.begin(), starts.end());
    std::sort(stops.begin(), stops.end());
    std::printf("%-30s start median %+6.0f ms, worst %+6.0f ms | stop median %+6.0f ms, worst "
                "%+6.0f ms (%zu bells)\n",
                what, starts[starts.size() / 2], starts.back(), stops[stops.size() / 2],
                stops.back(), starts.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 24;
    if (count < 1) {
        std::fprintf(stderr, "usage: punctuality_bench BELLS\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString tone = dir.filePath("bell.wav");
    if (!writeTone(tone))
        return 1;

    StampedRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "no recorder: %s\n", recorder.error().c_str());
        return 1;
    }
    // A fresh null sink runs with a long latency until a recorder has been
    // connected for a while.
    if (!recorder.settle()) {
        std::fprintf(stderr, "the recording's latency never settled\n");
        return 1;
    }

    MixingEngine engine;
    Player player(engine);
    if (!player.startaudio())
        return 1;
    std::printf("output: %s\n", engine.outputDriver().c_str());

    // The first window opens 4 s from now, on a whole second.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3);
    QList<TodayGrid::Row> rows;
    std::vector<Bell> bells;
    QDateTime startText = first;
    for (int i = 0; i < count; ++i) {
        const QDateTime endText = startText.addSecs(1 + kWindowSeconds);
        if (endText.date() != first.date()) {
            std::fprintf(stderr, "the bells would run past midnight: try again later\n");
            return 1;
        }
        TodayGrid::Row row;
        row[TodayGrid::PlayTime] = startText.toString("hh:mm:ss");
        row[TodayGrid::EndTime] = endText.toString("hh:mm:ss");
        row[TodayGrid::Subject] = QStringLiteral("铃 %1").arg(i + 1);
        row[TodayGrid::Target] = tone;
        for (int d = 0; d < 7; ++d)
            row[TodayGrid::FirstWeekday + d] = TodayGrid::Ticked;
        row[TodayGrid::PlayModel] = QStringLiteral("单曲播放");
        row[TodayGrid::Weather] = QStringLiteral("全天侯");
        row[TodayGrid::Id] = QString::number(i + 1);
        row[TodayGrid::Voice] = QStringLiteral("100");
        rows << row;
        Bell b;
        b.opens = double(startText.toSecsSinceEpoch() + 1);
        b.closes = double(endText.toSecsSinceEpoch());
        b.afterShortSilence = i > 0 && i % 2 == 0;
        bells.push_back(b);
        // 1 s and 3 s of silence in turn between one window and the next.
        const int silence = i % 2 == 0 ? 3 : 1;
        startText = endText.addSecs(silence - 1);
    }

    MainState state;
    TodayGrid grid;
    grid.setRows(rows);
    PlayerBells playerBells(player, grid);
    Scheduler scheduler(state, grid, playerBells);
    SecondTimer tick;
    QObject::connect(&tick, &SecondTimer::timeout, &scheduler, &Scheduler::playmp3Timer);
    tick.start();

    const double until = bells.back().closes + 2.0;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &app, [&] {
        if (StampedRecorder::now() >= until)
            app.quit();
    });
    done.start(200);
    std::printf("%d bells from %s to %s\n", count, qPrintable(first.toString("hh:mm:ss")),
                qPrintable(QDateTime::fromSecsSinceEpoch(qint64(until)).toString("hh:mm:ss")));
    std::fflush(stdout);
    app.exec();
    tick.stop();
    recorder.stop();
    // Nothing plays and the linger is over: the output should hold no device
    // and wake nothing.
    const Idle before = idleNow();
    QThread::msleep(5000);
    const Idle after = idleNow();
    std::printf("idle after the last bell: %d threads, %lld wake-ups in 5 s (main thread asleep)\n",
                after.threads, after.switches - before.switches);
    player.freeaudio();

    // Each bell is the sound that begins nearest its window's opening.
    const std::vector<StampedRecorder::Sound> heard = recorder.sounds();
    int missing = 0;
    for (size_t i = 0; i < bells.size(); ++i) {
        Bell& b = bells[i];
        for (const auto& s : heard) {
            if (s.from > b.opens - 0.5 && s.from < b.opens + 1.0) {
                b.start = s.from - b.opens;
                b.stop = s.to - b.closes;
                break;
            }
        }
        if (std::isnan(b.start))
            ++missing;
        std::printf("bell %2zu %s: start %+6.0f ms, stop %+6.0f ms\n", i + 1,
                    b.afterShortSilence ? "after 1 s" : "after 3 s", b.start * 1000, b.stop * 1000);
    }
    std::printf("sounds heard: %zu, bells: %zu, missing: %d\n", heard.size(), bells.size(),
                missing);
    summary("after 1 s of silence:", bells, true, false);
    summary("after 3 s of silence (or first):", bells, false, false);
    summary("all bells:", bells, false, true);
    return missing == 0 && heard.size() == bells.size() ? 0 : 1;
}
