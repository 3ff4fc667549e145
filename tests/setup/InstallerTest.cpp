// The installation through the core, without the window: the folder, the
// carried files byte for byte, the database kept, the shortcuts and the
// start, and where a failed step stops it.
#include "SetupFixture.h"
#include "Shortcuts.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cerrno>
#include <unistd.h>

namespace {

// Captions the tests expect. Installed follows an install() that reached its end. Installing stays
// after a step failed once the folder text was accepted. A blank folder text leaves only the bare
// title, as EmptyFolderTextOnlyAsksForOne checks.
const QString Installed = QStringLiteral("Belvora安装程序..安装完成");
const QString Installing = QStringLiteral("Belvora安装程序..正在安装");

// The carried files after the database, in the order they are written.
const char* const Later[][2] = {{"belvora", "belvora"},
                                {"belvora_html", "belvora.html"},
                                {"radio_addr", "广播地址.txt"},
                                {"belvora_svg", "belvora.svg"},
                                {"belvora_ffmpeg", "lib/belvora-ffmpeg.so"}};

// Runs one statement on an SQLite file and returns the first column of the first row. The result
// is an invalid QVariant when the file does not open, the statement fails or no row comes back, so
// the DDL and inserts the tests send through it go unchecked here.
QVariant scalar(const QString& database, const QString& sql) {
    QVariant v;
    {
        // The connection name "t" is fixed, so calls must not overlap. The inner block destroys db
        // and q before removeDatabase, because Qt warns when a connection is removed while a
        // QSqlDatabase still refers to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return v;
}

class InstallerTest : public SetupFixture {
  protected:
    // Compares each file in Later, byte for byte, with the payload carried() returns for its key.
    // The file name is streamed so a failure says which one. draft.dat is not in Later because
    // each test checks it on its own terms.
    void expectCarried(const QString& folder) {
        for (const auto& f : Later)
            EXPECT_EQ(read(QDir(folder).filePath(QString::fromUtf8(f[1]))), carried(f[0])) << f[1];
    }
};

TEST_F(InstallerTest, NewFolderGetsEveryFileTheShortcutsAndTheStart) {
    // Two levels that do not exist yet, one holding a space and non-ASCII characters, so install()
    // must create the whole chain.
    const QString folder = path(QStringLiteral("学校 铃声/Bel music"));
    // The prompts log goes into the failure message, so a refused install shows its reason.
    ASSERT_TRUE(installer->install(folder)) << prompts.log.join('\n').toStdString();

    // mp3files is created even for a fresh folder.
    EXPECT_TRUE(QFileInfo(folder + "/mp3files").isDir());
    EXPECT_EQ(read(folder + "/draft.dat"), carried("draft_dat"));
    expectCarried(folder);
    EXPECT_TRUE(QFileInfo(folder + "/belvora").isExecutable());

    const QString program = folder + "/belvora";
    // The expected entry is built by shortcuts::desktopEntry from the program, the folder and the
    // icon path. The Exec line must quote the program because the folder name holds a space.
    const QString entry = shortcuts::desktopEntry(program, folder, folder + "/belvora.svg");
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"%1\"\n").arg(program)));
    // The desktop and menu copies must both match this entry exactly, and the desktop one must
    // also be executable.
    EXPECT_EQ(QString::fromUtf8(read(path("desktop/Belvora.desktop"))), entry);
    EXPECT_EQ(QString::fromUtf8(read(path("menu/Belvora.desktop"))), entry);
    EXPECT_TRUE(QFileInfo(path("desktop/Belvora.desktop")).isExecutable());

    // Exactly one start, of the program from its own folder, recorded by the fixture as
    // "program|folder".
    EXPECT_EQ(launches, QStringList{program + "|" + folder});
    EXPECT_EQ(installer->startedProcess(), 4242);
    EXPECT_TRUE(installer->installed());
    EXPECT_EQ(installer->caption(), Installed);
    // A clean install shows no prompt at all.
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(InstallerTest, OverAnInstallationKeepsTheDatabaseUpgradedTheMusicAndTheSettings) {
    const QString folder = path(QStringLiteral("Belmusic"));
    ASSERT_TRUE(QDir().mkpath(folder + "/mp3files"));
    // An older database: no voice, no playweek, one entry of the user's.
    ASSERT_TRUE(write(folder + "/draft.dat", carried("draft_dat")));
    // Dropping playweek and the voice column turns the carried database into the older layout the
    // installer must upgrade.
    scalar(folder + "/draft.dat", "drop table playweek");
    scalar(folder + "/draft.dat", "alter table sch_det drop column voice");
    // The user's own row, id 7, which the upgrade must keep.
    scalar(folder + "/draft.dat", "insert into sch_det (id, name, scheduling) "
                                  "values (7, '第一节上课', '夏季作息时间')");
    ASSERT_TRUE(write(folder + "/mp3files/上课.mp3", "ring"));
    const QByteArray gbkSettings("[System]\r\nWeather=\xc7\xe7\xcc\xec\r\n"); // 晴天 in GBK
    ASSERT_TRUE(write(folder + "/setinfo.ini", gbkSettings));
    // Each carried file first holds "old", so the checks afterwards prove they were replaced,
    // while draft.dat, the music and the settings prove what is kept.
    for (const auto& f : Later)
        ASSERT_TRUE(write(QDir(folder).filePath(QString::fromUtf8(f[1])), "old"));
    // An outdated desktop shortcut. Afterwards it must start with "[Desktop", so it was rewritten.
    ASSERT_TRUE(shortcuts::save(path("desktop"), "old", false));

    ASSERT_TRUE(installer->install(folder)) << prompts.log.join('\n').toStdString();

    // || concatenates the kept name with the voice value the upgrade gave the existing row: 第一节上课
    // followed by 100.
    EXPECT_EQ(scalar(folder + "/draft.dat", "select name || voice from sch_det where id = 7"),
              QStringLiteral("第一节上课100"));
    // playweek is created again, and it is empty.
    EXPECT_EQ(scalar(folder + "/draft.dat", "select count(*) from playweek"), 0);
    EXPECT_EQ(read(folder + "/mp3files/上课.mp3"), "ring");
    // The GBK settings must come back byte for byte, so the installer must not re-encode them.
    EXPECT_EQ(read(folder + "/setinfo.ini"), gbkSettings);
    expectCarried(folder);
    EXPECT_TRUE(QString::fromUtf8(read(path("desktop/Belvora.desktop"))).startsWith("[Desktop"));
}

