/*
 * Tests IniFile against files written byte for byte into a temporary folder. It covers reading
 * integers, booleans and strings with defaults, writes that update keys in place, and what a
 * rewrite keeps: comments, order, line endings, a byte order mark, GBK encoding and file
 * permissions. Helpers build GBK bytes, read permission bits and check UTF-8 validity, while the
 * fixture puts and gets the raw file and collects the errors the prompter logged. Refused writes
 * are forced by a lowered file size limit, a path under a regular file or a read-only folder, and
 * each must leave the old file as it was.
 */
#include "base/IniFile.h"

#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <csignal>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages for Qt's strings.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Cuts the printed bytes at 400 so a failure in the noise or long-line cases does not flood the
// output.
void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << (b.size() > 400 ? b.left(400) + "..." : b).toStdString() << '"';
}

namespace {

// Converts text to GBK bytes with iconv so the tests can build legacy files without any encoder in
// IniFile.
QByteArray toGbk(const QString& text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray in = text.toUtf8();
    // GBK spends one byte on ASCII and two on any other character, never more than UTF-8 spends,
    // so twice the input size always leaves room.
    QByteArray out(in.size() * 2 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = size_t(in.size());
    size_t ol = size_t(out.size());
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A failed conversion only records a test failure; the partly converted bytes are still
    // returned.
    EXPECT_NE(r, size_t(-1)) << "not encodable in GBK";
    // iconv leaves ol as the count of unused output bytes, so this trims the buffer to what was
    // actually written.
    out.resize(out.size() - qsizetype(ol));
    return out;
}

// Returns the permission bits of a file, for example 0640 for rw-r-----, or 0 when stat fails.
unsigned modeOf(const QString& file) {
    struct stat st {};
    return stat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8);
    // The decoded text is unused; decoding has to run before hasError says anything.
    const QString text = dec.decode(bytes);
    return !dec.hasError();
}

// Each test gets its own temporary folder, so setinfo.ini always starts absent.
class IniFileTest : public ::testing::Test {
  protected:
    QString path() const { return tmp.file(QStringLiteral("setinfo.ini")); }

    // Because ASSERT fails only this helper and does not end the test, a failed put is followed by
    // reads of whatever file is there.
    void put(const QByteArray& bytes) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A missing or unreadable file reads as empty bytes.
    QByteArray get() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Only the prompter entries that start with "error:" count as reported errors.
    QStringList errors() const { return prompter.log.filter(QStringLiteral("error:")); }

    TempFolder tmp;
    ScriptedPrompter prompter;
};

// ---- value forms -------------------------------------------------------------

TEST_F(IniFileTest, IntegerFormsAndDefaults) {
    struct Case {
        const char* stored;
        int expected; // with default -99
    };
    // Each stored form goes on its own key, k0, k1 and so on, and every form that is not accepted
    // must fall back to the default -99. For example, "12abc" and "2147483648" are refused rather
    // than cut short or wrapped.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+8", 8},
        {"  12  ", 12},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FF", 255},
        {"$ff", 255},
        {"$FFFFFFFF", -1}, // hexadecimal fills all 32 bits
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"\"5\"", 5},
        {"yes", -99},
        {"", -99},
        {"12abc", -99},
        {"1 2", -99},
        {"0x", -99},
        {"$", -99},
        {"-", -99},
        {"0xG1", -99},
        {"2147483648", -99},
        {"$100000000", -99},
        {"1.5", -99},
    };
    QByteArray file = "[System]\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        file += "k" + QByteArray::number(i) + "=" + cases[i].stored + "\n";
    put(file);

    const IniFile ini(path());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The key is built from the same index that wrote it, so case i is always read from key
        // ki.
        EXPECT_EQ(ini.readInteger("System", QStringLiteral("k%1").arg(i), -99), cases[i].expected)
            << "stored as [" << cases[i].stored << "]";
    }
    EXPECT_EQ(ini.readInteger("System", "absent", 17), 17);
    EXPECT_TRUE(errors().isEmpty());
}

