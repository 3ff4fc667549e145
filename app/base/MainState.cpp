/*
 * Holds the main window's shared flags. loadSettings fills them from setinfo.ini, the click
 * handlers change them under the lock and confirmation rules, and every change emits changed().
 * Only the bell switch, the start-up Opendate stamp and writeWindowState write back to the file.
 */
#include "MainState.h"

#include "FunctionUnit.h"
#include "IniFile.h"
#include "Clock.h"
#include "DateTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString System = QStringLiteral("System");

// A saved folder that no longer exists reads as empty, so callers never get a stale path.
QString existingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}
} // namespace

MainState::MainState(QObject* parent) : QObject(parent) {}

void MainState::loadSettings()
{
    const QDate today = appclock().now().date();
    m_startDateText = datetext(today) + QLatin1Char(' ') + weekdayname(weekdaynumber(today));

    IniFile ini(IniFile::settingsPath());
    // Only pages 0 to 2 are accepted; a stored 3 or -1 becomes 1.
    m_activePageIndex = ini.readInteger(System, QStringLiteral("ActivePageIndex"), 1);
    if (m_activePageIndex < 0 || m_activePageIndex > 2)
        m_activePageIndex = 1;
    m_musicPath = existingFolder(ini.readString(System, QStringLiteral("MusicPath"), QString()));
    m_defaultMusicPath =
        existingFolder(ini.readString(System, QStringLiteral("DefaultMusicPath"), QString()));
    // A refused write is reported by the settings file; the program still
    // starts, since the bells matter more than the day-start stamp.
    ini.writeString(System, QStringLiteral("Opendate"), datetext(today));
    m_selectedIndex = ini.readInteger(System, QStringLiteral("Scheduling"), 0);
    m_sunny = ini.readBool(System, QStringLiteral("Weather"), true);
    m_bellsRunning = ini.readBool(System, QStringLiteral("Runplaymp3"), true);
    // A stored 150 becomes 100 and -5 becomes 0.
    m_playVoice = qBound(0, ini.readInteger(System, QStringLiteral("Play_Voice"), 90), 100);
    m_speechReady =
        !ini.readString(QStringLiteral("Speaker"), QStringLiteral("Speaker"), QString()).isEmpty();
    // The lowercase "system" is the same section as System, because IniFile matches section names
    // without regard to case.
    m_startHidden = ini.readBool(QStringLiteral("system"), QStringLiteral("window"), false);
    // Each load starts unsilenced and locked, whatever the last session left.
    m_silentToday = false;
    m_locked = true;
    Q_EMIT changed();
}

QString MainState::lockHint() const
{
    return m_locked ? QStringLiteral("已锁定") : QStringLiteral("解锁状态");
}

void MainState::setSilentToday(bool s)
{
    // Emits only on a real change; setSelected, by contrast, emits every time.
    if (m_silentToday == s)
        return;
    m_silentToday = s;
    Q_EMIT changed();
}

void MainState::setSelected(int index, const QString& name)
{
    m_selectedIndex = index;
    m_selectedName = name;
    Q_EMIT changed();
}

void MainState::setPlayVoice(int v)
{
    // Clamps before comparing, so 120 and then 100 count as the same value and emit once.
    v = qBound(0, v, 100);
    if (m_playVoice == v)
        return;
    m_playVoice = v;
    Q_EMIT changed();
}

void MainState::setActivePageIndex(int i)
{
    if (m_activePageIndex == i)
        return;
    m_activePageIndex = i;
    Q_EMIT changed();
}

void MainState::lockClick(const PasswordCheck& askPassword)
{
    if (m_locked) {
        // A refused or cancelled password leaves the lock closed and emits nothing.
        if (!askPassword())
            return;
        m_locked = false;
    } else {
        m_locked = true;
    }
    Q_EMIT changed();
}

void MainState::weatherClick()
{
    if (m_locked)
        return;
    const QString question = m_sunny ? QStringLiteral("您确定要切换到雨天模式？")
                                     : QStringLiteral("您确定要切换到晴天模式？");
    // Declining the question leaves the mode unchanged and emits nothing.
    if (!askyesno(question))
        return;
    m_sunny = !m_sunny;
    Q_EMIT changed();
}

void MainState::bellClick()
{
    if (m_locked)
        return;
    const QString question = m_bellsRunning
                                 ? QStringLiteral("您确认要暂停打铃系统，确认后将不会自动打铃？")
                                 : QStringLiteral("您确定要运行打铃系统？");
    if (!askyesno(question))
        return;
    m_bellsRunning = !m_bellsRunning;
    Q_EMIT changed();
    // The pause or resume signal follows changed(), so listeners see the new flag when they handle
    // it.
    if (m_bellsRunning)
        Q_EMIT bellsResumed();
    else
        Q_EMIT bellsPaused();
    // The new bell state is saved at once, so it survives a crash before exit; a refused write is
    // reported by IniFile and otherwise ignored here.
    IniFile ini(IniFile::settingsPath());
    ini.writeBool(System, QStringLiteral("Runplaymp3"), m_bellsRunning);
}

bool MainState::writeWindowState()
{
    IniFile ini(IniFile::settingsPath());
    // One writeValues call replaces the file once for all five keys.
    return ini.writeValues(System, windowStateValues());
}

QList<QPair<QString, QString>> MainState::windowStateValues() const
{
    return {
        {QStringLiteral("ActivePageIndex"), QString::number(m_activePageIndex)},
        {QStringLiteral("Scheduling"), QString::number(m_selectedIndex)},
        {QStringLiteral("Weather"), QString::number(m_sunny ? 1 : 0)},
        {QStringLiteral("Runplaymp3"), QString::number(m_bellsRunning ? 1 : 0)},
        {QStringLiteral("Play_Voice"), QString::number(m_playVoice)},
    };
}

bool MainState::exitClick(const PasswordCheck& askPassword)
{
    // Without the password nothing is written and the program keeps running.
    if (!askPassword())
        return false;
    // A refused write has been reported; the user asked to leave and leaving
    // loses nothing but the window's remembered state.
    writeWindowState();
    return true;
}