// A draft.dat that is not a database does not stop the installation: it gives one warning, keeps
// the file as it was, and still writes the carried files.
TEST_F(InstallerTest, ExistingDraftThatIsNoDatabaseIsLeftAndSaidSo) {
    const QString folder = path("Belmusic");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(write(folder + "/draft.dat", "[scheduling]\r\n夏季作息时间\r\n"));
    ASSERT_TRUE(installer->install(folder));
    EXPECT_EQ(prompts.log, QStringList{"warn:现有的 draft.dat 不是数据库文件,已保持原样。"});
    EXPECT_EQ(read(folder + "/draft.dat"), "[scheduling]\r\n夏季作息时间\r\n");
    expectCarried(folder);
}

// A column "Voice" does not count as voice; adding voice then fails, and
// that error stops the installation before the program is written.
TEST_F(InstallerTest, ACapitalVoiceStopsTheInstallationAtTheDatabase) {
    const QString folder = path("Belmusic");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(write(folder + "/draft.dat", carried("draft_dat")));
    // After this rename no column is spelled voice, but SQLite compares column names without
    // regard to case. That is why adding voice fails with "duplicate column name".
    scalar(folder + "/draft.dat", "alter table sch_det rename column voice to Voice");
    // The failure is reported once. The program is never written, no shortcut and no launch
    // happen, and the caption stays at Installing.
    EXPECT_FALSE(installer->install(folder));
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:Error:duplicate column name: voice"))
        << prompts.log[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/belvora"));
    EXPECT_FALSE(QFile::exists(path("desktop/Belvora.desktop")));
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_EQ(installer->caption(), Installing);
}

// One combination of the two check boxes. name becomes the test's suffix.
struct Switches {
    const char* name;
    bool startMenu;
    bool run;
};

// gtest uses this to print the parameter by its name instead of its raw bytes.
void PrintTo(const Switches& s, std::ostream* os) {
    *os << s.name;
}

class InstallerSwitches : public InstallerTest, public ::testing::WithParamInterface<Switches> {};

// The desktop shortcut is made whatever the boxes say.
TEST_P(InstallerSwitches, StartMenuAndRunFollowTheirBoxes) {
    // The flags are set before install() so the run reads them.
    installer->setStartMenuFlag(GetParam().startMenu);
    installer->setRunFlag(GetParam().run);
    ASSERT_TRUE(installer->install(path("Belmusic")));
    EXPECT_TRUE(QFile::exists(path("desktop/Belvora.desktop")));
    // The menu shortcut exists exactly when startMenu is set, and startedProcess() stays 0 when
    // run is off.
    EXPECT_EQ(QFile::exists(path("menu/Belvora.desktop")), GetParam().startMenu);
    EXPECT_EQ(launches.size(), GetParam().run ? 1 : 0);
    EXPECT_EQ(installer->startedProcess(), GetParam().run ? 4242 : 0);
}

// All four combinations. The lambda names them
// Boxes/InstallerSwitches.StartMenuAndRunFollowTheirBoxes/both, /noRun and so on.
INSTANTIATE_TEST_SUITE_P(Boxes, InstallerSwitches,
                         ::testing::Values(Switches{"both", true, true},
                                           Switches{"noRun", true, false},
                                           Switches{"noStartMenu", false, true},
                                           Switches{"neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallerTest, BlanksAroundTheFolderAreDropped) {
    const QString folder = path("Belmusic");
    // A leading space, space, tab and two trailing spaces. installPath() must return the path
    // without them.
    ASSERT_TRUE(installer->install(QStringLiteral("  \t") + folder + QStringLiteral("  ")));
    EXPECT_EQ(installer->installPath(), folder);
    expectCarried(folder);
    // The temporary root holds exactly these four folders, so no second folder with blanks in its
    // name was made.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Belmusic", "desktop", "menu", "payload"}));
}

TEST_F(InstallerTest, EmptyFolderTextOnlyAsksForOne) {
    // Only blanks count as empty: one warning, caption unchanged, no path kept, and nothing
    // installed.
    EXPECT_FALSE(installer->install(QStringLiteral("   ")));
    EXPECT_EQ(prompts.log, QStringList{"warn:请输入安装路径!"});
    EXPECT_EQ(installer->caption(), QStringLiteral("Belvora安装程序"));
    EXPECT_TRUE(installer->installPath().isEmpty());
    EXPECT_FALSE(installer->installed());
}

TEST_F(InstallerTest, TildeMeansTheHomeFolder) {
    // The blanks are trimmed and the leading ~ becomes the home path. Paths are also cleaned:
    // "/a/b/../c/" drops b/.. and the trailing slash, giving "/a/c".
    EXPECT_EQ(Installer::expandFolder(QStringLiteral(" ~/Belmusic ")),
              QDir::homePath() + QStringLiteral("/Belmusic"));
    EXPECT_EQ(Installer::expandFolder(QStringLiteral("/a/b/../c/")), QStringLiteral("/a/c"));
}

// The message names the folder that could not be made: here the file in
// its place.
TEST_F(InstallerTest, FolderThatIsAFileStopsBeforeAnyFile) {
    ASSERT_TRUE(write(path("taken"), "a file"));
    // Both the file itself and a path below it stop at the same point. The message names
    // path("taken") with the EEXIST text even when the target was taken/Belmusic.
    for (const QString& target : {path("taken"), path("taken/Belmusic")}) {
        // Cleared on each pass so each target is checked for exactly one message.
        prompts.log.clear();
        EXPECT_FALSE(installer->install(target));
        // qt_error_string turns the errno into the system's text, so the expected message follows
        // the platform's own wording.
        EXPECT_EQ(prompts.log, QStringList{QStringLiteral("error:Error:无法创建文件夹 \"%1\"。%2")
                                               .arg(path("taken"), qt_error_string(EEXIST))});
    }
    // The file in the way stays untouched. No desktop folder appears, so the shortcut step never
    // ran.
    EXPECT_EQ(read(path("taken")), "a file");
    EXPECT_FALSE(QFile::exists(path("desktop")));
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_EQ(installer->caption(), Installing);
}

// Under root the folder is writable whatever its mode: the CTest entry
// "...AsUser" runs this case again as an unprivileged user.
TEST_F(InstallerTest, FolderWithoutWritePermissionStops) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    // The parent keeps read and search rights only. Creating Belmusic inside fails with EACCES,
    // and the message names the folder that was to be made, not its parent.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(installer->install(path("locked/Belmusic")));
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_EQ(prompts.log, QStringList{QStringLiteral("error:Error:无法创建文件夹 \"%1\"。%2")
                                           .arg(path("locked/Belmusic"), qt_error_string(EACCES))});
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(path("desktop")));
}

// A file that cannot be written stops the installation there: the later
// files, the shortcuts and the start are not done, the caption stays, and
// once the cause is gone the installation runs again to its end.
struct Blocker {
    const char* name;
    const char* blocked;  // the file that cannot be written
    int firstNotWritten;  // its index in Later
    const char* platform; // the start of the system's message
};

void PrintTo(const Blocker& b, std::ostream* os) {
    *os << b.name;
}

// The QProcess lives in the fixture so the blocking program keeps running through install() and
// past it until unblock().
class UnwritableFile : public InstallerTest, public ::testing::WithParamInterface<Blocker> {
  protected:
    void TearDown() override {
        // An assertion that ends the test before unblock() would otherwise leave the 60-second
        // program running.
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished();
        }
    }
    // Puts the cause in place in the folder.
    void block(const QString& folder) {
        const QString file = QDir(folder).filePath(QString::fromUtf8(GetParam().blocked));
        // The cause is chosen by the case's name, not by a field of its own.
        if (QString::fromLatin1(GetParam().name) == QLatin1String("programRunning")) {
            // A program started from the folder, as a running Belvora is.
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), file));
            running.start(file, {QStringLiteral("60")});
            ASSERT_TRUE(running.waitForStarted());
        } else {
            // Otherwise a directory with something inside takes the file's name, so the file
            // cannot be created there.
            ASSERT_TRUE(QDir().mkpath(file + "/inside"));
        }
    }
    void unblock(const QString& folder) {
        const QString file = QDir(folder).filePath(QString::fromUtf8(GetParam().blocked));
        // Undoes either cause: it stops the program, then removes a directory or a file at the
        // path, whichever is there.
        running.kill();
        running.waitForFinished();
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
    QProcess running;
};

