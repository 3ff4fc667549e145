/*
 * Tests the per-user autostart entry and the settings saves that use it: how the entry's text
 * quotes an awkward program path, that GLib starts the program the entry names, how ticking and
 * unticking writes, replaces and removes the file, how a failed write is reported, and how the
 * start-hidden flag and the start volume are saved and read back. Each test gets a fresh home with
 * XDG_CONFIG_HOME pointed into it, a fresh program folder for the settings file, and a
 * ScriptedPrompter whose log records every message shown, so a test can check both the files left
 * behind and what the user was told.
 */
#include "system/Autostart.h"
#include "base/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "system/SystemSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A home of its own: XDG_CONFIG_HOME points into a fresh folder.
class AutostartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // HOME is saved too: one test changes it, and TearDown puts both variables back.
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("HOME", oldHome);
    }
    QString config() const { return home.filePath(".config"); }
    QString entry() const { return config() + "/autostart/belvora.desktop"; }
    QString read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                           : QStringLiteral("<none>");
    }
    // ASSERT inside a helper only ends the helper, so its caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void writeSettings(const QByteArray& ini) {
        QFile f(folder.file("setinfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    QTemporaryDir home;
    TempFolder folder;
    ScriptedPrompter prompts;
    QByteArray oldConfig, oldHome;
};

TEST_F(AutostartTest, TheEntryStartsTheProgramByItsPathQuotedAsTheFormatRequires) {
    struct Case {
        QString program;
        QString exec;
        QString path;
    } cases[] = {
        {"/opt/belvora/belvora", R"(Exec="/opt/belvora/belvora")", "Path=/opt/belvora"},
        {"/home/王 老师/打铃/belvora", R"(Exec="/home/王 老师/打铃/belvora")",
         "Path=/home/王 老师/打铃"},
        // ", `, $ and \ take a backslash inside the quotes, % is doubled, and
        // then every backslash is doubled for the string value.
        {R"(/srv/a"b`c$d\e%f/belvora)", R"(Exec="/srv/a\\"b\\`c\\$d\\\\e%%f/belvora")",
         R"(Path=/srv/a"b`c$d\\e%f)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // Only the header must be the first line; the other lines are looked for anywhere. In the
        // third case's Path line the only change is doubling the backslash, so d\e becomes d\\e
        // while %, quotes, backticks and $ stay as they are.
        const QStringList lines = QString::fromUtf8(Autostart::entryFor(c.program)).split('\n');
        EXPECT_EQ(lines.first(), "[Desktop Entry]");
        EXPECT_TRUE(lines.contains("Type=Application"));
        EXPECT_TRUE(lines.contains("Name=Belvora"));
        EXPECT_TRUE(lines.contains(c.exec)) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(c.path)) << lines.join('\n').toStdString();
    }
}

// GLib reads the entry as the desktops' autostart does: the program it
// starts is the one at that awkward path, in its own folder. (No "%" here:
// GLib looks for the program before it turns "%%" back into "%".)
TEST_F(AutostartTest, GLibStartsTheProgramTheEntryNames) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "no gio here";
    // A folder name with a space, quotes, $HOME, backticks and a backslash: any shell expansion or
    // bad unquoting along the way would change the folder pwd prints.
    const QString dir = home.filePath(R"(程序 "a" $HOME `b` c\d)");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString program = dir + "/belvora";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its working folder, its $0 and its argument count to BELVORA_OUT, three
    // lines in all.
    script.write(
        "#!/bin/sh\npwd > \"$BELVORA_OUT\"\nprintf '%s\\n' \"$0\" \"$#\" >> \"$BELVORA_OUT\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(Autostart::set(true, program));

    const QString out = home.filePath("out.txt");
    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BELVORA_OUT", out);
    launch.setProcessEnvironment(env);
    launch.start(gio, {"launch", entry()});
    ASSERT_TRUE(launch.waitForFinished(10000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // gio can return before the launched script has finished, so the test waits for all three
    // lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(out).count('\n') == 3; }, 5000))
        << read(out).toStdString();
    EXPECT_EQ(read(out), dir + "\n" + program + "\n0\n")
        << "the program, no arguments, in its folder";
}

TEST_F(AutostartTest, TickedWritesTheEntryUntickedRemovesIt) {
    const QString program = "/opt/belvora/belvora";
    // Removing an entry that does not exist counts as success.
    EXPECT_TRUE(Autostart::set(false, program)) << "nothing to remove is no error";
    EXPECT_FALSE(Autostart::exists());
    ASSERT_TRUE(Autostart::set(true, program));
    EXPECT_EQ(Autostart::entryPath(), entry());
    EXPECT_EQ(read(entry()).toUtf8(), Autostart::entryFor(program));
    ASSERT_TRUE(Autostart::set(true, "/usr/bin/belvora")); // replaced whole
    EXPECT_EQ(read(entry()).toUtf8(), Autostart::entryFor("/usr/bin/belvora"));
    // Hidden files are listed as well, so a leftover temporary file from the replacing write would
    // show up here.
    EXPECT_EQ(QDir(config() + "/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList("belvora.desktop"))
        << "no temporary file left behind";
    EXPECT_TRUE(Autostart::set(false, program));
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_TRUE(prompts.log.isEmpty());

    // Without XDG_CONFIG_HOME, or with a relative one, the entry lives in ~/.config.
    qputenv("HOME", home.path().toUtf8());
    // An empty XDG_CONFIG_HOME and a relative one both fall back to HOME/.config.
    for (const QByteArray& config : {QByteArray(), QByteArray("relative/config")}) {
        qputenv("XDG_CONFIG_HOME", config);
        EXPECT_EQ(Autostart::entryPath(), home.path() + "/.config/autostart/belvora.desktop");
    }
}

TEST_F(AutostartTest, AnAutostartFolderThatIsAFileIsReported) {
    ASSERT_TRUE(QDir().mkpath(config()));
    // A plain file named autostart stands where the folder must be, so the entry cannot be
    // written.
    QFile blocker(config() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Autostart::set(true, "/opt/belvora/belvora"));
    ASSERT_EQ(prompts.log.size(), 1);
    // The single error has the caption Error and names the entry's full path.
    EXPECT_TRUE(prompts.log[0].startsWith("error:Error:Unable to write to ") &&
                prompts.log[0].contains(entry()))
        << prompts.log[0].toStdString();
    // With no entry there, unticking succeeds and shows no further message.
    EXPECT_TRUE(Autostart::set(false, "/opt/belvora/belvora")) << "there is no entry to remove";
    EXPECT_EQ(prompts.log.size(), 1);
}

using SettingsSaveTest = AutostartTest;

TEST_F(SettingsSaveTest, TheAutorunSaveCarriesTheStartHiddenSettingAndSaysSavedBothWays) {
    struct Case {
        const char* what;
        bool password, run, hidden;
        bool blocked; // the autostart folder is a file
        QStringList messages;
        const char* window;
        bool entry;
    } cases[] = {
        {"password refused", false, true, true, false, {}, "<none>", false},
        {"ticked", true, true, true, false, {"info:保存成功!"}, "1", true},
        {"unticked", true, false, false, false, {"info:保存成功!"}, "0", false},
        {"unticked, nothing there", true, false, true, false, {"info:保存成功!"}, "1", false},
        {"folder cannot be made", true, true, false, true, {"error"}, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.log.clear();
        // The settings file and the whole config folder are removed, so each case starts from
        // nothing.
        QFile::remove(folder.file("setinfo.ini"));
        QDir(config()).removeRecursively();
        if (c.blocked) {
            ASSERT_TRUE(QDir().mkpath(config()));
            // The unnamed QFile creates the empty blocking file and closes it at the end of the
            // statement.
            QFile(config() + "/autostart").open(QIODevice::WriteOnly);
        }
        SystemSettings::saveAutorun(c.run, c.hidden, "/opt/belvora/belvora",
                                    [&c] { return c.password; });
        QStringList kinds = prompts.log;
        for (QString& m : kinds)
            if (m.startsWith("error:"))
                m = "error";
        EXPECT_EQ(kinds, c.messages);
        EXPECT_EQ(IniFile(IniFile::settingsPath()).readString("system", "window", "<none>"),
                  c.window);
        EXPECT_EQ(QFileInfo(entry()).isFile(), c.entry);
    }
}

TEST_F(SettingsSaveTest, TheInitialVolumeSettingAsTheSliderShowsIt) {
    struct Case {
        QByteArray ini;
        int position;
    } cases[] = {{"", 90},
                 {"[System]\nVoice=150\n", 100},
                 {"[System]\nVoice=-5\n", 0},
                 {"[System]\nVoice=abc\n", 90},
                 {"[System]\nVoice=101\n", 100},
                 {"[System]\nVoice=37\n", 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        ASSERT_NO_FATAL_FAILURE(writeSettings(c.ini));
        EXPECT_EQ(SystemSettings::initialVolume(), c.position);
    }
    prompts.log.clear();
    // saveVolume writes Voice under System and shows the saved message once.
    ASSERT_TRUE(SystemSettings::saveVolume(55));
    EXPECT_EQ(IniFile(IniFile::settingsPath()).readInteger("System", "Voice", -1), 55);
    EXPECT_EQ(prompts.log, QStringList("info:保存成功!"));
}

} // namespace
