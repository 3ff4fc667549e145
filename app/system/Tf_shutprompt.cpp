/*
 * Shows a non-modal, always-on-top warning window. prompt shows it and brings it to the front
 * without waiting, and Button1 closes it through accept.
 */
#include "Tf_shutprompt.h"
#include "ui_Tf_shutprompt.h"

Tf_shutprompt::Tf_shutprompt(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_shutprompt>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(304, 201);
    setModal(false);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

Tf_shutprompt::~Tf_shutprompt() = default;

void Tf_shutprompt::prompt() {
    show();
    raise();
    activateWindow();
}