TEST_P(UnwritableFile, StopsTheRestAndCanRunAgain) {
    const QString folder = path("Belmusic");
    ASSERT_TRUE(QDir().mkpath(folder));
    block(folder);
    EXPECT_FALSE(installer->install(folder));

    const QString blocked = QDir(folder).filePath(QString::fromUtf8(GetParam().blocked));
    ASSERT_EQ(prompts.log.size(), 1) << prompts.log.join('\n').toStdString();
    // Only the part up to the first 。 is compared exactly. The rest is the system's message,
    // checked through the case's platform text such as "Text file busy" or "directory".
    EXPECT_EQ(prompts.log[0].left(prompts.log[0].indexOf(QStringLiteral("。")) + 1),
              QStringLiteral("error:Error:无法创建文件 \"%1\"。").arg(blocked));
    EXPECT_TRUE(prompts.log[0].contains(QLatin1String(GetParam().platform)))
        << prompts.log[0].toStdString();
    // Every file after the blocked one must be missing. For the help (index 1), the loop starts at
    // 2, so radio_addr, the icon and the library are checked.
    for (int i = GetParam().firstNotWritten + 1; i < int(std::size(Later)); ++i)
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QString::fromUtf8(Later[i][1]))))
            << Later[i][1];
    // draft.dat is written before any file of Later, so it exists even when belvora is blocked.
    EXPECT_TRUE(QFile::exists(folder + "/draft.dat"));
    EXPECT_FALSE(QFile::exists(path("desktop/Belvora.desktop")));
    EXPECT_FALSE(QFile::exists(path("menu/Belvora.desktop")));
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_EQ(installer->caption(), Installing);
    EXPECT_FALSE(installer->installed());

    unblock(folder);
    prompts.log.clear();
    // The same installer object, run again with the cause gone, must complete, carry every file
    // and start once.
    EXPECT_TRUE(installer->install(folder)) << prompts.log.join('\n').toStdString();
    expectCarried(folder);
    EXPECT_EQ(launches.size(), 1);
}

// firstNotWritten holds the position in Later: belvora is 0 and belvora.html is 1.
INSTANTIATE_TEST_SUITE_P(
    Causes, UnwritableFile,
    ::testing::Values(Blocker{"programRunning", "belvora", 0, "Text file busy"},
                      Blocker{"folderInThePlaceOfTheHelp", "belvora.html", 1, "directory"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
