/*
 * Implements the editors' host interface by forwarding each call to the scheduler or the bell
 * player it was built with. It holds references to these and to today's grid without owning them,
 * so all three must outlive the host.
 */
#include "SchedulerHost.h"

#include "scheduler/BellPlayer.h"
#include "scheduler/Scheduler.h"

SchedulerHost::SchedulerHost(Scheduler& scheduler, TodayGrid& grid, BellPlayer& player)
    : m_scheduler(scheduler), m_grid(grid), m_player(player) {}

int SchedulerHost::selectedIndex() const {
    return m_scheduler.timetableIndex();
}

QString SchedulerHost::selectorText() const {
    return m_scheduler.timetableText();
}

void SchedulerHost::fillTodayGrid() {
    m_scheduler.getsgrid2data();
}

void SchedulerHost::timetableChanged() {
    // Hands the scheduler its own current index, so its selection path runs again for the
    // timetable already chosen.
    m_scheduler.selectTimetable(m_scheduler.timetableIndex());
}

void SchedulerHost::chkhaveplayed() {
    m_scheduler.chkhaveplayed();
}

void SchedulerHost::playFile(const QString& path, int voice) {
    m_player.playFileByHand(path, voice);
}

void SchedulerHost::playMusicList() {
    m_player.playMusicListInOrder();
}

void SchedulerHost::playFolder(const QString& folder) {
    m_player.playFolderInOrder(folder);
}

void SchedulerHost::readText(const QString& file, int voice) {
    m_player.readtext(file, voice);
}

void SchedulerHost::playRadio(const QString& address, int voice) {
    m_player.playradio(address, voice);
}

void SchedulerHost::stopPlaying() {
    m_player.mp3_stopClick();
}
