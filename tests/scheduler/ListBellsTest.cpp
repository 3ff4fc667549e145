// Timed music list and folder entries through the real trigger loop, the
// real player and list player, a fake engine and the fake clock: what plays
// when, second by second, until the entry's end time.
#include "SchedulerFixture.h"
#include "audio/FakeAudioEngine.h"
#include "audio/ListPlayer.h"
#include "audio/Player.h"
#include "scheduler/PlayerBells.h"

#include <QDir>
#include <deque>

namespace {

const QString Summer = QStringLiteral("夏季作息时间");

// Replaces the fixture's player with the real Player over a FakeAudioEngine, a ListPlayer on top
// of it and PlayerBells tying both to the grid. Songs are empty files on disk whose length only
// the engine knows, and random picks come from the draws queue.
class ListBells : public SchedulerFixture {
  protected:
    void SetUp() override {
        SchedulerFixture::SetUp();
        // The music folder sits in the test's temporary folder and is created here, so song() can
        // write into it.
        music = folder.file("歌曲");
        QDir().mkpath(music);
    }
    BellPlayer& makePlayer() override {
        real = std::make_unique<Player>(engine);
        list = std::make_unique<ListPlayer>(*real);
        // Random picks are taken from draws in queued order, and each must be below the list's
        // size. An empty queue fails the test and picks 0, so a draw the test did not expect still
        // returns a valid index.
        list->setRandom([this](int count) {
            EXPECT_FALSE(draws.empty()) << "an unexpected random draw";
            const int d = draws.empty() ? 0 : draws.front();
            if (!draws.empty())
                draws.pop_front();
            EXPECT_LT(d, count);
            return d;
        });
        bells = std::make_unique<PlayerBells>(*real, *grid);
        bells->setListPlayer(list.get());
        return *bells;
    }
    // Released in the reverse order of creation, because bells and list were both built over real.
    void dropPlayer() override {
        bells.reset();
        list.reset();
        real.reset();
    }
    void TearDown() override {
        // The scheduler goes first, before the players it was handed through makePlayer.
        scheduler.reset();
        dropPlayer();
        SchedulerFixture::TearDown();
    }

    // A song of `seconds` in the music folder (or at `path`) that the engine plays.
    QString song(const QString& name, double seconds) {
        // A name starting with '/' is taken as a full path; any other name is put in the music
        // folder. The file is created empty, and addFile gives the engine its length in seconds.
        const QString path = name.startsWith('/') ? name : music + '/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        engine.addFile(path, seconds);
        return path;
    }
    void addSong(const QString& path) {
        // The filelist row stores the bare file name beside the full path.
        sql(QStringLiteral("insert into filelist (filename, filepath) values (:n, :p)"),
            {{"n", QFileInfo(path).fileName()}, {"p", path}});
    }
    void addListEntry(const QString& target, const char* mode, bool loop,
                      const char* end = "08:00:30") {
        // Every weekday column is set to -1 (ticked), the volume is 60 and the loop flag is -1 or
        // 0. Only the target, the play mode and the end time differ between entries.
        sql(QStringLiteral(
                "insert into sch_det (scheduling, name, playtime, endtime, weather, filepath, "
                "voice, playmodel, dumpplay, Monday, Tuesday, Wednesday, Thursday, Friday, "
                "Saturday, Sunday) values (:t, '音乐', '08:00:00', :e, '全天侯', :f, 60, :m, :l, "
                "-1, -1, -1, -1, -1, -1, -1)"),
            {{"t", Summer}, {"e", end}, {"f", target}, {"m", QString::fromUtf8(mode)},
             {"l", loop ? -1 : 0}});
    }

