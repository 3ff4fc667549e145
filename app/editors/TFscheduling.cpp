/*
 * Drives the timetable dialog. A read-only grid over the shared Q_mp3 query shows the entries of
 * the timetable named in the drop-down, and each time that name changes, Q_mp3 is reloaded through
 * Timetables::getgriddata. The drop-down is filled from Timetables::names and preselects the index
 * the host reports. Creating, copying and editing go through a name dialog and an entry editor
 * that the owner hands in after construction; until then those buttons return at once. A name
 * dialog's added signal refills the drop-down.
 */
#include "TFscheduling.h"
#include "ui_TFscheduling.h"

#include "EditorHost.h"
#include "EntryGridModel.h"
#include "TFschedul_add.h"
#include "Tfschplaymp3.h"
#include "Timetables.h"
#include "data/EntryQuery.h"
#include "data/TDM.h"
#include "base/FunctionUnit.h"

#include <QShowEvent>

TFscheduling::TFscheduling(Timetables& timetables, EditorHost& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFscheduling>()), m_timetables(timetables),
      m_host(host) {
    ui->setupUi(this);
    m_model = new EntryGridModel(this);
    m_model->setSourceModel(TDM::DM()->Q_mp3);
    m_model->setReadOnly(true);
    m_model->setProtected(false);
    ui->DBGridEh1->setEntryModel(m_model);
    ui->DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging a row in the grid marks the data manager's data as changed.
    connect(ui->DBGridEh1, &EntryGrid::rowMoved, TDM::DM(), &TDM::markDataChanged);

    connect(ui->ComboBox1, &QComboBox::activated, this, &TFscheduling::ComboBox1Change);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFscheduling::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFscheduling::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFscheduling::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TFscheduling::BitBtn4Click);
}

TFscheduling::~TFscheduling() = default;

void TFscheduling::setNameDialog(TFschedul_add* dialog) {
    m_nameDialog = dialog;
    if (dialog)
        connect(dialog, &TFschedul_add::added, this, &TFscheduling::getlist);
}

void TFscheduling::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows caused by show or exec refill the dialog; a spontaneous show from the window
    // system, such as restoring it, keeps the current selection.
    if (!e->spontaneous())
        FormShow();
}

QString TFscheduling::shownName() const {
    return ui->ComboBox1->currentText().trimmed();
}

void TFscheduling::getlist() {
    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(m_timetables.names());
    // An index beyond the list leaves nothing selected.
    const int i = m_host.selectedIndex();
    // For example, if the host reports index 3 and there are only two names, 3 is not below 2, so
    // the index becomes -1 and shownName is empty.
    ui->ComboBox1->setCurrentIndex(i < ui->ComboBox1->count() ? i : -1);
}

void TFscheduling::deleterow(int row) {
    Timetables::deleterow(row);
}

void TFscheduling::FormShow() {
    getlist();
    // This runs after getlist so the grid follows the name that getlist just selected; with
    // nothing selected, an empty name is passed.
    Timetables::getgriddata(shownName());
}

void TFscheduling::ComboBox1Change() {
    Timetables::getgriddata(shownName());
}

void TFscheduling::openNameDialog(int mode) {
    if (!m_nameDialog)
        return;
    m_nameDialog->setMode(TFschedul_add::Mode(mode));
    // exec blocks until the name dialog closes, and its added signal may call getlist several
    // times while it is open.
    m_nameDialog->exec();
    // The drop-down may have been refilled meanwhile.
    Timetables::getgriddata(shownName());
}

void TFscheduling::BitBtn1Click() {
    openNameDialog(int(TFschedul_add::Mode::Create));
}

void TFscheduling::BitBtn2Click() {
    openNameDialog(int(TFschedul_add::Mode::Copy));
}

void TFscheduling::BitBtn3Click() {
    const QString name = shownName();
    if (!askyesno(QStringLiteral("真的要删除 ＂") + name + QStringLiteral("＂ 作息时间表吗？")))
        return;
    // If the removal fails, the drop-down and grid keep showing the name that was not removed.
    if (!m_timetables.remove(name))
        return;
    getlist();
    // This overrides the host's index that getlist applied, because that index may now point past
    // the shortened list; the first remaining timetable is shown instead.
    ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() > 0 ? 0 : -1);
    Timetables::getgriddata(shownName());
}

void TFscheduling::BitBtn4Click() {
    if (!m_editor)
        return;
    const QString name = ui->ComboBox1->currentText();
    // The editor runs modally, so the check below sees the state after it has closed.
    m_editor->execute(name);
    // Today's grid is rebuilt only when the edited timetable is in force.
    TDM* dm = TDM::DM();
    // The untrimmed drop-down text is compared with the host's selector text, while the grid is
    // reloaded under the trimmed name.
    if (name == m_host.selectorText() && dm->dataChanged()) {
        Timetables::getgriddata(name.trimmed());
        m_host.fillTodayGrid();
    }
}
