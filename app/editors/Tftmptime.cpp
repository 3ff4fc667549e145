/*
 * Edits today's temporary copy of a timetable in the shared Q_tmptime query. Each programmatic
 * show reopens the copy from the timetable named in the host's selector and clears the unsaved
 * flag. Entering a row edit sets the flag. BitBtn1 writes the copy into today's grid through
 * TempTimes::save, and closing asks before discarding changes while the flag is still set.
 */
#include "Tftmptime.h"
#include "ui_Tftmptime.h"

#include "EditorHost.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "TempTimes.h"
#include "data/CachedEntryQuery.h"
#include "data/TDM.h"
#include "base/FunctionUnit.h"
#include "widgets/GridRow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

Tftmptime::Tftmptime(EditorHost& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tftmptime>()), m_host(host) {
    ui->setupUi(this);
    m_model = new EntryGridModel(this);
    m_model->setSourceModel(TDM::DM()->Q_tmptime);
    ui->DBGridEh1->setEntryModel(m_model);
    // A row of the copy that enters editing counts as a change, even when
    // the edit is then cancelled with Escape.
    connect(ui->DBGridEh1, &EntryGrid::editStarted, this,
            [] { TDM::DM()->setUnsavedChanges(true); });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menu->addAction(QStringLiteral("删除记录"), this, &Tftmptime::N1Click)
        ->setObjectName(QStringLiteral("N1"));
    connect(ui->DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(ui->DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tftmptime::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

Tftmptime::~Tftmptime() = default;

EntryGrid* Tftmptime::grid() const {
    return ui->DBGridEh1;
}

void Tftmptime::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tftmptime::FormShow() {
    // A fresh copy of the stored timetable; earlier changes are gone.
    CachedEntryQuery* q = TDM::DM()->Q_tmptime;
    // The query is closed first so openEntries reads the stored rows again, even when the same
    // timetable is already open.
    q->close();
    q->openEntries(m_host.selectorText().trimmed());
    // Cleared last so the new copy starts as unchanged, whatever the reload did to the flag.
    TDM::DM()->clearUnsavedChanges();
}

void Tftmptime::N1Click() {
    const int row = currentGridRow(*ui->DBGridEh1);
    if (row < 0)
        return;
    if (!askyesno(QStringLiteral("真的要删除该记录吗？")))
        return;
    // The grid row is mapped through the model to Q_tmptime's own row before removal.
    TDM::DM()->Q_tmptime->removeRow(m_model->sourceRow(row));
    // For example, with 3 rows, deleting row 2 leaves 2, so the cursor moves to row 1.
    if (m_model->rowCount() > 0)
        ui->DBGridEh1->setCurrentIndex(
            m_model->index(std::min(row, m_model->rowCount() - 1), EntryGridModel::Name));
}

void Tftmptime::BitBtn1Click() {
    // A row still being edited is posted first so the save includes it. If the save fails, the
    // unsaved flag stays set and closing will still ask.
    ui->DBGridEh1->postRow();
    TempTimes::save(*TDM::DM()->Q_tmptime, m_host.todayGrid());
}

void Tftmptime::keyPressEvent(QKeyEvent* e) {
    // Escape belongs to the grid (cancel an edit), never to the dialog.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tftmptime::done(int r) {
    // Posting first lets a pending edit count. Declining the question returns without calling
    // done, so the dialog stays open; BitBtn2's close ends up here as well.
    ui->DBGridEh1->postRow();
    if (TDM::DM()->unsavedChanges() && !askyesno(QStringLiteral("资料已修改，没有保存，要退出吗")))
        return;
    QDialog::done(r);
}
