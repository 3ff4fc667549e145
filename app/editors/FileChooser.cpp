/*
 * Supplies the default chooser built on QFileDialog, plus a process-wide slot where another
 * chooser can take its place. current() returns the installed chooser or, while none is installed,
 * one DialogChooser created on first use. That chooser remembers the last chosen folder across
 * both openFile and folder calls.
 */
#include "FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The desktop's dialogs; they start where the last choice was made.
class DialogChooser final : public FileChooser {
  public:
    QString openFile(QWidget* parent, const QString& filter) override {
        // "音频文件(*.MP3,*.WAV)|*.MP3;*.WAV": the description is shown as it
        // is, the patterns match either case.
        const QString description = filter.section(QLatin1Char('|'), 0, 0);
        QStringList patterns;
        for (const QString& p :
             filter.section(QLatin1Char('|'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Each pattern is offered in upper and lower case, so "*.MP3;*.WAV" gives "*.MP3 *.mp3
            // *.WAV *.wav"; a pattern with no letters is added only once.
            patterns << p.toUpper();
            if (p.toLower() != p.toUpper())
                patterns << p.toLower();
        }
        const QString file = QFileDialog::getOpenFileName(
            parent, QString(), m_last,
            description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
            nullptr, QFileDialog::HideNameFilterDetails);
        // A cancel leaves the starting folder as it was.
        if (!file.isEmpty())
            m_last = QFileInfo(file).absolutePath();
        return file;
    }

    QString folder(QWidget* parent) override {
        const QString dir = QFileDialog::getExistingDirectory(parent, QString(), m_last);
        if (!dir.isEmpty())
            m_last = dir;
        return dir;
    }

  private:
    QString m_last;
};

DialogChooser& dialogs() {
    static DialogChooser d;
    return d;
}

FileChooser* installed = nullptr;

} // namespace

FileChooser& FileChooser::current() {
    return installed ? *installed : dialogs();
}

// Returning the previous chooser lets a test put it back when it is done.
FileChooser* FileChooser::install(FileChooser* c) {
    FileChooser* previous = installed;
    installed = c;
    return previous;
}
