#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The notification-area icon "Belvora" and its menu PopupMenu1. The icon is
// made whether or not a tray is there yet: started at logon, the program
// often comes before the desktop's panel, and Qt docks the icon when a tray
// appears. Until then it looks for one every WatchMs.
class TrayIcon : public QObject {
    Q_OBJECT
  public:
    static constexpr int WatchMs = 5000;

    explicit TrayIcon(QWidget* window);

    QMenu* menu() const { return m_menu; }
    // A tray is there to hide the window into.
    bool ready() const { return m_ready; }
    // Whether the window is hidden (the menu's show and hide items tick).
    void setWindowHidden(bool hidden);
    bool windowHidden() const;
    // How the icon learns whether a tray is there (tests replace it).
    void setProbe(std::function<bool()> probe) { m_probe = std::move(probe); }
    // Looks for a tray now; reports trayAppeared() when one came.
    void check();
    // The icon goes before the program ends.
    void remove();

  Q_SIGNALS:
    void showClicked();
    void hideClicked();
    void helpClicked();
    void homePageClicked();
    void exitClicked();
    // A left click on the icon.
    void toggleClicked();
    void trayAppeared();

  private:
    QMenu* m_menu = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_hideAction = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
    std::function<bool()> m_probe;
    bool m_ready = false;
    QTimer m_watch;
};