// Any integer form is read as a boolean, where zero is false and every other value is true. A
// value that is not an integer gives back the default, as the paired columns show: "yes" yields
// false with default false and true with default true.
TEST_F(IniFileTest, BooleanFormsAndDefaults) {
    struct Case {
        const char* stored;
        bool withDefaultFalse;
        bool withDefaultTrue;
    };
    const Case cases[] = {
        {"0", false, false}, {"1", true, true},     {"2", true, true},
        {"-1", true, true},  {"0x0", false, false}, {"yes", false, true},
        {"no", false, true}, {"", false, true},     {"true", false, true},
    };
    QByteArray file = "[System]\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        file += "b" + QByteArray::number(i) + "=" + cases[i].stored + "\n";
    put(file);

    const IniFile ini(path());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = QStringLiteral("b%1").arg(i);
        EXPECT_EQ(ini.readBool("System", key, false), cases[i].withDefaultFalse)
            << "stored as [" << cases[i].stored << "]";
        EXPECT_EQ(ini.readBool("System", key, true), cases[i].withDefaultTrue)
            << "stored as [" << cases[i].stored << "]";
    }
}

// Quotes are removed only when the same quote character opens and closes the value, and blanks are
// kept only inside such quotes. The key lines are written with spaces around '=', so the reader
// must trim those as well.
TEST_F(IniFileTest, TextForms) {
    struct Case {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"  padded value  ", "padded value"},
        {"\"quoted text\"", "quoted text"},
        {"'single'", "single"},
        {"\" inner blanks \"", " inner blanks "},
        {"\"unbalanced", "\"unbalanced"},
        {"'mixed\"", "'mixed\""},
        {"a=b=c", "a=b=c"},
        {"$FF0080FF", "$FF0080FF"},
        {"; not a comment", "; not a comment"},
        {"", ""}, // present but empty: empty, not the default
    };
    QByteArray file = "[Speaker]\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        file += "t" + QByteArray::number(i) + " = " + cases[i].stored + "\n";
    put(file);

    const IniFile ini(path());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(ini.readString("Speaker", QStringLiteral("t%1").arg(i), "DEF"),
                  QString::fromUtf8(cases[i].expected))
            << "stored as [" << cases[i].stored << "]";
    }
    EXPECT_EQ(ini.readString("Speaker", "absent", "DEF"), "DEF");
    // t10 holds the empty value, so an empty value still counts as present.
    EXPECT_TRUE(ini.valueExists("Speaker", "t10"));
    EXPECT_FALSE(ini.valueExists("Speaker", "absent"));
    EXPECT_FALSE(ini.valueExists("System", "t0")); // a key belongs to its section
}

// The expected bytes fix the written form: no spaces around '=', booleans as 0 or 1, and sections
// created in the order of their first write.
TEST_F(IniFileTest, WrittenValuesReadBackInTheirForms) {
    IniFile ini(path());
    ASSERT_TRUE(ini.writeInteger("System", "Scheduling", -5));
    ASSERT_TRUE(ini.writeBool("System", "Weather", false));
    ASSERT_TRUE(ini.writeBool("System", "Runplaymp3", true));
    ASSERT_TRUE(ini.writeString("System", "shuttime", "22:30"));
    ASSERT_TRUE(ini.writeString("Speaker", "Speaker", "普通话 女声"));

    EXPECT_EQ(get(), "[System]\nScheduling=-5\nWeather=0\nRunplaymp3=1\nshuttime=22:30\n"
                     "[Speaker]\nSpeaker=普通话 女声\n");
    const IniFile again(path());
    EXPECT_EQ(again.readInteger("System", "Scheduling", 0), -5);
    EXPECT_FALSE(again.readBool("System", "Weather", true));
    EXPECT_TRUE(again.readBool("System", "Runplaymp3", false));
    EXPECT_EQ(again.readString("Speaker", "Speaker", ""), "普通话 女声");
    EXPECT_TRUE(ini.lastError().isEmpty());
}

// A value is one line: a line break in it must not forge keys or sections.
TEST_F(IniFileTest, LineBreaksInAValueStayInThatValue) {
    IniFile ini(path());
    // The test expects each line break to collapse to one space, with "\r\n" counting as one. So
    // "a\r\n[Speaker]\nSpeaker=forged" reads back as one value with two spaces, and no [Speaker]
    // section appears.
    ASSERT_TRUE(ini.writeString("System", "Pwd", "a\r\n[Speaker]\nSpeaker=forged"));
    const IniFile again(path());
    EXPECT_EQ(again.readString("Speaker", "Speaker", "none"), "none");
    EXPECT_EQ(again.readString("System", "Pwd", ""), "a [Speaker] Speaker=forged");
}

