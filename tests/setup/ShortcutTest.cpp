// The desktop entries: their text, and that a desktop really starts the
// program they name, in its folder, whatever characters the folder holds.
#include "Shortcuts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The folder holds a space, double quotes, a dollar sign, a backslash and a percent sign, and each
// is treated differently in Exec than in Path and Icon.
TEST(Shortcut, ExecIsQuotedAndEscapedPathAndIconAreStrings) {
    const QString folder = QStringLiteral("/tmp/a \"b\" $c\\d 100%");
    const QString entry =
        shortcuts::desktopEntry(folder + "/belvora", folder, folder + "/belvora.svg");
    EXPECT_EQ(entry, QStringLiteral("[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=Belvora\n"
                                    R"(Exec="/tmp/a \\"b\\" \\$c\\\\d 100%%/belvora")"
                                    "\n"
                                    R"(Path=/tmp/a "b" $c\\d 100%)"
                                    "\n"
                                    R"(Icon=/tmp/a "b" $c\\d 100%/belvora.svg)"
                                    "\n"
                                    "Terminal=false\n"));
}

TEST(Shortcut, ReplacesAnOldOneAndOnlyTheDesktopsIsExecutable) {
    QTemporaryDir dir;
    const QString desk = dir.filePath("Desktop/sub");
    // The folder Desktop/sub does not exist yet in the fresh temporary directory, so save must
    // create it before writing.
    ASSERT_TRUE(shortcuts::save(desk, "old", false));
    ASSERT_TRUE(shortcuts::save(desk, "[Desktop Entry]\n", true));
    QFile f(desk + "/Belvora.desktop");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Desktop Entry]\n");
    // The same file name is written again, replacing "old", and true sets the owner's execute bit.
    EXPECT_TRUE(f.permissions() & QFile::ExeOwner);
    // Saving with false over a file that is already executable must clear that bit, not just leave
    // it set.
    ASSERT_TRUE(shortcuts::save(desk, "[Desktop Entry]\n", false));
    EXPECT_FALSE(QFile(desk + "/Belvora.desktop").permissions() & QFile::ExeOwner);
}

// gio reads desktop entries as the desktops do. ("%" is left out of the
// folder: GLib looks for the program before it turns "%%" back into "%".)
TEST(Shortcut, ADesktopStartsTheProgramInItsFolder) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    QTemporaryDir dir;
    // A backtick, a dollar, quotes, a backslash and Han characters would each be taken apart by a
    // shell or by the entry's quoting if Exec were not escaped.
    const QString folder = dir.filePath(QStringLiteral("a \"b\" $c\\d `e` 铃声"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = dir.filePath("started");
    const QString program = folder + "/belvora";
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script records $0, the path it was started by, and its working directory, so the
        // output shows both Exec and Path. The output file sits outside the odd folder, so plain
        // single quotes suffice for it.
        script.write("#!/bin/sh\n{ printf '%s\\n' \"$0\"; pwd; } > '" + out.toUtf8() + "'\n");
    }
    // Without the owner's execute bit the script could not be started from the entry.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = shortcuts::desktopEntry(program, folder, folder + "/belvora.svg");
    ASSERT_TRUE(shortcuts::save(dir.filePath("Desktop"), entry, true));

    QProcess launch;
    // gio returns once it has started the program, so the script's output is waited for separately
    // below.
    launch.start(gio, {QStringLiteral("launch"), dir.filePath("Desktop/Belvora.desktop")});
    ASSERT_TRUE(launch.waitForFinished(20000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for up to ten seconds for the script's output file.
    while (!QFile::exists(out) && t.elapsed() < 10000)
        QThread::msleep(20);
    QThread::msleep(100); // the script writes both lines at once, but give it its moment
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), program + "\n" + folder + "\n");
}

} // namespace
