/*
 * Reads and writes the Speaker section of the settings file, and turns a saved voice description
 * back into an index into the voice list.
 */
#include "SpeakerSettings.h"

#include "base/IniFile.h"

namespace {
const QString Section = QStringLiteral("Speaker");
}

SpeakerSettings SpeakerSettings::load() {
    const IniFile ini(IniFile::settingsPath());
    SpeakerSettings s;
    s.speaker = ini.readString(Section, QStringLiteral("Speaker"), QString());
    s.rate = ini.readInteger(Section, QStringLiteral("Rate"), 0);
    // Missing keys fall back to the same values as the struct's own defaults.
    s.volume = ini.readInteger(Section, QStringLiteral("Volume"), 95);
    return s;
}

bool SpeakerSettings::save() const {
    IniFile ini(IniFile::settingsPath());
    return ini.writeValues(Section, {{QStringLiteral("Speaker"), speaker},
                                     {QStringLiteral("Rate"), QString::number(rate)},
                                     {QStringLiteral("Volume"), QString::number(volume)}});
}

int SpeakerSettings::voiceIndex(const QStringList& voices, const QString& description) {
    if (voices.isEmpty())
        return -1;
    // indexOf gives -1 for an unknown description, and max turns that into 0, the first voice.
    return std::max<int>(0, int(voices.indexOf(description)));
}