// ---- the edge cases of the settings that matter at start ----------------------

TEST_F(IniFileTest, StartSettingsEdgeCases) {
    // Play_Voice=150 reads back unchanged; IniFile does not limit the range of a value.
    put("[System]\nWeather=0\nPlay_Voice=150\n");
    EXPECT_FALSE(IniFile(path()).readBool("System", "Weather", true)); // rain mode
    EXPECT_EQ(IniFile(path()).readInteger("System", "Play_Voice", 90), 150);

    put("[System]\nWeather=yes\n");
    EXPECT_TRUE(IniFile(path()).readBool("System", "Weather", true)); // not an integer
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    // The settings path is expected to resolve into the test's temporary folder.
    EXPECT_EQ(IniFile::settingsPath(), QDir(tmp.path()).filePath("setinfo.ini"));
    IniFile ini(IniFile::settingsPath());
    EXPECT_EQ(ini.readInteger("System", "ActivePageIndex", 1), 1);
    EXPECT_EQ(ini.readString("System", "Opendate", ""), "");
    EXPECT_FALSE(QFile::exists(path())); // reading creates nothing
    EXPECT_TRUE(prompter.log.isEmpty());

    ASSERT_TRUE(ini.writeString("System", "Opendate", "2024-09-01"));
    EXPECT_EQ(get(), "[System]\nOpendate=2024-09-01\n");
    // umask can be read only by setting it, so it is set to 0 and then put back at once. With mask
    // 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path()), 0666u & ~unsigned(mask)); // an ordinary new file, not 0600
    // Sections and keys are looked up without regard to case, as the next group of tests covers.
    EXPECT_EQ(IniFile(path()).readString("SYSTEM", "opendate", ""), "2024-09-01");
}

// ---- sections and keys without regard to case --------------------------------

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    put("[system]\nwindow=1\n\n[Speaker]\nRate=3\n");
    IniFile ini(path());
    EXPECT_TRUE(ini.readBool("System", "window", false));
    EXPECT_TRUE(ini.readBool("SYSTEM", "WINDOW", false));
    EXPECT_EQ(ini.readInteger("speaker", "rate", 0), 3);

    // Written through "System": the existing [system] section takes the keys.
    ASSERT_TRUE(ini.writeInteger("System", "Voice", 80));
    ASSERT_TRUE(ini.writeBool("System", "Window", false));
    // New keys go after the last key of the matched section, before its blank line, while Window
    // updates the existing lowercase window line.
    EXPECT_EQ(get(), "[system]\nwindow=0\nVoice=80\n\n[Speaker]\nRate=3\n");
    EXPECT_EQ(ini.readInteger("System", "voice", 0), 80);
}

