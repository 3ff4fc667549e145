#include "ShutdownClock.h"

#include "Logind.h"
#include "base/Clock.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"
#include "base/MainState.h"

namespace {
const QString System = QStringLiteral("System");
constexpr int WarnAheadMs = 5 * 60 * 1000;
} // namespace

ShutdownClock::ShutdownClock(MainState& state, QObject* parent)
    : QObject(parent), m_state(state), m_powerOff(&Logind::PowerOff) {
    m_timer.setObjectName(QStringLiteral("shutdownTimer"));
    connect(&m_timer, &SecondTimer::timeout, this, &ShutdownClock::chkshutdown);
    const IniFile ini(IniFile::settingsPath());
    m_on = ini.readBool(System, QStringLiteral("autoshut"), false);
    m_onceOnly = !ini.readBool(System, QStringLiteral("alltimes"), false);
    m_warn = ini.readBool(System, QStringLiteral("beforetime"), false);
    m_shuttime = ini.readString(System, QStringLiteral("shuttime"), QStringLiteral("22:00"));
    arm();
}

QTime ShutdownClock::parseTime(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"H:m", "H:m:s"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

void ShutdownClock::arm() {
    // Asleep while there is nothing to watch.
    if (m_on && !m_ending)
        m_timer.start();
    else
        m_timer.stop();
}

void ShutdownClock::chkshutdown() {
    if (!m_on || m_ending)
        return;
    // This runs from a timer: a box waits for its own turn of the event loop.
    const DeferMessages later;
    const QTime shut = parseTime(m_shuttime);
    if (!shut.isValid()) {
        // No shutdown at a time nobody can read, and one word about it.
        if (!m_badTimeReported)
            showwarn(QStringLiteral("定时关机时间设置错误：") + m_shuttime);
        m_badTimeReported = true;
        return;
    }
    // Signed: the warning for 00:03 lies before midnight, so it is due all day.
    const int now = appclock().now().time().msecsSinceStartOfDay();
    const int at = shut.msecsSinceStartOfDay();
    if (m_warn && !m_promptShown && now >= at - WarnAheadMs) {
        m_promptShown = true;
        Q_EMIT warn();
    }
    if (now < at)
        return;
    if (m_onceOnly) {
        auto values = m_state.windowStateValues();
        values.prepend({QStringLiteral("autoshut"), QStringLiteral("0")});
        IniFile ini(IniFile::settingsPath());
        if (!ini.writeValues(System, values)) {
            // Reported by the settings file. Powered off now, the next start
            // would power off again: this run keeps going without the switch.
            m_on = false;
            arm();
            return;
        }
    }
    m_ending = true;
    arm();
    m_powerOff(); // a refusal changes nothing: the program still ends
    Q_EMIT end();
}

void ShutdownClock::sessionEnding() {
    if (m_ending)
        return;
    m_ending = true;
    arm();
    Q_EMIT end();
    m_powerOff();
}

bool ShutdownClock::save(bool on, const QTime& time, bool warn, bool onceOnly,
                         const PasswordCheck& askPassword) {
    if (!askPassword())
        return false;
    const QTime at(time.hour(), time.minute());
    const QString t = at.toString(QStringLiteral("HH:mm"));
    if (on && appclock().now().time() > at) {
        showwarn(QStringLiteral("关机时间不能少于现在时间"));
        return false;
    }
    if (on && !onceOnly &&
        !askyesno(QStringLiteral("您确定要每天 ") + t +
                  QStringLiteral(" 以后关机吗? \n如果选择是，则每次在 ") + t +
                  QStringLiteral(" 后运行本软件就会自动关机!")))
        return false;
    IniFile ini(IniFile::settingsPath());
    if (!on) {
        m_on = false;
        arm();
        return ini.writeBool(System, QStringLiteral("autoshut"), false);
    }
    // The state of this run holds even if the settings file refuses.
    m_on = true;
    m_shuttime = t;
    m_warn = warn;
    m_onceOnly = onceOnly;
    m_badTimeReported = false;
    arm();
    if (!ini.writeValues(
            System,
            {{QStringLiteral("alltimes"), onceOnly ? QStringLiteral("0") : QStringLiteral("1")},
             {QStringLiteral("autoshut"), QStringLiteral("1")},
             {QStringLiteral("shuttime"), t},
             {QStringLiteral("beforetime"), warn ? QStringLiteral("1") : QStringLiteral("0")}}))
        return false;
    showinfo(QStringLiteral("保存成功!"));
    return true;
}