    // One second of the running program: ten trigger ticks while the song
    // plays on, then the progress tick and, while it runs, Timer2. Each new
    // stream is noted as "hh:mm:ss name".
    void second() {
        for (int i = 0; i < 10; ++i) {
            clock.advanceMs(100);
            // Only a playing stream advances, by 0.1 s of bytes a tick and capped at its length,
            // so a 4 s song reaches its end after 40 ticks, that is four calls of second().
            if (auto* s = engine.stream(real->channel()); s && s->playing)
                s->position = std::min(s->length, s->position + FakeAudioEngine::bytes(0.1));
            scheduler->playmp3Timer();
            note();
        }
        // The progress timer and Timer2 are fired only while active, so a test can check that an
        // idle list leaves Timer2 off.
        if (real->cycleTimerActive())
            real->Cycle_timerTimer();
        if (list->timer2Active())
            list->Timer2Timer();
        note();
    }
    void runUntil(const char* time) {
        // Stops at the first second whose time is not before the given one.
        while (clock.now().time() < QTime::fromString(QLatin1String(time), "HH:mm:ss"))
            second();
    }
    void note() {
        // A stream is noted only when the channel handle changes. A song played again on a new
        // stream is noted again, and a handle with no stream updates last without being heard.
        if (real->channel() == last)
            return;
        last = real->channel();
        if (auto* s = engine.stream(last)) {
            heard << clock.now().toString("HH:mm:ss ") + QFileInfo(s->path).fileName();
            if (volume >= 0) {
                // The entry's volume of 60 arrives at the stream as 0.6.
                EXPECT_FLOAT_EQ(s->volume, volume) << "every song at the entry's volume";
            }
        }
    }

    FakeAudioEngine engine;
    std::unique_ptr<Player> real;
    std::unique_ptr<ListPlayer> list;
    std::unique_ptr<PlayerBells> bells;
    std::deque<int> draws;
    QString music;
    QStringList heard;
    StreamHandle last = 0;
    float volume = 0.6f; // the entries' volume; -1: not looked at
};

// Three songs of four seconds in a window from 08:00:00 to 08:00:30, which
// opens at 08:00:01 and closes at 08:00:30.
TEST_F(ListBells, SequentialPlaysInOrderAndStartsOverOnlyWithTheLoopMark) {
    const QString a = song("a.mp3", 4), b = song("B.MP3", 4), c = song("c.Wav", 4);
    // The text file sits in the folder but is never played, and the music list is filled in the
    // order c, a, b.
    song("notes.txt", 4);
    for (const QString& s : {c, a, b})
        addSong(s);
    struct Case {
        QString target;
        bool loop;
        QStringList heard;
    } cases[] = {
        {"目录" + music, false, {"08:00:01 a.mp3", "08:00:05 B.MP3", "08:00:09 c.Wav"}},
        // The music list is in the order of the table's names.
        {QStringLiteral("播放音乐列表音乐"), false,
         {"08:00:01 B.MP3", "08:00:05 a.mp3", "08:00:09 c.Wav"}},
        {"目录 " + music + " ", true,
         {"08:00:01 a.mp3", "08:00:05 B.MP3", "08:00:09 c.Wav", "08:00:13 a.mp3",
          "08:00:17 B.MP3", "08:00:21 c.Wav", "08:00:25 a.mp3", "08:00:29 B.MP3"}},
    };
    // Each case starts from scratch: only its entry in sch_det, the clock back at 08:00, heard and
    // last reset, and the song list read again.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target.toStdString());
        sql("delete from sch_det");
        addListEntry(k.target, "顺序播放", k.loop);
        clock.set(at(14, "08:00:00.0"));
        heard.clear();
        last = 0;
        start();
        list->getsonglist();
        runUntil("08:00:40");
        // The folder plays a, B, c while the music list starts with B, so the two are not sorted
        // alike. With the loop mark, the trimmed folder starts over every 12 s, and its last song
        // starts at 08:00:29, one second before the window closes.
        EXPECT_EQ(heard, k.heard);
        EXPECT_FALSE(real->channelOpen()) << "stopped at the last song or at the end time";
        EXPECT_FALSE(list->timer2Active()) << "nothing plays: Timer2 must not wake the program";
    }
    // The hint shows the folder with the spaces of the third target trimmed.
    EXPECT_EQ(list->hint(ListPlayer::TimedFolder), "播放目录" + music);
}

