/*
 * Builds the schedule-editing dialogs over one shared SchedulerHost and one Timetables object,
 * then runs the main window's edit commands on them. The constructor dereferences TDM::DM(), so
 * the data module must already exist; the shift dialog is made on its first use. After a dialog
 * closes, each command re-reads what that dialog may have changed: the scheduler's timetable list
 * after the timetable dialog, and the entries and today's grid after the entry editor.
 */
#include "Editors.h"

#include "SchedulerHost.h"
#include "TFplayweek.h"
#include "TFschedul_add.h"
#include "TFscheduling.h"
#include "Tfaddholiday.h"
#include "Tfchangtime.h"
#include "Tfschplaymp3.h"
#include "Tftmptime.h"
#include "Timetables.h"
#include "data/EntryQuery.h"
#include "data/TDM.h"
#include "scheduler/Scheduler.h"

Editors::Editors(Scheduler& scheduler, TodayGrid& grid, BellPlayer& player, QWidget* window)
    : QObject(window), m_scheduler(scheduler), m_window(window),
      m_host(std::make_unique<SchedulerHost>(scheduler, grid, player)),
      m_timetables(std::make_unique<Timetables>(*TDM::DM())) {
    // In the order the program has always made them.
    m_scheduling = std::make_unique<TFscheduling>(*m_timetables, *m_host, window);
    m_entries = std::make_unique<Tfschplaymp3>(*m_host, window);
    m_names = std::make_unique<TFschedul_add>(*m_timetables, window);
    m_changes = std::make_unique<Tftmptime>(*m_host, window);
    m_holiday = std::make_unique<Tfaddholiday>(window);
    m_playweek = std::make_unique<TFplayweek>(window);
    m_scheduling->setEntryEditor(m_entries.get());
    m_scheduling->setNameDialog(m_names.get());
}

Editors::~Editors() = default;

Tfchangtime& Editors::shiftDialog() {
    if (!m_shift)
        m_shift = std::make_unique<Tfchangtime>(*m_host, m_window);
    return *m_shift;
}

void Editors::editTimetables() {
    m_scheduling->exec();
    m_scheduler.getschlist();
}

void Editors::addBell() {
    const QString name = m_scheduler.timetableText();
    TDM* dm = TDM::DM();
    // The flag is cleared first so that only changes made inside this editor session trigger the
    // re-read; when nothing changed, today's grid and its marks are left as they are.
    dm->clearDataChanged();
    m_entries->execute(name);
    if (!dm->dataChanged())
        return;
    dm->Q_mp3->select();
    Timetables::getgriddata(name.trimmed());
    m_scheduler.getsgrid2data();
}

void Editors::shiftTimes() {
    shiftDialog().exec();
}

void Editors::changeTimes() {
    m_changes->exec();
}
