#pragma once

#include "MainState.h"
#include "scheduler/SecondTimer.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QSplitter;
class QSystemTrayIcon;
class QTableView;
class QTabWidget;
class QToolButton;
class QUrl;
class Player;
class PlayerBells;
class Editors;
class BellLog;
class SleepInhibitor;
class Scheduler;
class TLEDFontNum;
class TodayGrid;
class TFcheckunplay;

// The main window: the frame that holds the whole system. It owns no rules;
// its handlers call MainState and mirror its state into the controls.
class Tfplayer : public QMainWindow {
    Q_OBJECT
public:
    using PasswordCheck = MainState::PasswordCheck;

    Tfplayer(MainState& state, Player& player, QWidget* parent = nullptr);
    ~Tfplayer() override;

    MainState& state() { return m_state; }
    Player& player() { return m_player; }
    // Whether the audio start-up succeeded.
    bool audioReady() const { return m_audioReady; }
    Scheduler& scheduler() { return *m_scheduler; }
    TodayGrid& grid() { return *m_grid; }
    Editors& editors() { return *m_editors; }
    // The bell log; null without the data module.
    BellLog* belllog() { return m_belllog.get(); }

    // How the window asks for the password and ends the program; replaced by tests.
    void setPasswordCheck(PasswordCheck check) { m_askPassword = std::move(check); }
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }
    void setUrlOpener(std::function<bool(const QUrl&)> open) { m_openUrl = std::move(open); }

    // Handlers, named as the program always named them.
    void mp3_checkClick();   // the unplayable-file check
    void ToolButton2Click(); // lock
    void ToolButton3Click(); // weather
    void ToolButton5Click(); // bells
    void exitClick();        // "退出 (&C)" and the close button
    void Timer1Timer();      // clock and date
    void Comb1Change(int index); // the user chose a timetable
    void N2Click();              // "手动试听" of the grid's current row
    void ToolButton9Click();     // "编辑作息时间表"
    void N1Click();              // "增加铃声"
    void N3Click();              // "临时整体变更时间"
    void N4Click();              // "临时修改当前时间"
    void belllogClick();         // "打铃记录": what became of each bell
    bool openHelp();         // false when there is no help file
    void openHomePage();
    void showFromTray();
    void hideToTray();

    bool trayAvailable() const { return m_trayReady; }
    // How the window learns whether a tray is there (tests replace it), and
    // the look at it that runs every TrayWatchMs until one is.
    static constexpr int TrayWatchMs = 5000;
    void setTrayProbe(std::function<bool()> probe) { m_trayProbe = std::move(probe); }
    void checkTray();
    QMenu* trayMenu() const { return m_trayMenu; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildTopBar(QWidget* bar);
    QWidget* buildRightColumn();
    void buildStatusBar();
    void bindPlayer();
    void buildTray();
    void buildGrid();
    void fillComb1();
    void mirrorState();
    QLabel* colonLabel();

    MainState& m_state;
    Player& m_player;
    bool m_audioReady = false;
    PasswordCheck m_askPassword;
    std::function<void()> m_terminate;
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<bool()> m_trayProbe;
    bool m_trayReady = false;
    QTimer m_trayWatch;

    std::unique_ptr<TodayGrid> m_grid;
    std::unique_ptr<PlayerBells> m_bells;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Editors> m_editors;
    std::unique_ptr<BellLog> m_belllog;
    std::unique_ptr<SleepInhibitor> m_sleep;

    SecondTimer Timer1;  // clock and date
    SecondTimer playmp3; // the bell trigger loop and the day change
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QToolButton* ToolButton12 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButtonLog = nullptr;
    QToolButton* CloseButton = nullptr;
    QComboBox* Comb1 = nullptr;
    TLEDFontNum* LEDHour = nullptr;
    TLEDFontNum* LEDMinute = nullptr;
    TLEDFontNum* LEDSecond = nullptr;
    QLabel* DateLabel = nullptr;
    QSlider* TrackBar3 = nullptr;
    QSlider* TrackBar4 = nullptr;
    QToolButton* mp3_player = nullptr;
    QToolButton* mp3_stop = nullptr;
    QToolButton* mp3_pause = nullptr;
    QToolButton* mp3_check = nullptr;
    QLabel* Label31 = nullptr;
    TFcheckunplay* m_checkunplay = nullptr; // made on first use
    QTabWidget* PageControl1 = nullptr;
    QTableView* SGrid2 = nullptr;
    QMenu* PopupMenu3 = nullptr; // the grid's menu
    QLabel* StatusPanels[4] = {};
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_hideAction = nullptr;
};
