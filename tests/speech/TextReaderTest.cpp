// readtext and its reading thread, with a speech object that records what it
// is asked to say and a player on an engine whose streams stand still.
#include "FakeSpeech.h"
#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "speech/TextFile.h"
#include "speech/TextReader.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <condition_variable>
#include <gtest/gtest.h>
#include <iconv.h>
#include <mutex>
#include <thread>

namespace {

// The expected split in NoticePieces ends each piece just after one of the marks ：，！。, so the
// tests can compare what was spoken piece by piece.
const QString Notice = QStringLiteral("各位同学：今天下午三点在操场集合，请准时参加！谢谢。");
const QStringList NoticePieces = {"各位同学：", "今天下午三点在操场集合，", "请准时参加！", "谢谢。"};

// The output buffer is twice the UTF-8 length, and iconv advances op as it writes, so truncating
// to op - out.data() keeps only the converted bytes; a failed conversion is a test failure rather
// than an abort.
QByteArray gbk(const QString& text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = size_t(in.size()), ol = size_t(out.size());
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    iconv_close(cd);
    out.truncate(op - out.data());
    return out;
}

// SetUp starts the song before any reader exists, so each test can check whether a reading takes
// the music's place (engine.released) or leaves it playing (musicPlays); TearDown destroys the
// reader before the fixture members it was given.
class TextReading : public ::testing::Test {
  protected:
    void SetUp() override {
        // music keeps the channel bassplay opened, so later checks can tell that same stream apart
        // from any stream opened afterwards.
        engine.addFile(song, 180);
        player.bassplay(song, 100);
        music = player.channel();
    }
    void TearDown() override { reader.reset(); }

    // Speech set up with Speaker (and Rate), as the reading dialog leaves it.
    void setUp(const QString& speaker = "Chinese (Mandarin, latin as English)", int rate = 3) {
        // The settings are written before start(), because start() loads them into state before it
        // builds the TextReader.
        IniFile ini(IniFile::settingsPath());
        ini.writeString("Speaker", "Speaker", speaker);
        ini.writeInteger("Speaker", "Rate", rate);
        start();
    }
    void start() {
        state.loadSettings();
        reader = std::make_unique<TextReader>(player, state, speech);
    }
    // A failed open is reported as a test failure and the path is still returned, so the test
    // carries on and fails where the file is used.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // False if the player has moved to another channel or if the engine no longer reports this one
    // as Playing.
    bool musicPlays() {
        return player.channel() == music && engine.channelIsActive(music) == AudioEngine::Playing;
    }

