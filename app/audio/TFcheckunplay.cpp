/*
 * Dialog around UnplayableCheck. Button8 picks a folder through the replaceable m_choose and lists
 * its sound files. Button9 copies the listed names and starts the check with both buttons
 * disabled. The check's testing signal shows the current path, unplayable appends the path to
 * Memo1, and finished writes the result line and enables the buttons again.
 */
#include "TFcheckunplay.h"

#include "ui_TFcheckunplay.h"

#include <QFileDialog>

TFcheckunplay::TFcheckunplay(AudioEngine& engine, Player* player, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFcheckunplay>()), m_check(engine, player) {
    ui->setupUi(this);
    m_choose = [](QWidget* parent, const QString& start) {
        // Qt's own folder dialog offers to make a new folder.
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    connect(ui->Button8, &QPushButton::clicked, this, &TFcheckunplay::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TFcheckunplay::Button9Click);
    connect(&m_check, &UnplayableCheck::testing, this,
            [this](const QString& path) { ui->Edit1->setText(path); });
    connect(&m_check, &UnplayableCheck::unplayable, this,
            [this](const QString& path) { ui->Memo1->appendPlainText(path); });
    connect(&m_check, &UnplayableCheck::finished, this, &TFcheckunplay::checkFinished);
}

TFcheckunplay::~TFcheckunplay() = default;

void TFcheckunplay::showEvent(QShowEvent* e) {
    ui->Label1->setText(QStringLiteral("  "));
    QDialog::showEvent(e);
}

void TFcheckunplay::showFolder(const QString& folder) {
    m_folder = folder;
    ui->DefaultListBox1->clear();
    ui->DefaultListBox1->addItems(UnplayableCheck::soundfiles(folder));
    ui->Edit1->setText(folder);
}

void TFcheckunplay::Button8Click() {
    const QString chosen = m_choose(this, m_folder);
    // A cancelled dialog returns an empty string and leaves the folder and its list as they were.
    if (!chosen.isEmpty())
        showFolder(chosen);
}

void TFcheckunplay::Button9Click() {
    // Nothing happens with an empty list or while a check runs, so no second thread is started.
    if (ui->DefaultListBox1->count() == 0 || m_check.running())
        return;
    ui->Memo1->clear();
    ui->Label1->setText(QStringLiteral("  "));
    QStringList names;
    for (int i = 0; i < ui->DefaultListBox1->count(); ++i)
        names << ui->DefaultListBox1->item(i)->text();
    // One check at a time: the buttons wait until this one is done.
    ui->Button8->setEnabled(false);
    ui->Button9->setEnabled(false);
    m_check.start(m_folder, names);
}

void TFcheckunplay::checkFinished() {
    // The result depends on whether Memo1 got any path from the unplayable signal, not on the list
    // that finished carries.
    ui->Label1->setText(UnplayableCheck::resultText(!ui->Memo1->toPlainText().trimmed().isEmpty()));
    ui->Button8->setEnabled(true);
    ui->Button9->setEnabled(true);
}
