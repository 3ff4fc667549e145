/*
 * Builds the text of a desktop entry that starts the program in its folder, and writes such an
 * entry into a folder. desktopEntry escapes the folder and icon as plain string values, and turns
 * the program into one quoted Exec argument whose escapes are then escaped again as a string
 * value. save writes the UTF-8 text through QSaveFile, then sets the permissions, adding execute
 * bits only when asked. desktopFolder and applicationsFolder give the two Qt writable locations a
 * caller can pass to save.
 */
#include "Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace shortcuts {

namespace {

// A string value: backslashes and control characters escaped.
QString escaped(const QString& s) {
    QString out;
    // Each backslash, newline, tab and carriage return becomes a two-character escape; for
    // example, a tab becomes a backslash followed by "t".
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of Exec: quoted, with the characters that are special inside
// the quotes escaped, then escaped again as a string value; "%" doubled, as
// field codes begin with it.
QString execArgument(const QString& arg) {
    QString q;
    // The backslash goes in front of the special character. For example, /a b/x$ becomes /a b/x\$,
    // is then quoted, and after escaped() is "/a b/x\\$" in the file.
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    // Done after the loop, because "%" needs no backslash; for example, 50% becomes 50%%.
    q.replace(QLatin1Char('%'), QLatin1String("%%"));
    return escaped(QLatin1Char('"') + q + QLatin1Char('"'));
}

} // namespace

QString desktopEntry(const QString& program, const QString& folder, const QString& icon) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Belvora\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n")
        .arg(execArgument(program), escaped(folder), escaped(icon));
}

bool save(const QString& folder, const QString& entry, bool executable) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing entry as
    // it was.
    QSaveFile f(QDir(folder).filePath(QLatin1String(FileName)));
    const QByteArray bytes = entry.toUtf8();
    // A short write counts as failure; returning without commit discards the temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return false;
    QFile::Permissions p =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Runs after commit on the final name, so a false result here can still leave the new file in
    // place.
    return QFile::setPermissions(f.fileName(), p);
}

QString desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString applicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

} // namespace shortcuts
