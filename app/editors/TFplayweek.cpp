/*
 * Dialog for adding date overrides. It proposes the application clock's date and shows the Chinese
 * name of the chosen weekday beside the combo box. Each press of the add button appends a playweek
 * row through HolidayRows.
 */
#include "TFplayweek.h"
#include "ui_TFplayweek.h"

#include "HolidayRows.h"
#include "base/Clock.h"

#include <QShowEvent>

TFplayweek::TFplayweek(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFplayweek>()) {
    ui->setupUi(this);
    m_proposed = appclock().now().date();
    ui->cxDateEdit1->setDate(m_proposed);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TFplayweek::ComboBox1Change);
    connect(ui->Button1, &QPushButton::clicked, this, &TFplayweek::Button1Click);
}

TFplayweek::~TFplayweek() = default;

void TFplayweek::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows made by the program, not ones sent by the window system, refresh the proposal.
    if (!e->spontaneous())
        FormShow();
}

void TFplayweek::FormShow() {
    // The program runs for weeks: propose today, not the day it started,
    // but keep a date the user picked.
    if (ui->cxDateEdit1->date() == m_proposed) {
        m_proposed = appclock().now().date();
        ui->cxDateEdit1->setDate(m_proposed);
    }
    ComboBox1Change();
}

void TFplayweek::ComboBox1Change() {
    ui->Label3->setText(HolidayRows::chinesename(ui->ComboBox1->currentText()));
}

void TFplayweek::Button1Click() {
    // The result is ignored, and the dialog stays open for the next date.
    HolidayRows::addplayweek(ui->cxDateEdit1->date(), ui->ComboBox1->currentText());
}
