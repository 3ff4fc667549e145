#pragma once

#include "JetImport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The files the installer carries, in the order it writes them.
struct PayloadFile {
    const char* resource; // name among the carried files
    QString fileName;     // name in the install folder
    bool executable;
};
// The template database comes first: it is written only where the folder
// holds no draft.dat.
const QList<PayloadFile>& payloadFiles();

// Installs Belvora into a folder: the work of belsetup's window without the
// window. The carried files are read from a folder of resources (":/file"
// in belsetup, any folder in a test).
class Installer : public QObject {
    Q_OBJECT
  public:
    explicit Installer(const QString& payload = QStringLiteral(":/file"),
                       QObject* parent = nullptr);

    // The install folder as an absolute path; empty until a folder is chosen
    // or an installation starts.
    QString installPath() const { return m_installPath; }
    void setInstallPath(const QString& folder) { m_installPath = folder; }

    // A desktop shortcut is always made: no control clears the flag.
    bool desktopFlag() const { return m_desktop; }
    void setDesktopFlag(bool on) { m_desktop = on; }
    bool startMenuFlag() const { return m_startMenu; }
    void setStartMenuFlag(bool on) { m_startMenu = on; }
    bool runFlag() const { return m_run; }
    void setRunFlag(bool on) { m_run = on; }

    bool installed() const { return m_installed; }
    // The window's caption: ready, installing, or installation complete.
    QString caption() const { return m_caption; }

    // The install command with the folder as typed: blanks around it are
    // dropped, "~" stands for the home folder. Writes every file, makes the
    // shortcuts and starts the program when the run flag is set. A message
    // says what stopped it; then it can run again.
    bool install(const QString& typedFolder);

    // Writes the carried files into the install folder, keeping and upgrading
    // (or bringing over from the Windows edition) an existing draft.dat, then
    // makes the shortcuts. Stops at the first file that cannot be written.
    bool filetodisk();
    // The desktop entries, into the folders below. Failures are not reported.
    void addlink();

    // Where addlink() puts the shortcuts; the user's folders unless set.
    void setShortcutFolders(const QString& desktop, const QString& applications);
    QString desktopFolder() const;
    QString applicationsFolder() const;

    // Starts the installed program without waiting; returns its process id,
    // or 0 when it could not be started.
    using Launcher = std::function<qint64(const QString& program, const QString& folder)>;
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    qint64 startedProcess() const { return m_started; }

    // What the last installation brought over from the Windows edition.
    const std::optional<ImportSummary>& imported() const { return m_imported; }

    // The absolute folder meant by a typed text.
    static QString expandFolder(const QString& typed);
    // The program's path in the install folder.
    QString programPath() const;

  Q_SIGNALS:
    void captionChanged(const QString& caption);
    // After an import from the Windows edition, once every file is written
    // and before the program starts: the place to show the summary and to
    // map the Windows paths.
    void importedFromWindows(const ImportSummary& summary);

  private:
    void setCaption(const QString& caption);
    QByteArray payload(const char* resource) const;
    bool writeCarried(const PayloadFile& file);
    bool placeDatabase(const std::optional<jet::Database>& windows);

    QString m_payload;
    QString m_installPath;
    bool m_desktop = true;
    bool m_startMenu = true;
    bool m_run = true;
    bool m_installed = false;
    QString m_caption;
    QString m_desktopFolder;
    QString m_applicationsFolder;
    Launcher m_launcher;
    qint64 m_started = 0;
    std::optional<ImportSummary> m_imported;
};
