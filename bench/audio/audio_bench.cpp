// Measures the audio engine from the outside of its interface.
//   audio_bench decode FILE [N]     decodes FILE N times (default 1), as the
//                                   engine's decoding thread does, and prints
//                                   the seconds of sound per second of CPU
//   audio_bench first-sample FILE N starts FILE N times with bassplay, once
//                                   from silence and once while other sound
//                                   plays, and prints the time until its first
//                                   sample counts as played; the first of
//                                   them also on its own
//   audio_bench play FILE           plays FILE to its end through the player
//                                   and prints the CPU time the playback took
//   audio_bench radio URL SECONDS   plays the station at URL for SECONDS
//                                   through the player and prints the same
#include "audio/AudioDecoder.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int decode(const QString& file, int repeat) {
    const double cpu0 = cpuSeconds();
    qint64 frames = 0;
    std::vector<int16_t> out;
    for (int i = 0; i < repeat; ++i) {
        auto d = AudioDecoder::open(file);
        if (!d) {
            std::fprintf(stderr, "cannot decode %s\n", qPrintable(file));
            return 1;
        }
        for (;;) {
            out.clear();
            if (!d->decode(out))
                break;
            frames += qint64(out.size() / 2);
        }
    }
    const double cpu = cpuSeconds() - cpu0;
    std::printf("decoded %.1f s of sound in %.3f CPU-s: %.0f x real time\n",
                double(frames) / AudioDecoder::kRate, cpu,
                double(frames) / AudioDecoder::kRate / cpu);
    return 0;
}

// Until the stream's first frames are played (handed to the output, and with
// the sound server, due by its latency), its position is 0; the first buffer
// starts with the first frame of the file. `call` gets the time bassplay
// itself took: the calling (user-interface) thread waits that long, for
// opening the file and any library it needs.
double untilFirstSample(Player& player, const QString& file, double* call = nullptr) {
    const Clock::time_point t0 = Clock::now();
    player.bassplay(file, 100);
    if (call)
        *call = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const StreamHandle h = player.channel();
    // Looks every 0.1 ms: often enough to time it, seldom enough to leave the
    // two cores to the decoder and the output.
    while (player.engine().channelGetPosition(h) <= 0) {
        if (Clock::now() - t0 > std::chrono::seconds(5))
            return -1;
        QThread::usleep(100);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu starts)\n", what, ms.front(),
                ms[ms.size() / 2], ms.back(), ms.size());
}

int firstSample(const QString& file, int repeat) {
    MixingEngine engine;
    Player player(engine);
    if (!player.startaudio())
        return 1;
    std::printf("output: %s\n", engine.outputDriver().c_str());
    QThread::msleep(1000); // let the start-up probe of the device close
    std::vector<double> idle, busy;
    double firstCall = 0;
    for (int i = 0; i < repeat; ++i) {
        // From silence: nothing played for a while.
        player.mp3_stopClick();
        QThread::msleep(1500);
        idle.push_back(untilFirstSample(player, file, i == 0 ? &firstCall : nullptr));
        // The first start after the program's: nothing of the decoder has
        // run yet, and a decoder plugin is loaded here.
        if (i == 0)
            std::printf(
                "first start: bassplay returned after %.1f ms, first sample after %.1f ms\n",
                firstCall, idle[0]);
        // A bell while music plays: the music is released, the bell starts.
        QThread::msleep(700);
        busy.push_back(untilFirstSample(player, file));
    }
    player.freeaudio();
    report("from silence", idle);
    report("while music plays", busy);
    return 0;
}

int play(const QString& file) {
    MixingEngine engine;
    Player player(engine);
    if (!player.startaudio())
        return 1;
    QThread::msleep(1000); // let the start-up probe of the device close
    const double cpu0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    player.bassplay(file, 100);
    if (!player.channelOpen())
        return 1;
    // The bench only waits; checking twice a second costs nothing measurable.
    while (engine.channelIsActive(player.channel()) == AudioEngine::Playing)
        QThread::msleep(500);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    player.freeaudio();
    // Playback alone, without the start and end of the process.
    std::printf("playback: %.3f CPU-s in %.1f s\n", cpu, wall);
    return 0;
}

int radio(const QString& url, int seconds) {
    MixingEngine engine;
    Player player(engine);
    if (!player.startaudio())
        return 1;
    QThread::msleep(1000);
    const double cpu0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    if (!player.playstation(url, 100))
        return 1;
    QThread::sleep(seconds);
    const bool heard = engine.channelConnection(player.channel()) == AudioEngine::Connected;
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    player.freeaudio();
    if (!heard)
        return 1;
    std::printf("playback: %.3f CPU-s in %.1f s\n", cpu, wall);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "decode")
        return decode(args[2], args.size() > 3 ? args[3].toInt() : 1);
    if (args.size() >= 4 && args[1] == "first-sample")
        return firstSample(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == "play")
        return play(args[2]);
    if (args.size() >= 4 && args[1] == "radio")
        return radio(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: audio_bench decode FILE [N] | first-sample FILE N | play FILE | "
                         "radio URL SECONDS\n");
    return 2;
}
