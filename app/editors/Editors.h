#pragma once

#include <QObject>
#include <memory>

class BellPlayer;
class EditorHost;
class Scheduler;
class TFplayweek;
class TFschedul_add;
class TFscheduling;
class Tfaddholiday;
class Tfchangtime;
class Tfschplaymp3;
class Tftmptime;
class Timetables;
class TodayGrid;
class QWidget;

// The schedule-editing dialogs of the main window, made once (the shift
// dialog on its first use) and reused, and the commands that open them.
// The caller asks for the password first.
class Editors : public QObject {
    Q_OBJECT
  public:
    Editors(Scheduler& scheduler, TodayGrid& grid, BellPlayer& player, QWidget* window);
    ~Editors() override;

    EditorHost& host() { return *m_host; }
    TFscheduling& timetableDialog() { return *m_scheduling; }
    Tfschplaymp3& entryEditor() { return *m_entries; }
    TFschedul_add& nameDialog() { return *m_names; }
    Tftmptime& changeDialog() { return *m_changes; }
    Tfchangtime& shiftDialog();
    Tfaddholiday& holidayDialog() { return *m_holiday; }
    TFplayweek& playweekDialog() { return *m_playweek; }

    // "编辑作息时间表": the timetable dialog, then the main window's list is
    // read again.
    void editTimetables();
    // "增加铃声": the entry editor on the timetable in force; today's grid is
    // filled again when anything changed.
    void addBell();
    // "临时整体变更时间" and "临时修改当前时间".
    void shiftTimes();
    void changeTimes();

  private:
    Scheduler& m_scheduler;
    QWidget* m_window;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<Timetables> m_timetables;
    std::unique_ptr<TFscheduling> m_scheduling;
    std::unique_ptr<Tfschplaymp3> m_entries;
    std::unique_ptr<TFschedul_add> m_names;
    std::unique_ptr<Tftmptime> m_changes;
    std::unique_ptr<Tfaddholiday> m_holiday;
    std::unique_ptr<TFplayweek> m_playweek;
    std::unique_ptr<Tfchangtime> m_shift;
};
