/*
 * The installer window: connects the form's controls to an Installer and shows its state. The
 * constructor sets the fonts and a fixed, centred size. It also sets up the default confirm,
 * folder-chooser and path-mapper callbacks, which the setters can replace, and keeps the two check
 * boxes in step with the Installer's flags. btnnextClick installs into the typed path. After an
 * import, showImport counts the Windows paths in draft.dat under the install path and passes them
 * to the mapper.
 */
#include "TForm1.h"
#include "ui_TForm1.h"

#include "Installer.h"
#include "PathMapping.h"
#include "TFmappath.h"
#include "base/FunctionUnit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

namespace {

bool confirmBox(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

void setPixelFont(QWidget* w, int pixels, bool bold = false) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

TForm1::TForm1(Installer& installer, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), m_installer(installer) {
    // Set before setupUi so that the controls it creates inherit the 11-pixel size; the two labels
    // are changed afterwards.
    setPixelFont(this, 11);
    ui->setupUi(this);
    setPixelFont(ui->Label1, 19);
    setPixelFont(ui->Label2, 24, true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(419, 267);
    // With no screen, the window is not moved. A 419 by 267 window has its centre at (209,133), so
    // on a screen whose available centre is (960,540) it moves to (751,407).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The default folder is Belmusic under home, shown with native separators.
    ui->edtpath->setText(QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Belmusic")));
    setWindowTitle(m_installer.caption());

    m_confirm = [this](const QString& caption, const QString& text) {
        return confirmBox(this, caption, text);
    };
    m_chooser = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    // Declining the question returns without a dialog; accepting proposes mp3files under the
    // install path as the target.
    m_mapper = [this](const QString& database, int windowsPaths) {
        if (!askyesno(QStringLiteral("铃声和音乐列表中有 %1 个 Windows 路径。"
                                     "要把它们映射到这台电脑上的文件夹吗?")
                          .arg(windowsPaths)))
            return;
        TFmappath dialog(
            database, QDir(m_installer.installPath()).filePath(QStringLiteral("mp3files")), this);
        dialog.exec();
    };

    // The boxes are filled before toggled is connected, so this copy does not write back into the
    // Installer.
    ui->chbstart->setChecked(m_installer.startMenuFlag());
    ui->chbrun->setChecked(m_installer.runFlag());
    connect(ui->chbstart, &QCheckBox::toggled, this,
            [this](bool on) { m_installer.setStartMenuFlag(on); });
    connect(ui->chbrun, &QCheckBox::toggled, this, [this](bool on) { m_installer.setRunFlag(on); });
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->btnnext, &QPushButton::clicked, this, &TForm1::btnnextClick);
    connect(ui->btnexit, &QPushButton::clicked, this, &TForm1::btnexitClick);
    connect(&m_installer, &Installer::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_installer, &Installer::importedFromWindows, this, &TForm1::showImport);
}

TForm1::~TForm1() = default;

// The boxes are already connected here, so each change of state passes on to the Installer's
// flags.
void TForm1::preset(const QString& folder, bool startMenu, bool run) {
    ui->edtpath->setText(folder);
    ui->chbstart->setChecked(startMenu);
    ui->chbrun->setChecked(run);
}

// Only the chosen install path feeds the chooser, not the text typed by hand.
void TForm1::Button1Click() {
    const QString current = m_installer.installPath();
    // The chooser starts at the install path only when it is an existing directory; that path is
    // also its title.
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString chosen = m_chooser(current, start);
    if (chosen.isEmpty())
        return;
    m_installer.setInstallPath(chosen);
    ui->edtpath->setText(chosen);
}

void TForm1::btnnextClick() {
    // The typed text is what gets installed; hiding the button after success prevents a second
    // install.
    if (m_installer.install(ui->edtpath->text()))
        ui->btnnext->hide();
}

void TForm1::btnexitClick() {
    // After installation the window closes without asking; before it, only a confirmed answer
    // closes it.
    if (m_installer.installed() ||
        m_confirm(QStringLiteral("退出安装"), QStringLiteral("确定要退出本程序的安装吗?")))
        close();
}

// Before the program starts: what came over, and the Windows paths mapped
// onto this machine if the user wants.
void TForm1::showImport(const ImportSummary& summary) {
    showinfo(summary.text());
    const QString database = QDir(m_installer.installPath()).filePath(QStringLiteral("draft.dat"));
    const int paths = countWindowsPaths(database);
    // The mapper runs only when draft.dat still holds at least one Windows path.
    if (paths > 0)
        m_mapper(database, paths);
}
