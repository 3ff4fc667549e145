/*
 * Runs the settings dialog, handing each tab's control values to the service that saves them:
 * PasswordStore, ShutdownClock or SystemSettings. TimeSync's signals drive Label5, the server
 * combo box and the sync button. Two HolidayGridModels built on the data module's queries feed
 * Grid3 and Grid4, each grid with its own context menu. Every programmatic show centres the dialog
 * and reloads the controls through FormShow. Every close goes through done, which submits pending
 * grid edits and has the scheduler work out today again. The password check, scheduler and add
 * dialogs come through setters, and until they are set the matching actions do nothing or get a
 * check answering false.
 */
#include "Tfsetting.h"
#include "ui_Tfsetting.h"

#include "PasswordStore.h"
#include "ShutdownClock.h"
#include "HolidayGridModel.h"
#include "SystemSettings.h"
#include "TCcTab.h"
#include "TimeSync.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "editors/TFplayweek.h"
#include "editors/Tfaddholiday.h"
#include "scheduler/Scheduler.h"
#include "widgets/GridRow.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

Tfsetting::Tfsetting(ShutdownClock& shutdown, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfsetting>()), m_shutdown(shutdown),
      m_sync(std::make_unique<TimeSync>()), m_askPassword([] { return false; }),
      m_program(QCoreApplication::applicationFilePath()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(285, 220);
    setModal(true);
    const QIcon save = style()->standardIcon(QStyle::SP_DialogSaveButton);
    // All four save buttons share the style's standard save icon.
    for (QPushButton* b : {ui->BitBtn1, ui->SpeedButton1, ui->SB_save1, ui->SpeedButton2})
        b->setIcon(save);
    // Enter moves to the next field anywhere in this dialog.
    m_enterAsTab = new TCcTab(ui->TabSheet1);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfsetting::BitBtn1Click);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &Tfsetting::SpeedButton1Click);
    connect(ui->SB_save1, &QPushButton::clicked, this, &Tfsetting::SB_save1Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &Tfsetting::SpeedButton2Click);
    connect(ui->TrackBar4, &QSlider::valueChanged, this, &Tfsetting::TrackBar4Change);
    connect(ui->btn_sntp, &QPushButton::clicked, this, &Tfsetting::btn_sntpClick);

    ui->cbbTimeSvr->addItems(m_sync->servers());
    connect(m_sync.get(), &TimeSync::statusChanged, ui->Label5, &QLabel::setText);
    connect(m_sync.get(), &TimeSync::reasonChanged, ui->Label5, &QLabel::setToolTip);
    // The sync button is disabled while a run is going on and enabled again when
    // runningChanged(false) arrives.
    connect(m_sync.get(), &TimeSync::runningChanged, ui->btn_sntp, &QWidget::setDisabled);
    connect(m_sync.get(), &TimeSync::currentChanged, this, [this](int index) {
        // The server list may have been replaced through setServers, so the combo box is refilled
        // before the index is applied.
        if (ui->cbbTimeSvr->count() != m_sync->servers().size()) {
            ui->cbbTimeSvr->clear();
            ui->cbbTimeSvr->addItems(m_sync->servers());
        }
        ui->cbbTimeSvr->setCurrentIndex(index);
    });

    // Without the data module both models stay null and the grids get no model. The menu actions
    // then do nothing because of their null checks.
    if (TDM* dm = TDM::DM()) {
        m_holidays = new HolidayGridModel(HolidayGridModel::Holidays, dm->Q_holiday, this);
        m_overrides = new HolidayGridModel(HolidayGridModel::Overrides, dm->Q_playweek, this);
        bindGrid(ui->Grid3, m_holidays);
        bindGrid(ui->Grid4, m_overrides);
    }
    gridMenu(ui->Grid3,
             {QStringLiteral("增加不播音日期"), QStringLiteral("修改表格资料"),
              QStringLiteral("删除当前记录")},
             {[this] { addHolidayClick(); }, [this] { editHolidaysClick(); },
              [this] { deleteHolidayClick(); }});
    gridMenu(ui->Grid4,
             {QStringLiteral("增加指定日期"), QStringLiteral("修改表格资料"),
              QStringLiteral("删除当前记录")},
             {[this] { addPlayweekClick(); }, [this] { editPlayweekClick(); },
              [this] { deletePlayweekClick(); }});
}

Tfsetting::~Tfsetting() = default;

void Tfsetting::setAddDialogs(Tfaddholiday* holiday, TFplayweek* playweek) {
    m_addholiday = holiday;
    m_addplayweek = playweek;
}