TEST_F(IniFileTest, ARepeatedSectionIsOneSectionAndTheFirstKeyWins) {
    // The test expects the repeated section to be read as one section. A key found in the first
    // occurrence wins, and keys that appear only in the later occurrence are still read.
    put("[system]\nPwd=first\n[Speaker]\nRate=1\n[System]\nPwd=second\nVoice=40\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("System", "Pwd", ""), "first");
    EXPECT_EQ(ini.readInteger("System", "Voice", 0), 40);

    ASSERT_TRUE(ini.writeString("System", "Pwd", "new"));
    ASSERT_TRUE(ini.writeInteger("System", "Voice", 41));
    ASSERT_TRUE(ini.writeString("System", "shuttime", "21:00"));
    // The update lands where each key first appears, and the new shuttime key joins the first
    // occurrence of the section.
    EXPECT_EQ(get(), "[system]\nPwd=new\nshuttime=21:00\n[Speaker]\nRate=1\n"
                     "[System]\nPwd=second\nVoice=41\n");
}

// ---- what a rewrite keeps ------------------------------------------------------

TEST_F(IniFileTest, RewriteKeepsCommentsOrderAndLineEndings) {
    struct Case {
        const char* name;
        QByteArray eol;
        bool finalBreak;
    };
    // The same layout is checked with LF, with CRLF, and with CRLF whose last line has no break.
    const Case cases[] = {
        {"LF", "\n", true},
        {"CRLF", "\r\n", true},
        {"CRLF without final break", "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray n = c.eol;
        const QByteArray tail = c.finalBreak ? n : QByteArray();
        // The input holds a comment, a line before any section, a line without '=', a blank line
        // and spaces around '='. All of these must come through a rewrite unchanged.
        put("; settings" + n + "stray line before any section" + n + "[System]" + n + "# keep me" +
            n + "Voice = 70" + n + "odd line without equals" + n + n + "[Speaker]" + n + "Rate=2" +
            tail);
        IniFile ini(path());
        ASSERT_TRUE(ini.writeValues("System", {{"Voice", "71"}, {"Weather", "1"}}));
        ASSERT_TRUE(ini.writeInteger("Speaker", "Volume", 95));
        ASSERT_TRUE(ini.writeString("Extra", "x", "y"));
        // Only Voice is reformatted. Weather goes in before the blank line that ends [System], the
        // last line gains its missing break before Volume is appended, and the new [Extra] section
        // is added at the end, all in the file's own line ending.
        EXPECT_EQ(get(), "; settings" + n + "stray line before any section" + n + "[System]" + n +
                             "# keep me" + n + "Voice=71" + n + "odd line without equals" + n +
                             "Weather=1" + n + n + "[Speaker]" + n + "Rate=2" + n + "Volume=95" +
                             n + "[Extra]" + n + "x=y" + n);
    }
}

TEST_F(IniFileTest, ByteOrderMarkIsReadAndKept) {
    // The three leading bytes are the UTF-8 byte order mark; a value read after them must not
    // include it, and a rewrite must keep it.
    put("\xEF\xBB\xBF[System]\nPwd=密码\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("System", "Pwd", ""), "密码");
    ASSERT_TRUE(ini.writeInteger("System", "Voice", 5));
    EXPECT_EQ(get(), "\xEF\xBB\xBF[System]\nPwd=密码\nVoice=5\n");
}

// Two IniFile objects alive at once: a write starts from the file as it is.
TEST_F(IniFileTest, AWriteKeepsWhatAnotherObjectWrote) {
    // Neither object may write a copy of the file it saw earlier, or the second write would drop
    // Opendate.
    IniFile first(path());
    IniFile second(path());
    ASSERT_TRUE(first.writeString("System", "Opendate", "2024-01-02"));
    ASSERT_TRUE(second.writeInteger("System", "Voice", 60));
    const IniFile reader(path());
    EXPECT_EQ(reader.readString("System", "Opendate", ""), "2024-01-02");
    EXPECT_EQ(reader.readInteger("System", "Voice", 0), 60);
}

// ---- legacy GBK files ----------------------------------------------------------

TEST_F(IniFileTest, GbkFileIsReadAndWrittenBackInGbk) {
    // Built with CRLF line endings so the test also checks that a GBK rewrite keeps them.
    const QByteArray original = toGbk("; 铃声设置\r\n[Speaker]\r\nSpeaker=中文女声\r\n"
                                      "[System]\r\nDefaultMusicPath=/home/学校/音乐\r\n");
    // Ensures the bytes are not valid UTF-8, so the reader has to take the GBK path.
    ASSERT_FALSE(isValidUtf8(original));
    put(original);

    IniFile ini(path());
    EXPECT_EQ(ini.readString("Speaker", "Speaker", ""), "中文女声");
    EXPECT_EQ(ini.readString("System", "DefaultMusicPath", ""), "/home/学校/音乐");

    ASSERT_TRUE(ini.writeString("System", "MusicPath", "/home/学校/下课"));
    ASSERT_TRUE(ini.writeString("Speaker", "Speaker", "粤语"));
    // The whole rewritten file must still be GBK, with the key replaced in place and the new key
    // added to [System].
    const QByteArray expected = toGbk("; 铃声设置\r\n[Speaker]\r\nSpeaker=粤语\r\n[System]\r\n"
                                      "DefaultMusicPath=/home/学校/音乐\r\n"
                                      "MusicPath=/home/学校/下课\r\n");
    EXPECT_EQ(get(), expected);

    const IniFile again(path());
    EXPECT_EQ(again.readString("System", "DefaultMusicPath", ""), "/home/学校/音乐");
    EXPECT_EQ(again.readString("System", "MusicPath", ""), "/home/学校/下课");
}

// A value GBK cannot hold: the file goes over to UTF-8 with nothing lost.
TEST_F(IniFileTest, GbkFileTakesAValueOutsideGbkByBecomingUtf8) {
    put(toGbk("[System]\nDefaultMusicPath=/音乐\n"));
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("System", "MusicPath", "/music/🎵"));
    // The untouched GBK value is rewritten as UTF-8 too, since one file cannot mix both encodings.
    EXPECT_EQ(get(), "[System]\nDefaultMusicPath=/音乐\nMusicPath=/music/🎵\n");
    const IniFile again(path());
    EXPECT_EQ(again.readString("System", "DefaultMusicPath", ""), "/音乐");
    EXPECT_EQ(again.readString("System", "MusicPath", ""), "/music/🎵");
}

// Some GBK text is also valid UTF-8 (the GBK bytes of "濂斥０" read "女⣰").
// When a write replaces the only line that gave the file away as GBK, the
// file must not come back as UTF-8 with that text read differently.
TEST_F(IniFileTest, GbkTextThatPassesForUtf8KeepsItsValueWhenTheTellTaleLineIsRewritten) {
    const QString ambiguous = QStringLiteral("濂斥０");
    // Guards the premise: if these GBK bytes ever stopped being valid UTF-8, the test would no
    // longer cover the ambiguous case.
    ASSERT_TRUE(isValidUtf8(toGbk(ambiguous)));
    put(toGbk("[System]\r\nPwd=旧密码\r\n[Speaker]\r\nSpeaker=") + toGbk(ambiguous) + "\r\n");
    IniFile ini(path());
    ASSERT_EQ(ini.readString("Speaker", "Speaker", ""), ambiguous);

    // Replacing Pwd removes the only line whose bytes are not valid UTF-8.
    ASSERT_TRUE(ini.writeString("System", "Pwd", "x"));
    // Checked both on the same object and on a fresh one, so neither a cached value nor a re-read
    // may switch the encoding.
    EXPECT_EQ(ini.readString("Speaker", "Speaker", ""), ambiguous);
    const IniFile again(path());
    EXPECT_EQ(again.readString("Speaker", "Speaker", ""), ambiguous);
    EXPECT_EQ(again.readString("System", "Pwd", ""), "x");
}

// ---- refused writes ------------------------------------------------------------

// Lowers the largest file this process may write, which the kernel enforces for
// root as well: a write past it fails with EFBIG just as a full disk would fail it.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored because its default action would end the test process; once ignored, the
    // write fails with EFBIG instead. Only the soft limit is lowered, so the destructor can raise
    // it back up to the unchanged hard limit.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores both the old limit and the old handler, in the reverse order of the constructor.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(IniFileTest, RefusedWriteKeepsTheOldFileAndReportsIt) {
    const QByteArray original = "[System]\r\n; note\r\nPwd=old\r\nVoice=30\r\n";
    put(original);
    IniFile ini(path());
    {
        FileSizeLimit limit(256);
        // The 4096-character value alone is far over the 256-byte limit, so the rewrite cannot be
        // completed.
        EXPECT_FALSE(ini.writeValues("System", {{"Pwd", "new"}, {"Speaker", QString(4096, 'v')}}));
    }
    EXPECT_EQ(get(), original);
    // Only setinfo.ini may remain, so a failed write leaves no partial or temporary file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"setinfo.ini"}); // no leftovers
    const QString full = QDir(tmp.path()).absoluteFilePath("setinfo.ini");
    ASSERT_EQ(errors().size(), 1);
    // The logged entry carries both the "error:" tag and an "Error:" prefix, followed by the
    // absolute path; lastError holds the message without either prefix.
    EXPECT_EQ(errors()[0], "error:Error:Unable to write to " + full);
    EXPECT_EQ(ini.lastError(), "Unable to write to " + full);
    // The object still reads the file as it is.
    EXPECT_EQ(ini.readString("System", "Pwd", ""), "old");

    // The limit ended with its scope, so this write succeeds and clears lastError.
    ASSERT_TRUE(ini.writeString("System", "Pwd", "new"));
    EXPECT_TRUE(ini.lastError().isEmpty());
    EXPECT_EQ(IniFile(path()).readString("System", "Pwd", ""), "new");
}

TEST_F(IniFileTest, WriteIntoAFolderThatCannotExistIsReported) {
    put("plain file");
    // The parent of this path is a regular file, so no folder can be created there and the write
    // must fail.
    const QString inside = path() + "/setinfo.ini"; // a "folder" that is a file
    IniFile ini(inside);
    EXPECT_FALSE(ini.writeBool("System", "window", true));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains("Unable to write to " + inside)) << errors()[0].toStdString();
    EXPECT_EQ(get(), "plain file");
}

