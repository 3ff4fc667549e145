// How long the folder tabs take to list a folder of ten thousand songs: the
// window waits for this when a folder entry starts or a folder is chosen
// (the list itself shows only the rows in view). It must stay far below
// the 100 ms the window may freeze.
#include "audio/ListPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_ListTenThousandSongs(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i)
        QFile(dir.filePath(QStringLiteral("歌曲 %1.%2").arg(i).arg(i % 2 ? "mp3" : "WAV")))
            .open(QIODevice::WriteOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(listsongfiles(dir.path()));
}
BENCHMARK(BM_ListTenThousandSongs)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
