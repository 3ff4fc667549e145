#include "Installer.h"

#include "DatabaseUpgrade.h"
#include "Shortcuts.h"
#include "base/FunctionUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QString Caption = QStringLiteral("Belvora安装程序");
const QString DatabaseName = QStringLiteral("draft.dat");

// Makes the folder with every missing parent; false with the folder that
// could not be made and the system's message.
bool makeFolder(const QString& path, QString* failed, QString* why) {
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeFolder(parent, failed, why))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    const int error = errno;
    if (QFileInfo(path).isDir())
        return true;
    *failed = path;
    *why = qt_error_string(error);
    return false;
}

bool folderFails(const QString& path) {
    QString failed, why;
    if (makeFolder(path, &failed, &why))
        return false;
    reporterror(
        QStringLiteral("无法创建文件夹 \"%1\"。%2").arg(QDir::toNativeSeparators(failed), why));
    return true;
}

qint64 launchDetached(const QString& program, const QString& folder) {
    QProcess p;
    p.setProgram(program);
    p.setWorkingDirectory(folder);
    // The program just installed opens the database of its own folder, not
    // one that the installer's environment may name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("BELVORA_HOME"));
    p.setProcessEnvironment(env);
    // Nor does it keep the installer's terminal or pipes: it would die of
    // SIGPIPE on its first message once they are gone.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return p.startDetached(&pid) ? pid : 0;
}

} // namespace

const QList<PayloadFile>& payloadFiles() {
    static const QList<PayloadFile> files = {
        {"draft_dat", DatabaseName, false},
        {"belvora", QStringLiteral("belvora"), true},
        {"belvora_html", QStringLiteral("belvora.html"), false},
        {"radio_addr", QStringLiteral("广播地址.txt"), false},
        {"belvora_svg", QStringLiteral("belvora.svg"), false},
        // Read only for sounds that neither libsndfile nor libmpg123 decodes,
        // and for radio streams.
        {"belvora_ffmpeg", QStringLiteral("lib/belvora-ffmpeg.so"), false},
    };
    return files;
}

Installer::Installer(const QString& payload, QObject* parent)
    : QObject(parent), m_payload(payload), m_caption(Caption), m_launcher(&launchDetached) {}

void Installer::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

QString Installer::expandFolder(const QString& typed) {
    QString path = typed.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString Installer::programPath() const {
    return QDir(m_installPath).filePath(QStringLiteral("belvora"));
}

bool Installer::install(const QString& typedFolder) {
    if (typedFolder.trimmed().isEmpty()) {
        showwarn(QStringLiteral("请输入安装路径!"));
        return false;
    }
    setCaption(Caption + QStringLiteral("..正在安装"));
    m_installPath = expandFolder(typedFolder);
    m_imported.reset();
    m_started = 0;
    if (!filetodisk())
        return false;
    m_installed = true;
    setCaption(Caption + QStringLiteral("..安装完成"));
    if (m_imported)
        Q_EMIT importedFromWindows(*m_imported);
    if (m_run)
        m_started = m_launcher(programPath(), m_installPath);
    return true;
}

QByteArray Installer::payload(const char* resource) const {
    QFile f(m_payload + QLatin1Char('/') + QLatin1String(resource));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Installer::writeCarried(const PayloadFile& file) {
    const QString path = QDir(m_installPath).filePath(file.fileName);
    const QByteArray bytes = payload(file.resource);
    auto fail = [&path](const QString& why) {
        reporterror(
            QStringLiteral("无法创建文件 \"%1\"。%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    };
    // A program that is running, or a file that may not be written, refuses
    // to be opened for writing: the installation stops there, instead of
    // replacing the file behind the back of whoever holds it.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir()) {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return fail(probe.errorString());
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建文件夹 \"%1\"。").arg(QDir::toNativeSeparators(folder)));
    // The old file stays whole until the new one is complete.
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        return fail(f.errorString());
    QFile::Permissions p =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (file.executable)
        p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(path, p);
    return true;
}

bool Installer::placeDatabase(const std::optional<jet::Database>& windows) {
    const QString database = QDir(m_installPath).filePath(DatabaseName);
    if (windows) {
        ImportSummary summary;
        QString why;
        if (!importJet(*windows, payload(payloadFiles().first().resource), m_installPath, &summary,
                       &why)) {
            showwarn(QStringLiteral("无法导入 Windows 版的 draft.dat:%1").arg(why));
            return false;
        }
        m_imported = summary;
    } else if (!QFileInfo(database).isFile()) {
        return writeCarried(payloadFiles().first());
    } else if (!isSqlite(database)) {
        // Left as it is, as the upgrade leaves every file it cannot open;
        // said here because Belvora will not open it either.
        showwarn(QStringLiteral("现有的 draft.dat 不是数据库文件,已保持原样。"));
        return true;
    }
    const UpgradeOutcome upgraded = checktable(database);
    if (!upgraded.error.isEmpty()) {
        reporterror(upgraded.error);
        return false;
    }
    return true;
}

bool Installer::filetodisk() {
    // A database of the Windows edition is read whole before anything is
    // written: one that cannot be read leaves the folder as it was.
    std::optional<jet::Database> windows;
    const QString database = QDir(m_installPath).filePath(DatabaseName);
    if (QFileInfo(database).isFile() && jet::isJet(database)) {
        QString why;
        windows = jet::read(database, &why);
        if (!windows || !importable(*windows, &why)) {
            showwarn(QStringLiteral("现有的 draft.dat 无法作为 Windows 版的数据库导入:%1。"
                                    "安装文件夹没有改动。")
                         .arg(why));
            return false;
        }
    }
    if (folderFails(m_installPath) ||
        folderFails(QDir(m_installPath).filePath(QStringLiteral("mp3files"))))
        return false;
    if (!placeDatabase(windows))
        return false;
    for (qsizetype i = 1; i < payloadFiles().size(); ++i)
        if (!writeCarried(payloadFiles()[i]))
            return false;
    addlink();
    return true;
}

void Installer::setShortcutFolders(const QString& desktop, const QString& applications) {
    m_desktopFolder = desktop;
    m_applicationsFolder = applications;
}

QString Installer::desktopFolder() const {
    return m_desktopFolder.isEmpty() ? shortcuts::desktopFolder() : m_desktopFolder;
}

QString Installer::applicationsFolder() const {
    return m_applicationsFolder.isEmpty() ? shortcuts::applicationsFolder() : m_applicationsFolder;
}

void Installer::addlink() {
    const QString entry = shortcuts::desktopEntry(
        programPath(), m_installPath, QDir(m_installPath).filePath(QStringLiteral("belvora.svg")));
    if (m_desktop)
        shortcuts::save(desktopFolder(), entry, true);
    if (m_startMenu)
        shortcuts::save(applicationsFolder(), entry, false);
}