TEST_F(ListBells, RandomMayRepeatASongAndEndsWithTheWindow) {
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        addSong(song(QString::fromLatin1(name), 6));
    addListEntry(QStringLiteral("播放音乐列表音乐"), "随机播放", false, "08:00:18");
    // Of the four draws, the picks 2, 2 and 0 start 3.mp3 twice and then 1.mp3 at 6 s intervals. A
    // fourth song would start at 08:00:19, after the window closes at 08:00:18, so the 1 stays
    // unused.
    draws = {2, 2, 0, 1};
    start();
    list->getsonglist();
    runUntil("08:00:30");
    EXPECT_EQ(heard, (QStringList{"08:00:01 3.mp3", "08:00:07 3.mp3", "08:00:13 1.mp3"}));
    EXPECT_EQ(draws.size(), 1u) << "nothing drawn after the window closed";
    EXPECT_FALSE(real->channelOpen());
    // The selected index is that of the last song drawn, 1.mp3 at index 0.
    EXPECT_EQ(list->selected(ListPlayer::MusicList), 0);
}

// What goes wrong on disk while a list plays is skipped; nothing crashes and
// the window still ends it.
TEST_F(ListBells, MissingSongsAreSkipped) {
    const QString a = music + "/a.mp3", b = music + "/b.mp3", c = music + "/c.mp3";
    struct Case {
        const char* what;
        QString target;
        std::function<void()> damage;
        QStringList heard;
    } cases[] = {
        {"a file deleted in the middle of a folder", "目录" + music, [&] { QFile::remove(b); },
         {"08:00:01 a.mp3", "08:00:05 c.mp3"}},
        {"a song deleted from disk in the music list", QStringLiteral("播放音乐列表音乐"),
         [&] { QFile::remove(b); }, {"08:00:01 a.mp3", "08:00:05 c.mp3"}},
        {"the folder vanishes", "目录" + music, [&] { QDir(music).removeRecursively(); },
         {"08:00:01 a.mp3"}},
    };
    // Every case rebuilds the folder, the songs and both tables, because the case before damaged
    // them.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QDir().mkpath(music);
        for (const QString& s : {a, b, c})
            song(s, 3);
        sql("delete from sch_det");
        sql("delete from filelist");
        for (const QString& s : {a, b, c})
            addSong(s);
        addListEntry(k.target, "顺序播放", false, "08:00:20");
        clock.set(at(14, "08:00:00.0"));
        heard.clear();
        last = 0;
        start();
        list->getsonglist();
        // The damage comes one second in, while a.mp3 plays. A removed b.mp3 is skipped in favour
        // of c.mp3, and a removed folder leaves nothing after a.mp3.
        second();
        k.damage();
        runUntil("08:00:25");
        EXPECT_EQ(heard, k.heard);
        EXPECT_FALSE(real->channelOpen());
        EXPECT_FALSE(list->timer2Active());
    }
}

