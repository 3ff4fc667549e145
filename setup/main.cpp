// belsetup: installs Belvora into a folder of the user's choice.
//
//   belsetup                     the installer's window
//   belsetup --install FOLDER    the same installation without anybody at the
//            [--no-start-menu]   screen: the window's controls are filled in,
//            [--no-run]          its install button pressed, the messages go
//            [--map-path W=L]    to stderr and every question is answered No;
//                                --map-path maps the Windows paths of a
//                                database brought over from the Windows edition
//                                (prefix W onto folder L). The exit status is 0
//                                once the installation is complete.
#include "Installer.h"
#include "PathMapping.h"
#include "TForm1.h"
#include "base/FunctionUnit.h"
#include "shell/MessageBoxPrompter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool unattended(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--install") == 0 || std::strncmp(argv[i], "--install=", 10) == 0)
            return true;
    return false;
}

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void mapPaths(const QString& database, const QString& option) {
    const qsizetype eq = option.lastIndexOf(QLatin1Char('='));
    if (eq <= 0)
        return;
    const QList<PathChange> changes =
        planPathMapping(database, option.left(eq), option.mid(eq + 1));
    QTextStream out(stdout);
    for (const PathChange& c : changes)
        out << "belsetup: " << c.table << ' ' << c.id << ": " << c.before << " -> " << c.after
            << (c.fits ? "" : " (too long, left)") << Qt::endl;
    QString why;
    if (!applyPathMapping(database, changes, &why))
        reporterror(why);
}

} // namespace

int main(int argc, char** argv) {
    const bool quiet = unattended(argc, argv);
    // Nothing is shown when nobody is at the screen.
    if (quiet && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!haveDisplay()) {
        std::fputs("belsetup: no display to show the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set); use --install FOLDER to install without one\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("belsetup"));
    QApplication::setApplicationVersion(QStringLiteral(BELVORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Installs Belvora into a folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption install(QStringLiteral("install"),
                                     QStringLiteral("Install into <folder> without the window."),
                                     QStringLiteral("folder"));
    const QCommandLineOption noStartMenu(QStringLiteral("no-start-menu"),
                                         QStringLiteral("No shortcut in the applications menu."));
    const QCommandLineOption noRun(QStringLiteral("no-run"),
                                   QStringLiteral("Do not start Belvora afterwards."));
    const QCommandLineOption mapPath(
        QStringLiteral("map-path"),
        QStringLiteral("After bringing over a Windows database, map the Windows prefix onto "
                       "the Linux folder."),
        QStringLiteral("windows=folder"));
    parser.addOptions({install, noStartMenu, noRun, mapPath});
    parser.process(app);

    // BELVORA_PROMPTER=stderr, or an installation without the window, prints
    // the messages and answers every question No.
    std::unique_ptr<MessageBoxPrompter> boxes;
    if (!quiet && qEnvironmentVariable("BELVORA_PROMPTER") != QLatin1String("stderr")) {
        boxes = std::make_unique<MessageBoxPrompter>();
        setprompter(boxes.get());
    }

    Installer installer;
    TForm1 form(installer);
    if (!quiet) {
        form.show();
        const int rc = app.exec();
        setprompter(nullptr);
        return rc;
    }

    if (parser.isSet(mapPath))
        form.setPathMapper(
            [&](const QString& database, int) { mapPaths(database, parser.value(mapPath)); });
    form.preset(parser.value(install), !parser.isSet(noStartMenu), !parser.isSet(noRun));
    form.btnnextClick();
    QTextStream out(stdout);
    if (!installer.installed())
        return 1;
    out << "belsetup: installed in " << installer.installPath() << Qt::endl;
    if (installer.startedProcess())
        out << "belsetup: started belvora, process " << installer.startedProcess() << Qt::endl;
    return 0;
}
