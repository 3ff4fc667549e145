#include "Tfaddholiday.h"
#include "ui_Tfaddholiday.h"

#include "HolidayRows.h"
#include "base/Clock.h"

#include <QShowEvent>

Tfaddholiday::Tfaddholiday(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfaddholiday>()) {
    ui->setupUi(this);
    m_proposed = appclock().now().date();
    ui->cxDateEdit1->setDate(m_proposed);
    connect(ui->Button1, &QPushButton::clicked, this, &Tfaddholiday::Button1Click);
}

Tfaddholiday::~Tfaddholiday() = default;

void Tfaddholiday::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tfaddholiday::FormShow() {
    // The program runs for weeks: propose today, not the day it started,
    // but keep a date the user picked.
    if (ui->cxDateEdit1->date() == m_proposed) {
        m_proposed = appclock().now().date();
        ui->cxDateEdit1->setDate(m_proposed);
    }
}

void Tfaddholiday::Button1Click() {
    HolidayRows::addholiday(ui->cxDateEdit1->date(), ui->CheckBox1->isChecked(),
                               ui->Edit1->text());
}
