/*
 * Reads and writes the program's system settings in the settings file: the startup volume and the
 * start-hidden flag with the autostart entry. The volume is clamped to 0–100, with 90 when it is
 * missing. Each save shows its success message only after every write succeeded.
 */
#include "SystemSettings.h"

#include "Autostart.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"

#include <QtGlobal>

int SystemSettings::initialVolume() {
    const IniFile ini(IniFile::settingsPath());
    return qBound(0, ini.readInteger(QStringLiteral("System"), QStringLiteral("Voice"), 90), 100);
}

bool SystemSettings::saveVolume(int position) {
    IniFile ini(IniFile::settingsPath());
    if (!ini.writeInteger(QStringLiteral("System"), QStringLiteral("Voice"), position))
        return false;
    showinfo(QStringLiteral("保存成功!"));
    return true;
}

bool SystemSettings::startHidden() {
    const IniFile ini(IniFile::settingsPath());
    return ini.readBool(QStringLiteral("system"), QStringLiteral("window"), false);
}

bool SystemSettings::saveAutorun(bool run, bool startHidden, const QString& program,
                                 const PasswordCheck& askPassword) {
    if (!askPassword())
        return false;
    IniFile ini(IniFile::settingsPath());
    // The flag is written before the autostart entry, so a refused autostart still leaves the new
    // flag in the file.
    if (!ini.writeBool(QStringLiteral("system"), QStringLiteral("window"), startHidden))
        return false;
    if (!Autostart::set(run, program))
        return false;
    showinfo(QStringLiteral("保存成功!"));
    return true;
}
