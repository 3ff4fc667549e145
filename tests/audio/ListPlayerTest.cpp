// The music list and the two folders played by hand: the list player over the
// real player, a fake engine and the data module's music list.
#include "FakeAudioEngine.h"
#include "audio/ListPlayer.h"
#include "audio/Player.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Lets gtest print QString values as text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class ListPlayerTest : public ::testing::Test {
  protected:
    // The clock is installed before anything reads it, and the template folder is copied before
    // the data module opens on it.
    void SetUp() override {
        setappclock(&clock);
        ASSERT_TRUE(app.copyTemplate());
        ASSERT_TRUE(dm.open());
        songs = app.file("songs");
        QDir().mkpath(songs);
        player.setVolumePosition(40);
        // The random source always picks the last index, so random play is predictable: with two
        // songs it starts the second.
        list.setRandom([](int count) { return count - 1; });
    }
    // Clears the global clock pointer so the fixture's clock, destroyed with the fixture, is no
    // longer installed.
    void TearDown() override { setappclock(nullptr); }

    // The file exists on disk but is empty; the fake engine is told its length, and that is what
    // makes it playable.
    QString song(const QString& name, double seconds = 10) {
        const QString path = songs + '/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        engine.addFile(path, seconds);
        return path;
    }
    QString playing() {
        auto* s = engine.stream(player.channel());
        return s ? QFileInfo(s->path).fileName() : QString();
    }
    // The song now playing reaches its end; the progress tick and Timer2 see it.
    void songEnds() {
        // Puts the current stream at its end so the progress tick sees it finished, then fires
        // Timer2 by hand, which must already be running.
        if (auto* s = engine.stream(player.channel()))
            s->position = s->length;
        player.Cycle_timerTimer();
        ASSERT_TRUE(list.timer2Active());
        list.Timer2Timer();
    }

    // Members are built in this order, so the engine exists before the player that takes it and
    // the player before the list that takes it.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0))};
    ScriptedPrompter prompts;
    TempFolder app;
    TDM dm;
    FakeAudioEngine engine;
    Player player{engine};
    ListPlayer list{player};
    QString songs;
};

TEST_F(ListPlayerTest, FolderListsItsSongsWhateverTheCaseInNameOrder) {
    // Only .mp3 and .wav count, in any letter case, and a leading dot does not hide a file; d.txt,
    // e.mp3.bak and the folder named folder.mp3 are left out.
    for (const char* name : {"b.mp3", "A.Mp3", "c.WAV", "d.txt", "e.mp3.bak", ".f.wav"})
        song(QString::fromLatin1(name));
    QDir().mkpath(songs + "/folder.mp3");
    const QStringList expected{songs + "/.f.wav", songs + "/A.Mp3", songs + "/b.mp3",
                               songs + "/c.WAV"};
    EXPECT_EQ(listsongfiles(songs), expected);
    EXPECT_EQ(listsongfiles(songs + '/'), expected) << "no doubled separator";
    EXPECT_TRUE(listsongfiles(app.file("none")).isEmpty());
    // A missing folder and an empty path both give an empty list.
    EXPECT_TRUE(listsongfiles(QString()).isEmpty());
}

TEST_F(ListPlayerTest, FolderStepsBackAndForthAndWraps) {
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        song(QString::fromLatin1(name));
    // The first argument is the default folder and the second the timed one, left empty here.
    list.loadFolders(songs, QString());
    EXPECT_EQ(list.hint(ListPlayer::DefaultFolder), "默认目录" + songs);
    list.playInOrder(ListPlayer::DefaultFolder);
    EXPECT_EQ(playing(), "1.mp3") << "nothing selected: the first file";
    EXPECT_EQ(player.status(1), "顺序播放-默认目录");
    EXPECT_EQ(player.currententryvolume(), 40) << "the slider is copied";
    EXPECT_TRUE(player.manualplay());
    player.setVolumePosition(70);
    // Each step names a list method and the file that should play after it: previous on the first
    // file stays there, next on the last wraps to the first.
    struct Step {
        void (ListPlayer::*op)(ListPlayer::Source);
        const char* plays;
    } steps[] = {{&ListPlayer::previous, "1.mp3"}, {&ListPlayer::next, "2.mp3"},
                 {&ListPlayer::next, "3.mp3"},     {&ListPlayer::next, "1.mp3"},
                 {&ListPlayer::previous, "1.mp3"}};
    for (const Step& s : steps) {
        (list.*s.op)(ListPlayer::DefaultFolder);
        EXPECT_EQ(playing(), s.plays);
        EXPECT_EQ(list.selected(ListPlayer::DefaultFolder), list.currentIndex());
    }
    EXPECT_EQ(player.status(1), "顺序播放-默认目录") << "previous and next leave it";
    // The volume slider was moved to 70 after the list started, and previous and next take the
    // slider's current value.
    EXPECT_EQ(player.currententryvolume(), 70);
    EXPECT_TRUE(list.sequential());

    // By hand, sequential play starts over after the last file.
    list.select(ListPlayer::DefaultFolder, 2);
    list.playInOrder(ListPlayer::DefaultFolder);
    EXPECT_EQ(playing(), "3.mp3");
    songEnds();
    EXPECT_EQ(playing(), "1.mp3");
}

