// The built belsetup, run as a user would run it without a screen, into a
// fresh home folder; then the Belvora it installed starts and opens its
// database.
#include "JetFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Path of the built belsetup, given to the build as BELSETUP_PROGRAM.
const QString Belsetup = QStringLiteral(BELSETUP_PROGRAM);

class BelsetupEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        // XDG_RUNTIME_DIR must be owned by the user with mode 0700, or Qt warns about it.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        // The installed Belvora is not a QProcess child, so it is killed by pid. Processes started
        // here are killed, given five seconds to end, and deleted.
        for (qint64 pid : detached)
            ::kill(pid_t(pid), SIGKILL);
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    // The child gets a fresh HOME and loses its display and Belvora location variables, so it runs
    // without a screen and finds nothing outside the temporary home. Prompts go to standard error,
    // where the import message is read, and sound goes to SDL's dummy output.
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home.path());
        for (const char* v : {"BELVORA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY",
                              "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            e.remove(v);
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("BELVORA_PROMPTER", "stderr");
        e.insert("SDL_AUDIODRIVER", "dummy");
        return e;
    }

    // Runs belsetup to its end; its exit code, standard output and errors.
    int belsetup(const QStringList& args, QString* out, QString* err) {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(Belsetup, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    // Whether a Belvora running from the folder came through its start,
    // database and all: it then writes today's Opendate beside it.
    bool cameThroughStart(const QString& folder, const std::function<bool()>& alive) {
        // Polls every 50 ms for up to 30 s, and gives up at once when `alive` reports the process
        // gone.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && alive()) {
            QFile f(folder + "/setinfo.ini");
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Opendate="))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The install folder, the same one "~/Belmusic" names once the tilde expands to HOME.
    QString folder() const { return home.filePath("Belmusic"); }

    static QByteArray bytes(const QString& file) { return jetfiles::bytes(file); }
    // readlink does not end the target with a NUL, so the string is built from the returned
    // length. A failure gives an empty string.
    static std::string link(const QString& path) {
        char buf[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QList<qint64> detached;
    QList<QProcess*> started;
};

TEST_F(BelsetupEndToEnd, InstallsIntoTheHomeFolderAndStartsBelvora) {
    QString out, err;
    // The install runs Belvora detached and prints its pid, which is kept for TearDown to kill.
    ASSERT_EQ(belsetup({"--install", "~/Belmusic"}, &out, &err), 0) << err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression("started belvora, process (\\d+)").match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString() << err.toStdString();
    const qint64 pid = m.captured(1).toLongLong();
    detached << pid;

    EXPECT_EQ(bytes(folder() + "/belvora"), bytes(BELVORA_PROGRAM_DIR "/belvora"));
    EXPECT_EQ(bytes(folder() + "/draft.dat"), bytes(BELVORA_PROGRAM_DIR "/draft.dat"));
    EXPECT_TRUE(QFileInfo(folder() + "/mp3files").isDir());
    EXPECT_TRUE(QFile::exists(folder() + "/广播地址.txt"));
    EXPECT_TRUE(QFileInfo(home.filePath("Desktop/Belvora.desktop")).isExecutable());
    EXPECT_TRUE(bytes(home.filePath(".local/share/applications/Belvora.desktop"))
                    .contains("Exec=\"" + folder().toUtf8() + "/belvora\""));

    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    // Belvora is taken as alive while /proc/<pid> exists.
    ASSERT_TRUE(cameThroughStart(folder(), [&] { return QFile::exists(proc); }))
        << err.toStdString();
    // The running process is the installed copy, started with the install folder as its working
    // directory.
    EXPECT_EQ(link(proc + "/exe"), (folder() + "/belvora").toStdString());
    EXPECT_EQ(link(proc + "/cwd"), folder().toStdString());
}

TEST_F(BelsetupEndToEnd, BringsOverAWindowsDatabaseThatBelvoraThenOpens) {
    // Skipped when the Jet database fixtures are absent.
    if (!jetfiles::haveFixtures())
        GTEST_SKIP() << "no Jet fixtures in " BELVORA_FIXTURES_DIR;
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray jet = bytes(jetfiles::fixture("legacy-current.dat"));
    {
        QFile f(folder() + "/draft.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jet);
    }
    const QString music = home.filePath("音乐");
    QString out, err;
    ASSERT_EQ(belsetup({"--install", folder(), "--no-run", "--no-start-menu", "--map-path",
                        "D:\\音乐\\=" + music},
                       &out, &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(err.contains("Information: 已从 Windows 版的数据库导入:作息时间表 3 个,铃声 11 条,"
                             "节假日 3 个,音乐 2 首。"))
        << err.toStdString();
    EXPECT_FALSE(out.contains("started belvora"));
    EXPECT_FALSE(QFile::exists(home.filePath(".local/share/applications/Belvora.desktop")));
    // The original Jet file is kept beside the converted database under a .jet suffix.
    EXPECT_EQ(bytes(folder() + "/draft.dat.jet"), jet);

    auto* p = new QProcess;
    started << p;
    QProcessEnvironment e = env();
    // Belvora itself needs a platform plugin, so this run uses the offscreen one.
    e.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(e);
    p->setWorkingDirectory(folder());
    p->start(folder() + "/belvora", {});
    ASSERT_TRUE(p->waitForStarted());
    ASSERT_TRUE(cameThroughStart(folder(), [p] { return p->state() == QProcess::Running; }))
        << p->readAllStandardError().constData();

    QString mapped;
    {
        // The connection lives in its own scope, so the database and query are gone before
        // removeDatabase, which Qt expects.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(folder() + "/draft.dat");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select filepath from filelist where id = 1") && q.next());
        mapped = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("e2e");
    // The Windows path for the first music entry now points into the mapped folder, with forward
    // slashes.
    EXPECT_EQ(mapped, music + "/运动员进行曲.mp3");
}

} // namespace
