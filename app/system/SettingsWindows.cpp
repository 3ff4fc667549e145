/*
 * Makes the settings dialog, the scheduled shutdown, its warning window and the logind watcher
 * once, then wires them together. The clock's warning opens the prompt, and the clock's end is
 * passed on as this object's end. Logind's shutdown news and the session manager's save request
 * both reach the clock's sessionEnding. Until setPasswordCheck is called, every password check
 * refuses.
 */
#include "SettingsWindows.h"

#include "Logind.h"
#include "ShutdownClock.h"
#include "Tf_shutprompt.h"
#include "Tfsetting.h"
#include "editors/Editors.h"

#include <QGuiApplication>
#include <QSessionManager>

SettingsWindows::SettingsWindows(MainState& state, Scheduler& scheduler, Editors* editors,
                                 QWidget* window)
    : QObject(window), m_askPassword([] { return false; }),
      m_shutdown(std::make_unique<ShutdownClock>(state)), m_logind(std::make_unique<Logind>()) {
    m_setting = std::make_unique<Tfsetting>(*m_shutdown, window);
    m_setting->setScheduler(&scheduler);
    // Reads m_askPassword at each call, so a check set later reaches the dialog too.
    m_setting->setPasswordCheck([this] { return m_askPassword(); });
    if (editors)
        m_setting->setAddDialogs(&editors->holidayDialog(), &editors->playweekDialog());
    m_prompt = std::make_unique<Tf_shutprompt>(window);

    connect(m_shutdown.get(), &ShutdownClock::warn, m_prompt.get(), &Tf_shutprompt::prompt);
    connect(m_shutdown.get(), &ShutdownClock::end, this, &SettingsWindows::end);
    // The desktop session ends (the session manager asks the program to
    // save) or the machine goes down: the program ends in order.
    connect(m_logind.get(), &Logind::shuttingDown, m_shutdown.get(), &ShutdownClock::sessionEnding);
    // Only a GUI application has a session manager to listen to; otherwise only logind's news ends
    // the session.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, m_shutdown.get(),
                [this](QSessionManager&) { m_shutdown->sessionEnding(); });
}

SettingsWindows::~SettingsWindows() = default;

void SettingsWindows::setPasswordCheck(PasswordCheck check) {
    m_askPassword = std::move(check);
}

void SettingsWindows::ToolButton7Click() {
    if (m_askPassword())
        m_setting->exec();
}