TEST_F(ListPlayerTest, MusicListStartsAndDeletions) {
    const QString a = song("a.mp3"), b = song("b.mp3"), gone = songs + "/gone.mp3";
    // gone.mp3 is never created, and "/" has no file name, so three of the four paths are kept.
    list.addSongs({b, a, gone, QStringLiteral("/")});
    ASSERT_EQ(list.songs().size(), 3) << "a path without a name is not added";
    EXPECT_EQ(list.songs().at(0).filename, "a.mp3") << "in name order";

    // Single with nothing selected: the empty path does not exist.
    list.playSingle(ListPlayer::MusicList);
    // In name order a, b and gone take indexes 0, 1 and 2, so this selects the missing file, and
    // both single and loop play warn about it by path.
    list.select(ListPlayer::MusicList, 2);
    list.playSingle(ListPlayer::MusicList);
    list.playSingleLoop(ListPlayer::MusicList);
    EXPECT_EQ(prompts.log, (QStringList{"warn: 文件不存在!", "warn:" + gone + " 文件不存在!",
                                        "warn:" + gone + " 文件不存在!"}));
    EXPECT_FALSE(player.channelOpen());

    // Index 1 is b.mp3; at its end the index moves on to the missing entry at 2, nothing new
    // opens, and b stays on the channel.
    list.select(ListPlayer::MusicList, 1);
    list.playInOrder(ListPlayer::MusicList);
    EXPECT_EQ(playing(), "b.mp3");
    EXPECT_EQ(player.status(1), "顺序播放-音乐列表");
    EXPECT_FLOAT_EQ(engine.stream(player.channel())->volume, 0.4f);
    EXPECT_TRUE(list.timer2Active());
    songEnds();
    EXPECT_EQ(list.currentIndex(), 2) << "the missing song is skipped";
    EXPECT_EQ(playing(), "b.mp3");

    // Delete the last two songs: the index lies beyond the list.
    list.select(ListPlayer::MusicList, 2);
    // Deleting index 2 and then index 1 leaves only a.mp3, while the current index is still 2,
    // past the end of the list.
    list.deleteSong();
    list.select(ListPlayer::MusicList, 1);
    list.deleteSong();
    list.deleteSong(); // nothing selected: nothing happens
    ASSERT_EQ(list.songs().size(), 1);
    list.playInOrder(ListPlayer::MusicList);
    EXPECT_EQ(playing(), "a.mp3") << "beyond the list: from the first item";

    // A single start ends the list play: Timer2 stops.
    list.playSingle(ListPlayer::MusicList);
    EXPECT_FALSE(list.sequential());
    EXPECT_FALSE(list.timer2Active());
    EXPECT_EQ(player.status(1), "单曲播放-音乐列表");

    // Until answer(true) the prompter answers No, so the first delete-all keeps the list.
    prompts.log.clear();
    list.deleteAllSongs();
    EXPECT_EQ(list.songs().size(), 1) << "answered No";
    prompts.answer(true);
    list.deleteAllSongs();
    EXPECT_EQ(prompts.log, (QStringList{"ask:真的要删除全部列表?", "ask:真的要删除全部列表?"}));
    EXPECT_TRUE(list.songs().isEmpty());
    // The deletion reaches the data module's table as well, checked by reselecting it.
    dm.Q_filelist->select();
    EXPECT_EQ(dm.Q_filelist->recordCount(), 0);
    list.deleteAllSongs();
    EXPECT_EQ(prompts.log.size(), 2) << "an empty list asks nothing";
}

TEST_F(ListPlayerTest, Timer2RunsOnlyWhileAListPlays) {
    song("1.mp3");
    song("2.mp3");
    list.loadFolders(songs, songs);
    EXPECT_FALSE(list.timer2Active()) << "idle";
    // Two files and the random source picking count - 1 make the second file the random choice.
    list.playAtRandom(ListPlayer::TimedFolder);
    EXPECT_EQ(playing(), "2.mp3");
    EXPECT_EQ(player.status(1), "随机播放-指定目录");
    EXPECT_TRUE(list.timer2Active());
    // Pause leaves Timer2 running; stop turns it off but leaves random mode set.
    player.mp3_pauseClick();
    EXPECT_TRUE(list.timer2Active()) << "paused, the list goes on afterwards";
    player.mp3_stopClick();
    EXPECT_FALSE(list.timer2Active());
    EXPECT_TRUE(list.random()) << "the stop action leaves the list state";
    list.playInOrder(ListPlayer::TimedFolder);
    EXPECT_TRUE(list.timer2Active());
    list.playSingleLoop(ListPlayer::DefaultFolder);
    EXPECT_FALSE(list.timer2Active());
    EXPECT_TRUE(player.singleloop());
    EXPECT_EQ(player.status(1), "单曲循环-默认目录");
}

TEST_F(ListPlayerTest, ChoosingTheDefaultFolderIsRemembered) {
    song("x.wav");
    // An empty path stands for a cancelled choice and changes nothing.
    list.chooseDefaultFolder(QString()); // cancelled
    EXPECT_TRUE(list.folder(ListPlayer::DefaultFolder).isEmpty());
    list.chooseDefaultFolder(songs);
    EXPECT_EQ(list.files(ListPlayer::DefaultFolder), QStringList{songs + "/x.wav"});
    EXPECT_EQ(list.hint(ListPlayer::DefaultFolder), "默认目录" + songs);
    // The chosen folder is saved to the settings file under System / DefaultMusicPath.
    EXPECT_EQ(IniFile(IniFile::settingsPath()).readString("System", "DefaultMusicPath", ""), songs);
}

} // namespace
