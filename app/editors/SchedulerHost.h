#pragma once

#include "EditorHost.h"

class BellPlayer;
class Scheduler;

// The editors' view of the main window, made of the scheduler engine (the
// timetable in force and today's grid) and the player.
class SchedulerHost : public EditorHost {
  public:
    SchedulerHost(Scheduler& scheduler, TodayGrid& grid, BellPlayer& player);

    int selectedIndex() const override;
    QString selectorText() const override;
    TodayGrid& todayGrid() override { return m_grid; }
    void fillTodayGrid() override;
    void timetableChanged() override;
    void chkhaveplayed() override;

    void playFile(const QString& path, int voice) override;
    void playMusicList() override;
    void playFolder(const QString& folder) override;
    void readText(const QString& file, int voice) override;
    void playRadio(const QString& address, int voice) override;
    void stopPlaying() override;

  private:
    Scheduler& m_scheduler;
    TodayGrid& m_grid;
    BellPlayer& m_player;
};
