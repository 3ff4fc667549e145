// The real program, started as a user would start it, headless.
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Path of the executable under test, joined at compile time from the BELVORA_PROGRAM_DIR macro and
// the file name by literal concatenation.
const QString Program = QStringLiteral(BELVORA_PROGRAM_DIR "/belvora");

class Program_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        // Gives the runtime directory owner-only permissions before env() hands it to the program
        // as XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // Kills every process launched during the test, waits up to five seconds for each and
        // frees it, so no instance outlives the fixture's folders.
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    // With display true the program gets the offscreen platform; with false every platform and
    // display variable is removed, so it finds no display at all. Prompts go to stderr, which is
    // where runToEnd and the tests look for messages.
    QProcessEnvironment env(bool display = true) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("BELVORA_HOME", dir.path());
        e.insert("BELVORA_PROMPTER", "stderr");
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("SDL_AUDIODRIVER", "dummy");
        if (display) {
            e.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            e.remove("QT_QPA_PLATFORM");
            e.remove("DISPLAY");
            e.remove("WAYLAND_DISPLAY");
        }
        return e;
    }

    QProcess* launch(bool display = true)
    {
        // The fixture owns each process through started and deletes it in TearDown, so tests never
        // delete what launch returns.
        auto* p = new QProcess;
        p->setProcessEnvironment(env(display));
        p->start(Program, {});
        started << p;
        return p;
    }

    // Runs the program to its end (a refused start ends by itself).
    QString runToEnd(int* rc, bool display = true)
    {
        QProcess* p = launch(display);
        // A program still running after 20 seconds fails this expectation, but its exit code and
        // stderr are read all the same.
        EXPECT_TRUE(p->waitForFinished(20000));
        *rc = p->exitCode();
        return QString::fromUtf8(p->readAllStandardError());
    }

    // Waits until a started program has written today's Opendate, i.e. has
    // come through its start.
    bool waitUntilRunning(QProcess* p)
    {
        if (!p->waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms for up to 20 seconds; a process that stops running first returns false
        // at once, so a refused or crashed start does not wait out the timeout.
        while (t.elapsed() < 20000) {
            if (p->state() != QProcess::Running)
                return false;
            QFile f(dir.file("setinfo.ini"));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Opendate="))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    TempFolder dir;
    QTemporaryDir runtime;
    QList<QProcess*> started;
};

TEST_F(Program_, SecondStartRefusedFirstUndisturbedStaleLockIgnored)
{
    ASSERT_TRUE(dir.copyTemplate());
    QProcess* first = launch();
    ASSERT_TRUE(waitUntilRunning(first)) << first->readAllStandardError().constData();
    int rc = 0;
    // The second instance shares the first one's home folder and runtime directory while the first
    // is still running, which is what makes it a second start.
    const QString err = runToEnd(&rc);
    EXPECT_NE(rc, 0);
    EXPECT_TRUE(err.contains(QString::fromUtf8("Belvora! !: 程序已经在运行中!"))) << err.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // A killed instance leaves its lock behind; the next start takes it over.
    first->kill();
    first->waitForFinished();
    // Without this, waitUntilRunning would find the Opendate the killed instance wrote and return
    // before the next instance had come through its start.
    QFile::remove(dir.file("setinfo.ini"));
    QProcess* next = launch();
    EXPECT_TRUE(waitUntilRunning(next)) << next->readAllStandardError().constData();
}

struct BadDatabase {
    const char* name;
    QByteArray content; // empty name of content: no file at all
    bool create;
};

class BadDatabaseStart : public Program_, public ::testing::WithParamInterface<BadDatabase> {};

TEST_P(BadDatabaseStart, EndsWithConnectionMessage)
{
    // Only cases with create set write draft.dat, and no template is copied here; "missing" leaves
    // no file, "empty" writes zero bytes.
    if (GetParam().create) {
        QFile f(dir.file("draft.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().content);
    }
    int rc = 0;
    const QString err = runToEnd(&rc);
    EXPECT_NE(rc, 0);
    // Counting exactly one occurrence also fails a run that reports the failure twice.
    EXPECT_EQ(err.count(QString::fromUtf8("数据连接失败!")), 1) << err.toStdString();
    EXPECT_EQ(QFile::exists(dir.file("draft.dat")), GetParam().create) << "never creates the file";
}

// The name generator labels each instance by its name field, so failures read as e.g.
// Files/BadDatabaseStart.EndsWithConnectionMessage/text.
INSTANTIATE_TEST_SUITE_P(Files, BadDatabaseStart,
                         ::testing::Values(BadDatabase{"missing", {}, false},
                                           BadDatabase{"empty", {}, true},
                                           BadDatabase{"text", "[scheduling]\n夏季作息时间\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program_, NoDisplaySaysSoInOneLine)
{
    ASSERT_TRUE(dir.copyTemplate());
    int rc = 0;
    const QString err = runToEnd(&rc, false);
    EXPECT_NE(rc, 0);
    // One newline means the whole stderr output is a single terminated line.
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("display"));
}

TEST_F(Program_, GarbageSettingsStartWithDefaultsAndKeepTheirBytes)
{
    ASSERT_TRUE(dir.copyTemplate());
    // The length is passed explicitly because the bytes begin with a zero byte, which would
    // otherwise end the array before any content.
    QByteArray garbage("\x00\xff\xfe[System\nPlay_Voice=\x81\x82\nWeather=yes\n\x01\x02\x03", 30);
    {
        QFile f(dir.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    QProcess* p = launch();
    ASSERT_TRUE(waitUntilRunning(p)) << p->readAllStandardError().constData();
    QFile f(dir.file("setinfo.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // waitUntilRunning has already seen Opendate= in the file, so the program may add to it, but
    // the original bytes must remain as its prefix.
    EXPECT_TRUE(f.readAll().startsWith(garbage)) << "what was there stays there";
}

} // namespace
