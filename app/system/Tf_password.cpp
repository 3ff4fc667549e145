/*
 * Provides the password dialog that administrative actions show first. The first instance
 * constructed registers itself in a file-level pointer, so askPassword reuses it. ask resets the
 * box through FormShow, centres the dialog on its screen, runs it modally and returns m_verified.
 * Only Button1Click sets m_verified, and only after PasswordStore accepts the typed text. A wrong
 * entry beeps, shows an error in Label1 and clears the box for another try.
 */
#include "Tf_password.h"
#include "ui_Tf_password.h"

#include "system/PasswordStore.h"

#include <QApplication>
#include <QScreen>

namespace {
// The first prompt constructed. Its destructor clears it again, so askPassword stops using a
// dialog once that dialog is gone.
Tf_password* programPrompt = nullptr;
}

Tf_password::Tf_password(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_password>()),
      m_beeper([] { QApplication::beep(); }) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(190, 99);
    // Enter in Edit1 reaches Button1 as the dialog's default button.
    connect(ui->Button1, &QPushButton::clicked, this, &Tf_password::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Later instances leave the registration alone, so askPassword keeps using the first one.
    if (!programPrompt)
        programPrompt = this;
}

Tf_password::~Tf_password() {
    if (programPrompt == this)
        programPrompt = nullptr;
}

void Tf_password::setBeeper(std::function<void()> beeper) {
    m_beeper = std::move(beeper);
}

bool Tf_password::ask() {
    FormShow();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The result code of exec is ignored. Both accept (right password) and reject (Button2 or the
    // close button) end up here, and m_verified tells them apart.
    exec();
    return m_verified;
}

bool Tf_password::askPassword() {
    if (programPrompt)
        return programPrompt->ask();
    // This temporary prompt registers itself as the program's prompt while it lives, and its
    // destructor unregisters it when the call returns.
    Tf_password prompt;
    return prompt.ask();
}

void Tf_password::FormShow() {
    ui->Label1->setText(QStringLiteral("初始密码为空"));
    // Cleared on every showing, so a verification from an earlier showing never counts for this
    // one.
    m_verified = false;
    ui->Edit1->clear();
    ui->Edit1->setFocus();
}

void Tf_password::Button1Click() {
    if (PasswordStore().verify(ui->Edit1->text())) {
        m_verified = true;
        accept();
        return;
    }
    // An empty beeper set through setBeeper makes a wrong entry silent.
    if (m_beeper)
        m_beeper();
    ui->Label1->setText(QStringLiteral("密码错误 !!!"));
    ui->Edit1->clear();
    ui->Edit1->setFocus();
}
