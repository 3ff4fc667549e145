#pragma once

#include <QObject>
#include <functional>
#include <memory>

class Editors;
class Logind;
class MainState;
class Scheduler;
class ShutdownClock;
class Tf_shutprompt;
class Tfsetting;
class QWidget;

// The settings dialog and the scheduled shutdown as the main window holds
// them: made once at start, the shutdown armed from the settings file, its
// warning window ready, and the end of the desktop session or of the
// machine watched for.
class SettingsWindows : public QObject {
    Q_OBJECT
  public:
    using PasswordCheck = std::function<bool()>;

    // editors: the holiday and override add dialogs (null without the data module).
    SettingsWindows(MainState& state, Scheduler& scheduler, Editors* editors, QWidget* window);
    ~SettingsWindows() override;

    void setPasswordCheck(PasswordCheck check);

    ShutdownClock& shutdown() { return *m_shutdown; }
    Tfsetting& dialog() { return *m_setting; }
    Tf_shutprompt& prompt() { return *m_prompt; }

    // "系统设置": the password, then the dialog.
    void ToolButton7Click();

  Q_SIGNALS:
    // The program is to end in order: a scheduled shutdown or the end of
    // the session.
    void end();

  private:
    PasswordCheck m_askPassword;
    std::unique_ptr<ShutdownClock> m_shutdown;
    std::unique_ptr<Logind> m_logind;
    std::unique_ptr<Tfsetting> m_setting;
    std::unique_ptr<Tf_shutprompt> m_prompt;
};
