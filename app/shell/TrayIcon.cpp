/*
 * Creates the notification-area icon and its menu, forwards each menu item and a left click as
 * signals, and tracks whether a tray exists. check() asks m_probe; while there is no tray it keeps
 * the watch timer running. When a tray appears it stops the timer and emits trayAppeared once, on
 * the change from absent to present. setWindowHidden keeps the show and hide ticks opposite to
 * each other.
 */
#include "TrayIcon.h"

#include "ToolIcons.h"

#include <QMenu>
#include <QSystemTrayIcon>

// The constructor ends with check() using the default probe, so a probe installed later with
// setProbe first counts at the next check.
TrayIcon::TrayIcon(QWidget* window) : QObject(window) {
    m_probe = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_showAction =
        m_menu->addAction(QStringLiteral("显示Belvora (&S)"), this, &TrayIcon::showClicked);
    m_hideAction =
        m_menu->addAction(QStringLiteral("隐藏Belvora (&H)"), this, &TrayIcon::hideClicked);
    m_showAction->setCheckable(true);
    m_hideAction->setCheckable(true);
    m_showAction->setChecked(true);
    m_menu->addAction(QStringLiteral("帮助 (&P)"), this, &TrayIcon::helpClicked);
    m_menu->addAction(QStringLiteral("官网 (&W)"), this, &TrayIcon::homePageClicked);
    m_menu->addAction(QStringLiteral("退出 (&C)"), this, &TrayIcon::exitClicked);

    m_icon = new QSystemTrayIcon(ToolIcons::app(), this);
    m_icon->setToolTip(QStringLiteral("Belvora"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a single click (Trigger) toggles the window; double clicks, middle clicks and
        // context requests are ignored here.
        if (r == QSystemTrayIcon::Trigger)
            Q_EMIT toggleClicked();
    });
    m_icon->show();
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &TrayIcon::check);
    check();
}

void TrayIcon::setWindowHidden(bool hidden) {
    m_showAction->setChecked(!hidden);
    m_hideAction->setChecked(hidden);
}

bool TrayIcon::windowHidden() const {
    return m_hideAction->isChecked();
}

// Repeated checks while a tray stays present emit nothing, because trayAppeared depends on the
// previous m_ready being false.
void TrayIcon::check() {
    const bool was = m_ready;
    m_ready = m_probe();
    if (!m_ready) {
        if (!m_watch.isActive())
            m_watch.start();
        return;
    }
    m_watch.stop();
    if (!was)
        Q_EMIT trayAppeared();
}

void TrayIcon::remove() {
    m_icon->hide();
}
