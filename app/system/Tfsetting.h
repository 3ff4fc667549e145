#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class Tfsetting;
}
class QTableView;
class Scheduler;
class ShutdownClock;
class HolidayGridModel;
class TFplayweek;
class TCcTab;
class Tfaddholiday;
class TimeSync;

// The settings dialog: the password, the scheduled shutdown, starting with
// the session, the initial volume, the network time, the holidays and the
// date overrides, one tab each. Made once and reused: the controls keep what
// they showed for the rest of the run, and it opens on the tab last used.
// Each tab saves at once on its own button; the rules are the core's.
class Tfsetting : public QDialog {
    Q_OBJECT
  public:
    using PasswordCheck = std::function<bool()>;

    // The holiday grids stay empty without the data module.
    Tfsetting(ShutdownClock& shutdown, QWidget* parent = nullptr);
    ~Tfsetting() override;

    // The save buttons of the shutdown and autorun tabs ask again.
    void setPasswordCheck(PasswordCheck check) { m_askPassword = std::move(check); }
    // Who resolves today's special days when the dialog closes.
    void setScheduler(Scheduler* scheduler) { m_scheduler = scheduler; }
    // The add dialogs the grids' menus open.
    void setAddDialogs(Tfaddholiday* holiday, TFplayweek* playweek);
    // The program the autostart entry starts (the running one unless replaced).
    void setProgram(const QString& path) { m_program = path; }

    TimeSync& timeSync() { return *m_sync; }
    HolidayGridModel* holidays() const { return m_holidays; }
    HolidayGridModel* overrides() const { return m_overrides; }

    // Handlers, named as the program always named them.
    void FormShow();
    void FormClose();
    void BitBtn1Click();      // the password
    void SpeedButton1Click(); // the scheduled shutdown
    void SB_save1Click();     // starting with the session
    void SpeedButton2Click(); // the initial volume
    void TrackBar4Change(int position);
    void btn_sntpClick();
    // The grids' menus: add, make editable, delete.
    void addHolidayClick();
    void editHolidaysClick();
    void deleteHolidayClick();
    void addPlayweekClick();
    void editPlayweekClick();
    void deletePlayweekClick();

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void bindGrid(QTableView* grid, HolidayGridModel* model);
    void gridMenu(QTableView* grid, const QStringList& items,
                  const QList<std::function<void()>>& actions);

    std::unique_ptr<Ui::Tfsetting> ui;
    ShutdownClock& m_shutdown;
    std::unique_ptr<TimeSync> m_sync;
    PasswordCheck m_askPassword;
    Scheduler* m_scheduler = nullptr;
    Tfaddholiday* m_addholiday = nullptr;
    TFplayweek* m_addplayweek = nullptr;
    HolidayGridModel* m_holidays = nullptr;
    HolidayGridModel* m_overrides = nullptr;
    TCcTab* m_enterAsTab = nullptr;
    QString m_program;
};
