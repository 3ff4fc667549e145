// A week and a bit of bells, driven through the real tick at 100 ms steps by
// the fake clock, with the day-change check once a minute, two start-ups,
// weather switches, a pause, a holiday and weekday overrides. The real player
// plays generated sound files on SDL's dummy output.
#include "RecordingBells.h"
#include "SchedulerFixture.h"
#include "audio/MixingEngine.h"
#include "audio/SoundFiles.h"
#include "scheduler/PlayerBells.h"

#include <functional>
#include <map>

namespace {

const QString Plan = QStringLiteral("夏季作息时间");

struct Bell {
    const char* at;
    const char* what;
};

// An ordinary weekday, sunny.
const Bell Weekday[] = {
    {"07:30:01.0", "play 早读"},
    {"07:30:40.0", "stop"},
    {"08:00:01.0", "play 第一节上课"},
    {"08:05:00.0", "stop"},
    {"10:00:01.0", "play 大课间"},
    {"10:02:01.0", "play 眼保健操"}, // the later takes over
    {"10:05:00.0", "stop"},          // not at 10:03:00: 大课间's window is still open
    {"11:00:01.0", "play 午读"},
    {"11:02:00.0", "stop"}, // the Sunday bell's window keeps it
    {"12:00:01.0", "play 晴天操"},
    {"12:01:00.0", "stop"},
    {"13:00:01.0", "play 下午上课"},
    {"13:05:01.0", "play 课中"},
    {"13:06:31.0", "play 课中二"},
    {"13:10:00.0", "stop"},
};
const Bell MondayOnly[] = {{"14:00:01.0", "play 周一专用"}, {"14:00:20.0", "stop"}};
const Bell TuesdayOnly[] = {{"16:00:01.0", "play 周二专用"}, {"16:00:20.0", "stop"}};

class Week : public SchedulerFixture {
  protected:
    void SetUp() override {
        SchedulerFixture::SetUp();
        const SchedulerFixture::Entry entries[] = {
            {"早读", "07:30:00", "07:30:40", days::Weekdays},
            {"第一节上课", "08:00:00", "08:05:00", days::Weekdays},
            {"同秒", "09:00:00", "09:00:00"},
            {"一秒", "09:10:00", "09:10:01"},
            {"大课间", "10:00:00", "10:05:00", days::Weekdays},
            {"眼保健操", "10:02:00", "10:03:00", days::Weekdays},
            {"午读", "11:00:00", "11:00:30", days::Weekdays},
            {"周日长铃", "11:00:00", "11:02:00", days::Sunday},
            {"晴天操", "12:00:00", "12:01:00", days::Every, "仅晴天"},
            {"雨天操", "12:00:00", "12:01:00", days::Every, "仅雨天"},
            {"下午上课", "13:00:00", "13:10:00", days::Weekdays},
            {"课中", "13:05:00", "13:06:00", days::Weekdays},
            {"课中二", "13:06:30", "13:08:00", days::Weekdays},
            {"周一专用", "14:00:00", "14:00:20", days::Monday},
            {"周六专用", "15:00:00", "15:00:20", days::Saturday},
            {"周二专用", "16:00:00", "16:00:20", days::Tuesday},
        };
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
            qputenv("SDL_AUDIODRIVER", "dummy");
        int n = 0;
        for (auto e : entries) {
            ++n;
            e.target = sounds.tone(QStringLiteral("铃 %1.wav").arg(n), 0.3, 440 + 20 * n);
            addEntry(Plan, e);
        }
        addHoliday(18, true);
        addHoliday(19, false);
        addOverride(19, "Monday");
        addOverride(22, "Funday");
    }

    // Runs ticks from now until `until`; an action keyed by its exact time
    // runs just before the tick of that time. The day-change check runs once a
    // minute, 33.7 s into the minute of the start.
    void runUntil(const QDateTime& until, std::map<qint64, std::function<void()>> actions = {}) {
        for (qint64 n = 1; clock.now() < until; ++n) {
            clock.advanceMs(100);
            const QDateTime now = clock.now();
            if (auto a = actions.find(now.toMSecsSinceEpoch()); a != actions.end())
                a->second();
            if (n % 600 == 337)
                scheduler->dayChangeTimer();
            scheduler->playmp3Timer();
            checkMidnight(now);
        }
    }

    // The previous day's marks are gone within a minute of midnight.
    void checkMidnight(const QDateTime& now) {
        const QTime t = now.time();
        if (t == QTime(23, 59, 59, 900))
            marksBeforeMidnight[now.date().day()] = !marks().join("").isEmpty();
        if (t == QTime(0, 1)) {
            EXPECT_TRUE(marks().join("").isEmpty())
                << now.toString().toStdString() << ": " << marks().join(',').toStdString();
        }
    }

    // A program start makes a new engine and player.
    BellPlayer& makePlayer() override {
        engine = std::make_unique<MixingEngine>();
        real = std::make_unique<Player>(*engine);
        EXPECT_TRUE(real->startaudio());
        adapter = std::make_unique<PlayerBells>(*real, *grid);
        recorder = std::make_unique<RecordingBells>(*adapter, *real, *grid);
        recorder->log = played;
        return *recorder;
    }
    void dropPlayer() override {
        if (recorder)
            played = recorder->log;
        recorder.reset();
        adapter.reset();
        if (real)
            real->freeaudio();
        real.reset();
        engine.reset();
    }

