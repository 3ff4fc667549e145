#pragma once

#include "base/MainState.h"
#include "scheduler/SecondTimer.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QUrl;
class BellLog;
class Editors;
class ListPlayer;
class MusicTabs;
class Player;
class PlayerBells;
class PlayerPanel;
class RadioPlayer;
class Scheduler;
class SettingsWindows;
class SleepInhibitor;
class Speech;
class TFreadtxt;
class TFcheckunplay;
class TodayGrid;
class TodayGridView;
class TopBar;
class TrayIcon;
class VisualiserArea;

// The main window: the frame that holds the whole system. It is made of
// parts (the top bar, today's grid, the player panel, the music tabs, the
// visualiser area, the status bar and the tray icon), creates the core
// objects behind them and wires the two together. It owns no rules; its
// handlers call the core and mirror its state into the controls.
class Tfplayer : public QMainWindow {
    Q_OBJECT
public:
    using PasswordCheck = MainState::PasswordCheck;

    Tfplayer(MainState& state, Player& player, QWidget* parent = nullptr);
    ~Tfplayer() override;

    MainState& state() { return m_state; }
    Player& player() { return m_player; }
    // The music list and the two folders.
    ListPlayer& listPlayer() { return *m_list; }
    MusicTabs& musicTabs() { return *PageControl1; }
    // Whether the audio start-up succeeded.
    bool audioReady() const { return m_audioReady; }
    Scheduler& scheduler() { return *m_scheduler; }
    TodayGrid& grid() { return *m_grid; }
    Editors& editors() { return *m_editors; }
    // Text reading: readtext and the main window's speech object.
    Speech& speech() { return *m_speech; }
    // The reading dialog, made on first use.
    TFreadtxt& readtxt();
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
    void ToolButton7Click();     // "系统设置"
    void ToolButton9Click();     // "编辑作息时间表"
    void N1Click();              // "增加铃声"
    void N3Click();              // "临时整体变更时间"
    void N4Click();              // "临时修改当前时间"
    void belllogClick();         // "打铃记录": what became of each bell
    void ToolButton12Click();    // the reading dialog "语音朗读", without password
    bool openHelp();         // false when there is no help file
    void openHomePage();
    void showFromTray();
    void hideToTray();

    bool trayAvailable() const;
    QMenu* trayMenu() const;
    // How the window learns whether a tray is there (tests replace it), and
    // the look at it that runs every few seconds until one is.
    void setTrayProbe(std::function<bool()> probe);
    void checkTray();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildParts();
    void buildStatusBar();
    void bindPlayer();
    void fillComb1();
    void mirrorState();
    // A tray came: the window goes into it if it was hidden or is to start hidden.
    void trayAppeared();
    // The start-hidden rule: the window goes into the tray, the tray menu
    // keeps its ticks. Once a run: showing it from the tray afterwards shows it.
    void hideForStart();

    MainState& m_state;
    Player& m_player;
    bool m_audioReady = false;
    bool m_hiddenForStart = false;
    PasswordCheck m_askPassword;
    std::function<void()> m_terminate;
    std::function<bool(const QUrl&)> m_openUrl;

    std::unique_ptr<TodayGrid> m_grid;
    std::unique_ptr<ListPlayer> m_list;
    std::unique_ptr<PlayerBells> m_bells;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Editors> m_editors;
    std::unique_ptr<BellLog> m_belllog;
    std::unique_ptr<SleepInhibitor> m_sleep;
    std::unique_ptr<SettingsWindows> m_system; // settings dialog, scheduled shutdown
    std::unique_ptr<Speech> m_speech;
    std::unique_ptr<RadioPlayer> m_radio; // playradio: timed stations and auditions

    SecondTimer Timer1;  // clock and date
    SecondTimer playmp3; // the bell trigger loop and the day change

    TopBar* m_topBar = nullptr;
    TodayGridView* SGrid2 = nullptr;
    PlayerPanel* m_playerPanel = nullptr;
    MusicTabs* PageControl1 = nullptr;
    VisualiserArea* PaintBox1 = nullptr;
    QLabel* StatusPanels[4] = {};
    TrayIcon* m_tray = nullptr;
    TFcheckunplay* m_checkunplay = nullptr; // made on first use
    TFreadtxt* m_readtxt = nullptr;         // made on first use
};
