#pragma once

#include <QString>

class TodayGrid;

// What the editing dialogs need from the main window: the timetable in force,
// today's grid and the player. The main window provides it; tests use a fake.
class EditorHost {
  public:
    virtual ~EditorHost() = default;

    // The timetable selector Comb1: its index and its text as shown.
    virtual int selectedIndex() const = 0;
    virtual QString selectorText() const = 0;

    // Today's grid, which the temporary changes rewrite.
    virtual TodayGrid& todayGrid() = 0;
    // Fills today's grid from Q_mp3 as it stands; every mark is cleared.
    virtual void fillTodayGrid() = 0;
    // The selector's change handler: re-open the chosen timetable, fill
    // today's grid and mark the entries that have passed.
    virtual void timetableChanged() = 0;
    // Marks the entries of today's grid whose end time has gone by.
    virtual void chkhaveplayed() = 0;

    // Plays started by hand from an editor ("试听"). A source the player
    // cannot handle is reported in status panel 3, never ignored.
    virtual void playFile(const QString& path, int voice) = 0;
    virtual void playMusicList() = 0;
    virtual void playFolder(const QString& folder) = 0;
    virtual void readText(const QString& file, int voice) = 0;
    virtual void playRadio(const QString& address, int voice) = 0;
    virtual void stopPlaying() = 0;
};