TEST_F(IniFileTest, ReadOnlyFolderRefusesTheWrite) {
    // Root ignores the folder's write bit, so this case cannot fail for root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the file size limit case covers it";
    put("[System]\nVoice=1\n");
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0555), 0);
    IniFile ini(path());
    const bool written = ini.writeInteger("System", "Voice", 2);
    // The permissions are restored before any check so the temporary folder can still be cleaned
    // up afterwards.
    chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(get(), "[System]\nVoice=1\n");
    EXPECT_EQ(errors().size(), 1);
}

TEST_F(IniFileTest, RewriteKeepsThePermissionsOfTheFile) {
    put("[System]\nPwd=x\n");
    // The file is made 0640, which differs from what a newly created file would get, so a rewrite
    // that replaced the file without keeping its mode would show up.
    ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0640), 0);
    ASSERT_TRUE(IniFile(path()).writeString("System", "Pwd", "y"));
    EXPECT_EQ(modeOf(path()), 0640u);
}

// ---- damaged files -------------------------------------------------------------

TEST_F(IniFileTest, GarbageGivesDefaultsAndAWriteLosesNothing) {
    // Random bytes from a fixed seed, so every run sees the same noise.
    QByteArray noise(4096, '\0');
    QRandomGenerator rng(20240901);
    for (char& c : noise)
        c = char(rng.bounded(256));
    noise.replace('\r', 'r'); // line breaks within the noise: LF only
    // A single line of 300000 bytes, to check that no line length limit drops the sections after
    // it.
    const QByteArray longLine = "Speaker=" + QByteArray(300000, 'x');

    struct Case {
        const char* name;
        QByteArray content;
        int voice; // expected, default -1
    };
    // The voice column is the value expected for [System] Voice. Noise, broken headers, keys
    // containing zero bytes and sections split only by lone carriage returns must all give the
    // default -1.
    const Case cases[] = {
        {"binary noise", noise, -1},
        {"noise around a section", noise + "\n[System]\nVoice=33\n" + noise, 33},
        {"broken headers", "[System\nVoice=1\n]System[\n=2\n[\n]\n==\n", -1},
        {"zero bytes", QByteArray("[System]\n\0\0\0Voice=7\nVoice\0=8\n", 29), -1},
        {"very long line", "[Speaker]\n" + longLine + "\n[System]\nVoice=5", 5},
        {"lone carriage returns", "[System]\rVoice=9\r", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.content);
        IniFile ini(path());
        EXPECT_EQ(ini.readInteger("System", "Voice", -1), c.voice);
        EXPECT_EQ(ini.readString("System", "Pwd", "none"), "none");

        ASSERT_TRUE(ini.writeInteger("Speaker", "Rate", 4));
        const QByteArray after = get();
        // Everything that was there is still there, byte for byte; only the
        // new lines came in.
        QByteArray rest = after;
        // The write adds either a whole new section or, when the noise already held a [Speaker]
        // header, just the Rate line, so the first of these found from the end is removed.
        const QByteArray added[] = {"[Speaker]\nRate=4\n", "Rate=4\n"};
        for (const QByteArray& a : added) {
            const qsizetype at = rest.lastIndexOf(a);
            if (at >= 0) {
                rest.remove(at, a.size());
                break;
            }
        }
        QByteArray content = c.content;
        // A file whose last line had no break gains exactly one '\n' before the appended lines.
        if (!content.endsWith('\n') && rest.size() == content.size() + 1)
            content += '\n'; // the last line got its line break
        EXPECT_EQ(rest, content);

        const IniFile again(path());
        EXPECT_EQ(again.readInteger("Speaker", "Rate", -1), 4);
        EXPECT_EQ(again.readInteger("System", "Voice", -1), c.voice);
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(IniFileTest, VeryLongValueRoundTrips) {
    // A 200000-character value, so the value line runs to 600000 bytes in UTF-8.
    const QString value = QString(200000, QChar(u'长'));
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("Speaker", "Speaker", value));
    EXPECT_EQ(IniFile(path()).readString("Speaker", "Speaker", ""), value);
}

} // namespace