    TempFolder folder;
    FakeAudioEngine engine;
    Player player{engine};
    MainState state;
    FakeSpeech speech;
    std::unique_ptr<TextReader> reader;
    const QString song = "/music/song.mp3";
    StreamHandle music = 0;
};

TEST_F(TextReading, ReadsEachSentenceInTurnAndClearsTheFlagAtTheEnd) {
    setUp();
    const QString path = file("通知.txt", Notice.toUtf8());
    // The second argument shows up as manualplay() (false here, true in the next test), and the
    // third becomes the speech volume.
    reader->readtext(path, false, 80);
    // These are checked before wait(), so the flags, panel 2 and the buttons must already be set
    // when readtext returns.
    EXPECT_TRUE(player.textreading());
    EXPECT_FALSE(player.manualplay());
    EXPECT_EQ(player.status(2), "正在朗读：" + path);
    EXPECT_TRUE(player.stopEnabled());
    EXPECT_FALSE(player.playEnabled());
    EXPECT_TRUE(engine.released(music)) << "the reading takes over from the music";
    // The default speaker name gives voice 1, and the Rate of 3 passes through unchanged.
    EXPECT_EQ(speech.voice, 1);
    EXPECT_EQ(speech.rate, 3);
    EXPECT_EQ(speech.volume, 80);
    // wait() returns once the reading thread is done, so only after it are the spoken list and the
    // cleared flag final.
    reader->wait();
    EXPECT_EQ(speech.spoken(), NoticePieces);
    EXPECT_FALSE(player.textreading());
}

TEST_F(TextReading, StopDuringALongSentenceLetsItFinishAndSpeaksNothingMore) {
    setUp();
    // A single sentence of 300 characters and a full stop comes before the notice, and hold()
    // keeps the fake's speaking of it blocked until release().
    const QString longSentence = QString(300, QChar(0x8BFB)) + "。";
    speech.hold();
    reader->readtext(file("长.txt", (longSentence + Notice).toUtf8()), true, 100);
    ASSERT_TRUE(speech.waitSpoken(1));
    EXPECT_TRUE(player.manualplay());
    // The flag drops as soon as stop is clicked, while the held sentence is still being spoken.
    player.mp3_stopClick();
    EXPECT_FALSE(player.textreading());
    speech.release();
    reader->wait();
    // Only the sentence that was under way when stop came is spoken; the notice after it never is.
    EXPECT_EQ(speech.spoken(), QStringList{longSentence});
    EXPECT_FALSE(player.textreading());
}

TEST_F(TextReading, ANewReadingStopsTheRunningOneFirst) {
    setUp();
    speech.hold();
    // Words split at the spaces and keep their trailing space, which gives "one ", "four " and
    // "five" as expected below.
    reader->readtext(file("a.txt", "one two three"), false, 100);
    ASSERT_TRUE(speech.waitSpoken(1));
    // The first reader is silenced and waited for; it takes nothing more.
    reader->readtext(file("b.txt", "four five"), false, 100);
    ASSERT_TRUE(speech.waitSpoken(2));
    EXPECT_TRUE(player.textreading());
    // The stop that silenced the first reading is not left set for the second.
    EXPECT_FALSE(player.speechstop());
    speech.release();
    speech.release();
    reader->wait();
    EXPECT_EQ(speech.spoken(), (QStringList{"one ", "four ", "five"}));
    EXPECT_FALSE(player.textreading());
}

TEST_F(TextReading, WithoutSpeechSetUpATimedReadingLeavesTheMusicPlaying) {
    // Only start() is called, so no Speaker setting is written, and the timed entry at 70 volume
    // meets speech that was never set up.
    start();
    const QString path = file("通知.txt", Notice.toUtf8());
    PlayEntry entry;
    entry.filepath = "文件" + path;
    entry.voice = "70";
    player.playmp3file2("1", 0, entry);
    // Panel 3 asks for speech to be set up first, the music stays, and the start counts as
    // unplayable.
    EXPECT_EQ(player.status(3), "请先语音初始化");
    EXPECT_TRUE(musicPlays());
    EXPECT_FALSE(player.textreading());
    EXPECT_EQ(player.startOutcome(), StartOutcome::Unplayable);
    EXPECT_TRUE(speech.spoken().isEmpty());
}

TEST_F(TextReading, RefusedInputSaysWhyInPanel3AndLeavesTheMusicPlaying) {
    setUp();
    struct Case {
        const char* what;
        QString path;
        QString engineError;
        QString panel3;
        StartOutcome outcome;
    } cases[] = {
        {"missing file", folder.file("没有.txt"), "", "文件：" + folder.file("没有.txt") + " 不存在",
         StartOutcome::MissingFile},
        {"a program renamed .txt", file("prog.txt", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10)),
         "", "不能播放:" + folder.file("prog.txt"), StartOutcome::Unplayable},
        {"espeak-ng without its data", file("ok.txt", Notice.toUtf8()),
         "语音引擎不能启动:/nowhere (No such file or directory)",
         "语音引擎不能启动:/nowhere (No such file or directory)", StartOutcome::Unplayable},
    };
    for (const Case& c : cases) {
        // Reset on each case, so only the third case makes the fake speech engine refuse to start,
        // and its message must reach panel 3 word for word.
        speech.error = c.engineError;
        // Panel 3 is cleared before each case, so a message left by an earlier case cannot satisfy
        // the next one.
        player.setStatus(3, QString());
        reader->readtext(c.path, false, 100);
        EXPECT_EQ(player.status(3), c.panel3) << c.what;
        EXPECT_TRUE(musicPlays()) << c.what;
        EXPECT_FALSE(player.textreading()) << c.what;
        // Each refusal is found inside readtext itself: nothing is reading when it returns, and
        // the music was never released.
        EXPECT_FALSE(reader->reading()) << c.what;
        EXPECT_EQ(player.startOutcome(), c.outcome) << c.what;
    }
    EXPECT_TRUE(speech.spoken().isEmpty());
}

