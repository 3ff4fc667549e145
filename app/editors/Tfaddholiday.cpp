#include "Tfaddholiday.h"
#include "ui_Tfaddholiday.h"

#include "HolidayRows.h"
#include "base/Clock.h"

#include <QShowEvent>

Tfaddholiday::Tfaddholiday(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfaddholiday>()) {
    ui->setupUi(this);
    ui->cxDateEdit1->setDate(appclock().now().date());
    connect(ui->Button1, &QPushButton::clicked, this, &Tfaddholiday::Button1Click);
}

Tfaddholiday::~Tfaddholiday() = default;

void Tfaddholiday::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tfaddholiday::FormShow() {
    // The program runs for weeks: propose today, not the day it started.
    ui->cxDateEdit1->setDate(appclock().now().date());
}

void Tfaddholiday::Button1Click() {
    HolidayRows::addholiday(ui->cxDateEdit1->date(), ui->CheckBox1->isChecked(),
                               ui->Edit1->text());
}
