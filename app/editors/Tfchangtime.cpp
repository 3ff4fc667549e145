/*
 * Applies the dialog's choice to today's grid. Advance and delay shift today's entries by the spin
 * value through the TimeShift kept between clicks, while restore asks the host to reload from the
 * stored timetable. The combo index is read directly as an Action, so the combo's items must stay
 * in that order. Each programmatic show resets the shift.
 */
#include "Tfchangtime.h"
#include "ui_Tfchangtime.h"

#include "EditorHost.h"
#include "base/FunctionUnit.h"

#include <QShowEvent>

namespace {
enum Action { Advance = 0, Delay = 1, Restore = 2 };
}

Tfchangtime::Tfchangtime(EditorHost& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfchangtime>()), m_host(host) {
    ui->setupUi(this);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &Tfchangtime::ComboBox1Change);
    connect(ui->Button1, &QPushButton::clicked, this, &Tfchangtime::Button1Click);
}

Tfchangtime::~Tfchangtime() = default;

void Tfchangtime::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tfchangtime::FormShow() {
    m_shift.reset();
}

void Tfchangtime::ComboBox1Change() {
    // Restore takes no amount, so the spin box is disabled only for it.
    ui->SpinEdit1->setEnabled(ui->ComboBox1->currentIndex() != Restore);
}

void Tfchangtime::Button1Click() {
    const int n = ui->SpinEdit1->value();
    switch (ui->ComboBox1->currentIndex()) {
    case Advance:
        // Advancing is a shift by the negated amount; for example, advancing by 5 passes -5.
        m_shift.shift(m_host.todayGrid(), -n);
        break;
    case Delay:
        m_shift.shift(m_host.todayGrid(), n);
        break;
    case Restore:
        m_host.timetableChanged();
        showinfo(QStringLiteral("作息表时间已还原!"));
        // Restore returns before the played check and the shift report, which apply only to a
        // shift.
        return;
    default:
        return;
    }
    // After a shift, the host rechecks which entries have played before the report is shown.
    m_host.chkhaveplayed();
    showinfo(m_shift.report());
}