TEST_F(TextReading, AnEmptyFileIsAReadingThatEndsAtOnce) {
    setUp();
    // An empty file is no error: the reading starts, says nothing, ends, and leaves panel 3 empty.
    reader->readtext(file("空.txt", QByteArray()), false, 100);
    reader->wait();
    EXPECT_TRUE(speech.spoken().isEmpty());
    EXPECT_FALSE(player.textreading());
    EXPECT_EQ(player.status(3), QString());
}

TEST_F(TextReading, GbkUtf8AndUtf16FilesReadTheSame) {
    setUp();
    const QByteArray g = gbk(Notice);
    QByteArray utf16("\xFF\xFE");
    // The FF FE mark is followed by the string's 16-bit code units copied as they lie in memory.
    utf16.append(reinterpret_cast<const char*>(Notice.utf16()), Notice.size() * 2);
    // A stray byte that neither UTF-8 nor GBK can read is left out.
    QByteArray broken = g;
    // The stray byte goes where the GBK bytes of the first piece end, so it falls between the
    // first and second pieces, and the decoded text must still equal Notice.
    broken.insert(gbk("各位同学：").size(), '\xFF');
    for (const QByteArray& bytes :
         {Notice.toUtf8(), "\xEF\xBB\xBF" + Notice.toUtf8(), g, utf16, broken}) {
        QString text;
        EXPECT_EQ(TextFile::load(file("t.txt", bytes), &text), TextFile::Read);
        EXPECT_EQ(text, Notice) << bytes.toHex().left(40).toStdString();
    }
    // And through the reader, a GBK file from the Windows edition.
    reader->readtext(file("gbk.txt", g), false, 100);
    reader->wait();
    EXPECT_EQ(speech.spoken(), NoticePieces);
}

TEST_F(TextReading, AFileReadAPieceAtATimeGivesTheWholeTextInEachEncoding) {
    // Long enough to be decoded in several pieces, whose cuts fall inside
    // characters of two and three bytes; a GBK character whose second byte
    // lies in the ASCII range (丂 is 81 40); a stray byte GBK cannot read.
    const QString text = (Notice + QStringLiteral("丂@\n")).repeated(3000);
    const QByteArray g = gbk(text);
    QByteArray broken = g;
    // The stray byte goes just after the first newline past the middle of the GBK bytes, so it
    // lands between two lines rather than in the first piece decoded.
    broken.insert(g.indexOf('\n', g.size() / 2) + 1, '\xFF');
    QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF");
    // Both UTF-16 byte orders are built by hand, one code unit per QChar, each after its own
    // byte-order mark.
    for (QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    for (const QByteArray& bytes :
         {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), g, broken, utf16le, utf16be}) {
        // Preset to Missing, so Read afterwards shows that open set it.
        TextFile::Result result = TextFile::Missing;
        std::unique_ptr<TextSource> source = TextFile::open(file("t.txt", bytes), &result);
        ASSERT_TRUE(source) << bytes.toHex().left(40).toStdString();
        EXPECT_EQ(result, TextFile::Read);
        QString read;
        int pieces = 0;
        // next adds each decoded piece to read and returns false at the end, so after the loop
        // read must equal the whole text and pieces counts how many reads it took.
        while (source->next(&read))
            ++pieces;
        EXPECT_GT(pieces, 1);
        EXPECT_EQ(read, text) << bytes.toHex().left(40).toStdString();
    }
}

TEST_F(TextReading, ATenMegabyteFileStartsWithItsFirstSentenceAndStops) {
    setUp();
    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 100);
    const QByteArray line = gbk(Notice) + "\r\n";
    // The loop stops at the first size at or past 10 MiB, so the file ends on a whole CRLF line.
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    speech.hold();
    reader->readtext(file("big.txt", big), false, 100);
    // The first piece must be spoken while the rest of the 10 MiB is still ahead; stop is clicked
    // while it is held, so exactly one piece is spoken.
    ASSERT_TRUE(speech.waitSpoken(1));
    EXPECT_EQ(speech.spoken().first(), NoticePieces.first());
    player.mp3_stopClick();
    speech.release();
    reader->wait();
    EXPECT_EQ(speech.spoken().size(), 1);
}

