/*
 * Dialog that asks for a timetable name and passes it to Timetables, which creates or copies a
 * timetable depending on the dialog's mode. The title follows the mode, and the name field is
 * cleared on each show made by the program.
 */
#include "TFschedul_add.h"
#include "ui_TFschedul_add.h"

#include "Timetables.h"

#include <QShowEvent>

TFschedul_add::TFschedul_add(Timetables& timetables, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFschedul_add>()), m_timetables(timetables) {
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TFschedul_add::Button1Click);
}

TFschedul_add::~TFschedul_add() = default;

void TFschedul_add::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFschedul_add::FormShow() {
    ui->Edit1->clear();
    setWindowTitle(m_mode == Mode::Create ? QStringLiteral("建立新的作息时间表")
                                          : QStringLiteral("复制新的作息时间表"));
    ui->Edit1->setFocus();
}

void TFschedul_add::Button1Click() {
    const QString name = ui->Edit1->text();
    const auto outcome =
        m_mode == Mode::Create ? m_timetables.create(name) : m_timetables.copy(name);
    // Only a Done outcome emits added(); on any other outcome the typed name stays in the field
    // for another try.
    if (outcome == Timetables::Outcome::Done)
        Q_EMIT added();
}
