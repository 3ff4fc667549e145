// The cost of one trigger tick on the real clock, with 20, 1,000 and 10,000
// entries spread over the day, entries that have ended marked as they are
// after a day's run:
//   Idle  the time lies between windows (the tick of nearly every 100 ms)
//   Open  one long window is open and playing, so the firing scan looks at
//         every row
#include "base/Clock.h"
#include "scheduler/Scheduler.h"
#include "support/QuietBells.h"
#include "scheduler/TimeOrder.h"
#include "scheduler/TodayGrid.h"
#include "base/MainState.h"

#include <QTime>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

class CountingBells final : public QuietBells {
  public:
    void playmp3file2(const QString&, int) override { ++fired; }
    void mp3_stopClick() override { ++stopped; }
    long fired = 0;
    long stopped = 0;
};

QString text(int second) {
    return QTime(0, 0)
        .addSecs((second % SecondsPerDay + SecondsPerDay) % SecondsPerDay)
        .toString(QStringLiteral("HH:mm:ss"));
}

TodayGrid::Row row(int start, int length, bool marked) {
    TodayGrid::Row r;
    r[TodayGrid::Mark] = marked ? TodayGrid::Ticked : QString();
    r[TodayGrid::PlayTime] = text(start);
    r[TodayGrid::EndTime] = text(start + length);
    r[TodayGrid::Subject] = QStringLiteral("铃");
    r[TodayGrid::Target] = QStringLiteral("/bells/bell.mp3");
    for (int c = TodayGrid::FirstWeekday; c < TodayGrid::FirstWeekday + 7; ++c)
        r[c] = TodayGrid::Ticked;
    r[TodayGrid::PlayModel] = QStringLiteral("单曲播放");
    r[TodayGrid::Weather] = QStringLiteral("全天侯");
    r[TodayGrid::Voice] = QStringLiteral("80");
    return r;
}

void tick(benchmark::State& st, bool open) {
    const int n = int(st.range(0));
    const int now = secondofday(appclock().now());
    const int step = SecondsPerDay / n;
    // Two-second windows every `step` seconds; the next one starts 3 s from
    // now, so the time stays between windows while the benchmark runs.
    QList<TodayGrid::Row> rows;
    for (int i = 0; i < n; ++i) {
        const int start = now + 3 + i * step - (n / 2) * step;
        rows << row(start, 2, start + 2 < now);
    }
    if (open)
        rows << row(now - 600, 1200, true);
    std::sort(rows.begin(), rows.end(), [](const TodayGrid::Row& a, const TodayGrid::Row& b) {
        return a[TodayGrid::PlayTime] < b[TodayGrid::PlayTime];
    });

    MainState state;
    TodayGrid grid;
    grid.setRows(rows);
    CountingBells bells;
    Scheduler scheduler(state, grid, bells);
    for (auto _ : st)
        scheduler.playmp3Timer();
    if (bells.fired != 0)
        st.SkipWithError("an entry fired: the clock left the gap");
    st.counters["rows"] = n;
}

void BM_TickIdle(benchmark::State& st) {
    tick(st, false);
}
void BM_TickOpen(benchmark::State& st) {
    tick(st, true);
}

BENCHMARK(BM_TickIdle)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickOpen)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
