/*
 * Tests UnplayableCheck. The check lists a folder's .mp3 and .wav files and tries each one away
 * from the calling thread. It reports each file tried, each failure and a final list of failures.
 * SetUp builds one folder holding a playable WAV and MP3, a text file and an empty file under
 * sound extensions, and a copy of the WAV under another case. The folder also holds names that
 * must not be listed: a .txt file, a .wav.bak file and a directory named like an MP3.
 */
#include "audio/UnplayableCheck.h"
#include "SoundFiles.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"

#include <QSignalSpy>

namespace {

// A folder with sound files of every kind, some of which cannot be played.
class UnplayableCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("SDL_AUDIODRIVER", "dummy");
        // A 0.3-second 440 Hz tone, also converted into the MP3.
        const QString wav = files.tone("a.wav", 0.3, 440);
        files.mp3(wav, "b 上课.MP3");
        files.write("c-text.Mp3", QByteArray("not a sound file\n").repeated(50));
        files.write("d-empty.WAV", {});
        QFile::copy(wav, files.path("E.Wav"));
        files.write("notes.txt", "x");
        files.write("a.wav.bak", "x");
        QDir(files.dir().path()).mkpath("folder.mp3");
    }

    QString folder() const { return files.dir().path(); }
    QString at(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    SoundFiles files;
    MixingEngine engine;
};

TEST_F(UnplayableCheckTest, ListsTheMp3AndWavFilesWhateverTheCaseInNameOrder) {
    // The names come back bare and in order regardless of case, with E.Wav after d-empty.WAV. The
    // .txt file, the .bak file and the directory are left out. An empty path gives no names.
    EXPECT_EQ(UnplayableCheck::soundfiles(folder()),
              QStringList({"a.wav", "b 上课.MP3", "c-text.Mp3", "d-empty.WAV", "E.Wav"}));
    EXPECT_TRUE(UnplayableCheck::soundfiles(QString()).isEmpty());
}

TEST_F(UnplayableCheckTest, ReportsEachFileTriedAndThoseThatCannotPlay) {
    UnplayableCheck check(engine, nullptr);
    QSignalSpy testing(&check, &UnplayableCheck::testing);
    QSignalSpy failed(&check, &UnplayableCheck::unplayable);
    QSignalSpy finished(&check, &UnplayableCheck::finished);
    const QStringList names = UnplayableCheck::soundfiles(folder());
    check.start(folder(), names);
    // The files are tried away from this thread: nothing has arrived yet.
    EXPECT_TRUE(check.running());
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(check.running());

    QStringList tried;
    // The testing signal carries each file's full path, in the order the names were given.
    for (const auto& args : testing)
        tried << args.at(0).toString();
    QStringList expectedTried;
    for (const QString& n : names)
        expectedTried << at(n);
    EXPECT_EQ(tried, expectedTried);
    const QStringList bad = {at("c-text.Mp3"), at("d-empty.WAV")};
    // finished carries all failures in order. unplayable fires once per failure, the empty WAV
    // second.
    EXPECT_EQ(finished.at(0).at(0).toStringList(), bad);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(0).toString(), at("d-empty.WAV"));
}

TEST_F(UnplayableCheckTest, ACheckSilencesThePlayer) {
    Player player(engine);
    ASSERT_TRUE(engine.init());
    player.bassplay(at("a.wav"), 100);
    ASSERT_TRUE(player.channelOpen());
    const StreamHandle music = player.channel();
    UnplayableCheck check(engine, &player);
    QSignalSpy finished(&check, &UnplayableCheck::finished);
    // Starting a check closes the player's channel and frees its stream. The old handle then
    // reports a length of -1.
    check.start(folder(), {"E.Wav"});
    EXPECT_FALSE(player.channelOpen());
    EXPECT_EQ(engine.channelGetLength(music), -1);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toStringList().isEmpty());
    // No probe stays behind as the player's stream.
    EXPECT_FALSE(player.channelOpen());
}

// With no names, no check starts and the player keeps playing.
TEST_F(UnplayableCheckTest, AnEmptyListDoesNothing) {
    Player player(engine);
    ASSERT_TRUE(engine.init());
    player.bassplay(at("a.wav"), 100);
    UnplayableCheck check(engine, &player);
    check.start(folder(), {});
    EXPECT_FALSE(check.running());
    EXPECT_TRUE(player.channelOpen());
}

} // namespace