// The music list stays empty because filelist is never filled in this test, the 空 folder holds
// only a text file, and 没有 does not exist.
TEST_F(ListBells, EmptyListsAndFoldersDoNothing) {
    const QString empty = folder.file("空");
    QDir().mkpath(empty);
    song(empty + "/readme.txt", 3); // not a song
    const QString longName = "目录" + QString(2000, QChar(u'长'));
    struct Case {
        QString target;
        const char* mode;
    } cases[] = {
        {QStringLiteral("播放音乐列表音乐"), "顺序播放"},
        {QStringLiteral("播放音乐列表音乐"), "随机播放"},
        {"目录" + empty, "顺序播放"},
        {"目录" + empty, "随机播放"},
        {"目录" + folder.file("没有"), "顺序播放"},
    };
    start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target.left(40).toStdString() + " " + k.mode);
        // The row goes straight into the grid without the database, and forgetHandled lets the
        // same window count as a new bell for each case.
        TodayGrid::Row row;
        row[TodayGrid::PlayTime] = "08:00:00";
        row[TodayGrid::EndTime] = "08:00:30";
        row[TodayGrid::Target] = k.target;
        row[TodayGrid::PlayModel] = QString::fromUtf8(k.mode);
        row[TodayGrid::Voice] = "60";
        for (int d = 1; d <= 7; ++d)
            row[TodayGrid::weekdayColumn(d)] = TodayGrid::Ticked;
        clock.set(at(14, "08:00:00.0"));
        grid->setRows({row});
        grid->forgetHandled();
        runUntil("08:00:05");
        EXPECT_TRUE(heard.isEmpty()) << heard.join(',').toStdString();
        EXPECT_FALSE(real->channelOpen());
        EXPECT_FALSE(list->timer2Active());
        EXPECT_EQ(list->currentSource(), ListPlayer::NoSource);
    }
    // The folder of an over-long target is cut at 145 bytes, whole characters.
    list->playTimed({"08:00:30", longName, "随机播放", "", "60"});
    // The 目录 prefix is dropped. Exactly 72 whole characters fit within 145 bytes and a 73rd would
    // not, so each 长 counts as two bytes: 72 take 144 bytes.
    EXPECT_EQ(list->folder(ListPlayer::TimedFolder), QString(72, QChar(u'长')));
    EXPECT_FALSE(real->channelOpen());
}

} // namespace

namespace {

// "手动试听" of a list or folder row plays it in order by hand: the trigger
// loop leaves it playing outside every window, and it starts over after
// its last song.
TEST_F(ListBells, AuditionPlaysTheListOrFolderInOrderByHand) {
    const QString a = song("a.mp3", 2), b = song("b.mp3", 2);
    // b is added before a, yet the list plays a first. Both entries ended at 07:00, so at 09:00
    // the clock is outside every window, and the volume slider at 30 gives 0.3.
    addSong(b);
    addSong(a);
    const QString other = folder.file("其他");
    QDir().mkpath(other);
    song(other + "/z.wav", 2);
    addListEntry("目录" + other, "随机播放", false, "07:00:00");
    addListEntry(QStringLiteral("播放音乐列表音乐"), "顺序播放", false, "07:00:00");
    clock.set(at(14, "09:00:00.0"));
    start();
    list->getsonglist();
    real->setVolumePosition(30);
    // A volume of -1 turns off note()'s per-song check, since an audition plays at the slider's
    // volume and not at the entry's.
    volume = -1;
    struct Case {
        const char* target;
        QStringList heard;
        const char* status;
    } cases[] = {
        {"播放音乐列表音乐", {"09:00:00 a.mp3", "09:00:02 b.mp3", "09:00:04 a.mp3"},
         "顺序播放-音乐列表"},
        {"目录", {"09:00:00 z.wav", "09:00:02 z.wav", "09:00:04 z.wav"}, "顺序播放-指定目录"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        clock.set(at(14, "09:00:00.0"));
        heard.clear();
        int r = 0;
        // The row is found by the start of its target; the folder row's target begins with 目录.
        while (!grid->cell(r, TodayGrid::Target).startsWith(QString::fromUtf8(k.target)))
            ++r;
        scheduler->auditionRow(r);
        ASSERT_TRUE(real->channelOpen());
        EXPECT_FLOAT_EQ(engine.stream(real->channel())->volume, 0.3f) << "the slider's volume";
        // The first stream is noted at 09:00:00, before runUntil moves the clock on.
        note();
        runUntil("09:00:05");
        // Each list plays in order and starts over after its last song. The folder entry is in
        // random mode, yet z.wav repeats in order every 2 s.
        EXPECT_EQ(heard, k.heard);
        EXPECT_EQ(real->status(1), QString::fromUtf8(k.status));
        EXPECT_TRUE(real->manualplay());
    }
    // The audition of the folder row left its folder as the timed folder.
    EXPECT_EQ(list->folder(ListPlayer::TimedFolder), other);
}

} // namespace
