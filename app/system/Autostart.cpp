/*
 * Writes or removes the XDG autostart entry. entryPath picks the file, and entryFor builds the
 * lines: the program path is first quoted for Exec by execArgument, then escaped as a string value
 * by escapeValue. set writes the entry through QSaveFile or deletes it, and every refusal goes
 * through refused().
 */
#include "Autostart.h"

#include "base/FunctionUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// It always returns false, so callers can return its result directly.
bool refused(const QString& file, const QString& reason) {
    reporterror(
        QStringLiteral("Unable to write to %1: %2").arg(QDir::toNativeSeparators(file), reason));
    return false;
}
} // namespace

QString Autostart::entryPath() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/belvora.desktop");
}

bool Autostart::exists() {
    return QFileInfo(entryPath()).isFile();
}

QString Autostart::execArgument(const QString& program) {
    // Inside double quotes, ", `, $ and \ take a backslash; % stands for a
    // field code unless doubled.
    QString quoted;
    // Example: /opt/a$b becomes "/opt/a\$b". escapeValue then doubles the backslash, giving
    // "/opt/a\\$b" in the file, so the order of the two steps matters.
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A percent sign is doubled, so 50% is written as 50%%.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Autostart::escapeValue(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    // A leading blank would be taken for the space around "=".
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QByteArray Autostart::entryFor(const QString& program) {
    // The absolute path means the entry does not depend on the folder the program was started
    // from.
    const QString absolute = QFileInfo(program).absoluteFilePath();
    const QString lines[] = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Belvora"),
        QStringLiteral("Exec=") + escapeValue(execArgument(absolute)),
        QStringLiteral("Path=") + escapeValue(QFileInfo(absolute).absolutePath()),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    return text;
}

bool Autostart::set(bool on, const QString& program) {
    const QString path = entryPath();
    if (!on) {
        QFile entry(path);
        // A missing entry already counts as switched off.
        if (!QFileInfo(path).isFile() || entry.remove())
            return true;
        return refused(path, entry.errorString());
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return refused(path, QStringLiteral("cannot make the folder %1").arg(folder));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failure
    // leaves any old entry as it was.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return refused(path, entry.errorString());
    entry.write(entryFor(program));
    if (!entry.commit())
        return refused(path, entry.errorString());
    return true;
}