TEST_F(TextReading, ReadtextReturnsBeforeTheFileIsRead) {
    setUp();
    // The file is read through an opener that waits until the test lets it
    // (five seconds at most, so that a reader calling it in readtext shows
    // up as a failure rather than a hang).
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, letGo = false;
    std::thread::id openedOn;
    // The opener records the thread it runs on, signals that it was entered, and then blocks until
    // letGo is set or five seconds pass.
    reader->setOpener([&](const QString& path, TextFile::Result* result) {
        std::unique_lock lock(mutex);
        entered = true;
        openedOn = std::this_thread::get_id();
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return letGo; });
        return TextFile::open(path, result);
    });
    const QString path = file("通知.txt", Notice.toUtf8());
    reader->readtext(path, false, 80);
    // All three hold while the opener may still be blocked, so readtext sets them before the file
    // is read.
    EXPECT_TRUE(player.textreading());
    EXPECT_EQ(player.status(2), "正在朗读：" + path);
    EXPECT_TRUE(engine.released(music));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
        EXPECT_NE(openedOn, std::this_thread::get_id()) << "the file was read by readtext's caller";
        // letGo still false here means readtext returned while the opener was still waiting.
        EXPECT_FALSE(letGo);
        letGo = true;
    }
    // The notify comes after the lock is released, so the waiting opener can take the lock at
    // once.
    cv.notify_all();
    reader->wait();
    EXPECT_EQ(speech.spoken(), NoticePieces);
    EXPECT_FALSE(player.textreading());
}

TEST_F(TextReading, WhatOnlyTheReadingThreadFindsIsToldInPanel3) {
    setUp();
    // A NUL byte past the part readtext looks at, and a file gone by the time
    // the reading thread opens it.
    QByteArray binaryLater = Notice.toUtf8().repeated(2000);
    // The assertion keeps the NUL past the first 64 KiB, so only the reading thread meets it.
    ASSERT_GT(binaryLater.size(), 64 * 1024);
    binaryLater += QByteArray("\0\x01\x02", 3) + Notice.toUtf8();
    const QString late = file("late.txt", binaryLater);
    const QString gone = file("gone.txt", Notice.toUtf8());
    struct Case {
        const char* what;
        QString path;
        bool vanish;
        QString panel3;
        StartOutcome outcome;
    } cases[] = {
        {"NUL far in", late, false, "不能播放:" + late, StartOutcome::Unplayable},
        {"file gone", gone, true, "文件：" + gone + " 不存在", StartOutcome::MissingFile},
    };
    for (const Case& c : cases) {
        // With vanish set, the file is removed only when the reading thread opens it, after
        // readtext's own check has already found it.
        reader->setOpener([&c](const QString& path, TextFile::Result* result) {
            if (c.vanish)
                QFile::remove(path);
            return TextFile::open(path, result);
        });
        player.setStatus(3, QString());
        reader->readtext(c.path, false, 100);
        reader->wait();
        // Lets anything the reading thread posted to this thread be handled before panel 3 and the
        // outcome are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(player.status(3), c.panel3) << c.what;
        EXPECT_EQ(player.startOutcome(), c.outcome) << c.what;
        EXPECT_FALSE(player.textreading()) << c.what;
    }
    EXPECT_TRUE(speech.spoken().isEmpty());
}

TEST_F(TextReading, ASpeakerThatIsNotInstalledReadsWithTheFirstVoice) {
    // English maps to voice 2, and a speaker that is not installed falls back to voice 0; setUp
    // writes the speaker and builds a new reader each time.
    for (const auto& [speaker, index] :
         {std::pair{QString("English"), 2}, std::pair{QString("Klingon"), 0}}) {
        setUp(speaker);
        reader->readtext(file("a.txt", "a"), false, 100);
        reader->wait();
        EXPECT_EQ(speech.voice, index) << speaker.toStdString();
    }
    // The reading dialog's choice counts from the moment it is made.
    reader->setChoice(1, -4);
    reader->readtext(file("a.txt", "a"), false, 100);
    reader->wait();
    EXPECT_EQ(speech.voice, 1);
    EXPECT_EQ(speech.rate, -4);
}

} // namespace
