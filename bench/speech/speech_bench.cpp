// Measures text reading from the outside, through readtext, the real speech
// object (espeak-ng) and the real audio engine.
//   speech_bench first-sample N  reads a notice N times and prints the time
//                                from readtext until the first sample of
//                                speech was handed to the output (the first
//                                reading also starts the synthesiser)
//   speech_bench read SECONDS    reads a long text for SECONDS and prints the
//                                CPU time the reading took
//   speech_bench big FILE        readtext on a large file: the time readtext
//                                takes, until the first sample, and the memory
//   speech_bench duration FILE   how long the whole reading of FILE takes
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "speech/Speech.h"
#include "speech/TextReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString Notice = QStringLiteral("各位同学，今天下午三点在操场集合，请准时参加。");

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long rssKiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A program folder whose settings have speech set up.
struct Setup {
    QTemporaryDir dir;
    MixingEngine engine;
    Player player{engine};
    MainState state;
    std::unique_ptr<Speech> speech;

    bool start() {
        setapppath(dir.path());
        IniFile(IniFile::settingsPath())
            .writeString("Speaker", "Speaker", "Chinese (Mandarin, latin as English)");
        state.loadSettings();
        if (!player.startaudio())
            return false;
        speech = std::make_unique<Speech>(player, state);
        return true;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    void runFor(int ms) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
    }
    // From readtext until the first sample of speech has been handed to the
    // output (the position of the reading's stream moves); the event loop
    // turns every 0.1 ms meanwhile.
    double untilFirstSample(const QString& path) {
        const Clock::time_point t0 = Clock::now();
        speech->reader().readtext(path, false, 100);
        for (;;) {
            QCoreApplication::processEvents();
            if (player.channelOpen() && engine.channelGetPosition(player.channel()) > 0)
                break;
            if (Clock::now() - t0 > std::chrono::seconds(5))
                return -1;
            QThread::usleep(100);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    void stop() {
        player.mp3_stopClick();
        speech->reader().stop();
    }
};

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu readings)\n", what, ms.front(),
                ms[ms.size() / 2], ms.back(), ms.size());
}

int firstSample(int repeat) {
    Setup s;
    if (!s.start())
        return 1;
    const QString notice = s.file("notice.txt", Notice.toUtf8());
    // The longest first piece there can be: 500 characters without a mark.
    const QString longest = s.file("long.txt", QString(500, QChar(0x8BFB)).toUtf8());
    std::printf("first reading after start (the synthesiser starts): %.1f ms\n",
                s.untilFirstSample(notice));
    s.stop();
    s.runFor(500);
    std::vector<double> notices, longs;
    for (int i = 0; i < repeat; ++i) {
        notices.push_back(s.untilFirstSample(notice));
        s.stop();
        s.runFor(500);
        longs.push_back(s.untilFirstSample(longest));
        s.stop();
        s.runFor(500);
    }
    report("notice, first piece 5 characters", notices);
    report("first piece 500 characters without a mark", longs);
    s.player.freeaudio();
    return 0;
}

int read(int seconds) {
    Setup s;
    if (!s.start())
        return 1;
    QString text;
    while (text.size() < 20000)
        text += Notice;
    const QString path = s.file("long.txt", text.toUtf8());
    const double cpu0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    s.speech->reader().readtext(path, false, 100);
    // The event loop sleeps until the watch on the sentence wakes it, as in the program.
    QCoreApplication* app = QCoreApplication::instance();
    QTimer::singleShot(seconds * 1000, app, [app] { app->quit(); });
    app->exec();
    s.stop();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    s.player.freeaudio();
    std::printf("reading: %.3f CPU-s in %.1f s\n", cpu, wall);
    return 0;
}

int big(const QString& file) {
    Setup s;
    if (!s.start())
        return 1;
    // The synthesiser is started first, so that only the file is measured.
    s.untilFirstSample(s.file("n.txt", Notice.toUtf8()));
    s.stop();
    s.runFor(300);
    const long rss0 = rssKiB();
    const Clock::time_point t0 = Clock::now();
    s.speech->reader().readtext(file, false, 100);
    const double call = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    s.stop();
    s.runFor(300);
    const double first = s.untilFirstSample(file);
    s.runFor(1000);
    const long rss1 = rssKiB();
    s.stop();
    s.player.freeaudio();
    std::printf("big file of %.1f MB: readtext returns after %.1f ms, first sample after %.1f ms, "
                "memory while reading +%.1f MiB\n",
                QFile(file).size() / 1e6, call, first, (rss1 - rss0) / 1024.0);
    return 0;
}

// How long a whole reading takes, from readtext until the reading thread has
// ended: with the same text, what is not speech is the pauses between pieces.
int duration(const QString& file) {
    Setup s;
    if (!s.start())
        return 1;
    s.untilFirstSample(s.file("n.txt", Notice.toUtf8()));
    s.stop();
    s.runFor(300);
    const Clock::time_point t0 = Clock::now();
    s.speech->reader().readtext(file, false, 100);
    while (s.speech->reader().reading())
        s.runFor(5);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s.stop();
    s.player.freeaudio();
    std::printf("whole reading: %.2f s\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "first-sample")
        return firstSample(args[2].toInt());
    if (args.size() >= 3 && args[1] == "read")
        return read(args[2].toInt());
    if (args.size() >= 3 && args[1] == "big")
        return big(args[2]);
    if (args.size() >= 3 && args[1] == "duration")
        return duration(args[2]);
    std::fprintf(stderr,
                 "usage: speech_bench first-sample N | read SECONDS | big FILE | duration FILE\n");
    return 2;
}