    static qint64 when(int day, const char* time) { return at(day, time).toMSecsSinceEpoch(); }

    void unlockAndAnswerYes() {
        state->lockClick([] { return true; });
        prompts.answer(true);
    }

    std::map<int, bool> marksBeforeMidnight;
    SoundFiles sounds;
    std::unique_ptr<MixingEngine> engine;
    std::unique_ptr<Player> real;
    std::unique_ptr<PlayerBells> adapter;
    std::unique_ptr<RecordingBells> recorder;
};

void add(QStringList& out, const char* day, const Bell* bells, std::size_t n,
         const char* from = "00:00:00.0") {
    for (std::size_t i = 0; i < n; ++i)
        if (QLatin1String(bells[i].at) >= QLatin1String(from))
            out << QStringLiteral("%1 %2 %3")
                       .arg(day, bells[i].at, QString::fromUtf8(bells[i].what));
}
#define ADD(out, day, bells, ...) add(out, day, bells, std::size(bells), ##__VA_ARGS__)

TEST_F(Week, BellsRingInTheirWindowsOnTheirDaysOnceADay) {
    QStringList expected;
    // Monday 14th: started at 08:02, inside the first lesson's window.
    expected << "Mon 08:02:00.1 play 第一节上课"
             << "Mon 08:05:00.0 stop";
    ADD(expected, "Mon", Weekday, "09:00:00.0");
    ADD(expected, "Mon", MondayOnly);
    // Tuesday: rain mode from 11:59 to 12:00:30.
    QStringList tuesday;
    ADD(tuesday, "Tue", Weekday);
    tuesday.replaceInStrings("play 晴天操", "play 雨天操");
    expected << tuesday;
    ADD(expected, "Tue", TuesdayOnly);
    // Wednesday: started again at 08:06, after the first lesson's end.
    ADD(expected, "Wed", Weekday, "09:00:00.0");
    // Thursday: bells paused from 13:00:10 to 13:07:00.
    ADD(expected, "Thu", Weekday, "00:00:00.0");
    expected.erase(expected.end() - 3, expected.end());
    expected << "Thu 13:00:10.0 stop"
             << "Thu 13:07:00.0 play 课中二"
             << "Thu 13:10:00.0 stop";
    // Friday: a silent holiday. Saturday: a holiday without silence, rung as a Monday.
    ADD(expected, "Sat", Weekday);
    ADD(expected, "Sat", MondayOnly);
    // Sunday: back to its own weekday.
    expected << "Sun 11:00:01.0 play 周日长铃"
             << "Sun 11:02:00.0 stop"
             << "Sun 12:00:01.0 play 晴天操"
             << "Sun 12:01:00.0 stop";
    ADD(expected, "Mon", Weekday);
    ADD(expected, "Mon", MondayOnly);
    // Tuesday 22nd: an override naming no weekday keeps Saturday's Monday.
    ADD(expected, "Tue", Weekday);
    ADD(expected, "Tue", MondayOnly);

    clock.set(at(14, "08:02:00.0"));
    start();
    EXPECT_EQ(mark("早读"), "√") << "over before the start: marked, never rung";
    runUntil(at(14, "12:00:01.0"));
    EXPECT_EQ(mark("晴天操"), "√");
    EXPECT_EQ(mark("雨天操"), "×");
    runUntil(at(15, "12:00:59.9"), {{when(15, "11:59:00.0"),
                                     [this] {
                                         unlockAndAnswerYes();
                                         state->weatherClick();
                                     }},
                                    {when(15, "12:00:30.0"), [this] {
                                         prompts.answer(true);
                                         state->weatherClick();
                                     }}});
    ASSERT_TRUE(state->sunnyMode());
    EXPECT_EQ(mark("晴天操"), "×") << "excluded stays excluded for the day";
    EXPECT_EQ(mark("雨天操"), "√");
    runUntil(at(15, "23:00:00.0"));
    EXPECT_EQ(mark("同秒"), "");
    EXPECT_EQ(mark("一秒"), "");

    // The program ends in the evening and starts again on Wednesday at 08:06.
    clock.set(at(16, "08:06:00.0"));
    start();
    EXPECT_EQ(mark("早读"), "√");
    EXPECT_EQ(mark("第一节上课"), "√");
    runUntil(at(17, "13:07:00.1"), {{when(17, "13:00:10.0"),
                                     [this] {
                                         unlockAndAnswerYes();
                                         state->bellClick();
                                     }},
                                    {when(17, "13:07:00.0"), [this] {
                                         prompts.answer(true);
                                         state->bellClick();
                                     }}});
    EXPECT_EQ(mark("课中"), "√") << "ended during the pause: marked at the resume";
    EXPECT_EQ(mark("课中二"), "√");
    runUntil(at(18, "23:59:59.9"));
    EXPECT_EQ(marks().join(""), "") << "a silent day marks nothing";
    runUntil(at(22, "23:59:00.0"));

    EXPECT_EQ(recorder->log, expected) << "got:\n" << recorder->log.join('\n').toStdString();
    const std::map<int, bool> before = {{14, true}, {16, true}, {17, true}, {18, false},
                                        {19, true}, {20, true}, {21, true}};
    EXPECT_EQ(marksBeforeMidnight, before);
}

} // namespace