void Tfsetting::bindGrid(QTableView* grid, HolidayGridModel* model) {
    grid->setModel(model);
    grid->verticalHeader()->hide();
    QHeaderView* header = grid->horizontalHeader();
    // shownColumns lists model columns in display order. Every column not in it is hidden, and
    // negative entries are skipped below.
    const QList<int> shown = model->shownColumns();
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnHidden(c, !shown.contains(c));
    for (int position = 0; position < shown.size(); ++position) {
        if (shown[position] < 0)
            continue;
        // Columns are placed in order, so the sections already placed at lower positions are never
        // disturbed. Example: shown = {2, 0} moves column 2 to visual 0, then column 0 to visual
        // 1.
        header->moveSection(header->visualIndex(shown[position]), position);
        // The width is looked up by display position, not by model column.
        int width = HolidayGridModel::width(model->kind(), position);
        // The widths were made for a smaller font: a date is never cut short.
        if (shown[position] == model->dateColumn())
            width = qMax(width,
                         grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
        grid->setColumnWidth(shown[position], width);
    }
}

void Tfsetting::gridMenu(QTableView* grid, const QStringList& items,
                         const QList<std::function<void()>>& actions) {
    auto* menu = new QMenu(grid);
    menu->setObjectName(grid->objectName() + QStringLiteral("Menu"));
    // actions[i] belongs to items[i], so actions needs at least as many entries as items.
    for (int i = 0; i < items.size(); ++i)
        menu->addAction(items[i], this, actions[i]);
    // The menu is a child of the grid and is deleted with it. Qt emits customContextMenuRequested
    // only when the grid's context menu policy is Qt::CustomContextMenu.
    connect(grid, &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

void Tfsetting::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show, such as the window system restoring the dialog, keeps the controls as
    // they are. Only show or exec calls recentre and reload.
    if (e->spontaneous())
        return;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void Tfsetting::FormShow() {
    // resetStatus leaves a running sync's progress in place and emits nothing then, so Label5 is
    // set here directly either way.
    m_sync->resetStatus();
    ui->Label5->setText(m_sync->status());
    ui->TrackBar4->setValue(SystemSettings::initialVolume());
    // Called directly because setValue emits valueChanged only on a change. Without it, a slider
    // already at the stored value would leave Label3 stale.
    TrackBar4Change(ui->TrackBar4->value());
    ui->chk_window_min->setChecked(SystemSettings::startHidden());
}

void Tfsetting::done(int result) {
    // Runs before QDialog::done hides the dialog, for accept, reject and the close button alike,
    // since closing reaches done through reject.
    FormClose();
    QDialog::done(result);
}

void Tfsetting::FormClose() {
    // Edits still open in the grids are posted, then today is worked out
    // again: a holiday or override changed for today holds from now on.
    for (QTableView* grid : {ui->Grid3, ui->Grid4})
        grid->setCurrentIndex(QModelIndex());
    for (HolidayGridModel* m : {m_holidays, m_overrides})
        if (m && m->query()->isDirty())
            m->query()->submit();
    // Without a scheduler, today's special days are not worked out again here.
    if (m_scheduler)
        m_scheduler->setplayweek();
}

void Tfsetting::BitBtn1Click() {
    // The three edits are passed as typed; PasswordStore does the checking and reporting.
    PasswordStore().change(ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text());
}

void Tfsetting::SpeedButton1Click() {
    // The password check is passed on, so ShutdownClock asks for the password itself.
    m_shutdown.save(ui->CheckBox5->isChecked(), ui->TimeEdit1->time(), ui->CheckBox6->isChecked(),
                    ui->thistimes->isChecked(), m_askPassword);
}

void Tfsetting::SB_save1Click() {
    SystemSettings::saveAutorun(ui->CheckBox7->isChecked(), ui->chk_window_min->isChecked(),
                                m_program, m_askPassword);
}

void Tfsetting::SpeedButton2Click() {
    SystemSettings::saveVolume(ui->TrackBar4->value());
}

void Tfsetting::TrackBar4Change(int position) {
    // For example, position 75 shows "75/100".
    ui->Label3->setText(QString::number(position) + QStringLiteral("/100"));
}

void Tfsetting::btn_sntpClick() {
    // Returns at once. Progress comes back through the TimeSync signals connected in the
    // constructor.
    m_sync->Tmr_SyncTimeTimer();
}

void Tfsetting::addHolidayClick() {
    // Opens the add dialog modally; nothing happens before setAddDialogs has been called.
    if (m_addholiday)
        m_addholiday->exec();
}

void Tfsetting::editHolidaysClick() {
    if (!m_holidays)
        return;
    // Editing is switched on here, and no code in this dialog switches it off again.
    m_holidays->setEditable(true);
    ui->Grid3->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void Tfsetting::deleteHolidayClick() {
    if (m_holidays)
        m_holidays->deleterow(currentGridRow(*ui->Grid3));
}

void Tfsetting::addPlayweekClick() {
    if (m_addplayweek)
        m_addplayweek->exec();
}

void Tfsetting::editPlayweekClick() {
    if (!m_overrides)
        return;
    m_overrides->setEditable(true);
    ui->Grid4->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void Tfsetting::deletePlayweekClick() {
    if (m_overrides)
        m_overrides->deleterow(currentGridRow(*ui->Grid4));
}
