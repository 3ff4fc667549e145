#pragma once

#include <QString>
#include <QStringList>

// Section Speaker of setinfo.ini: the chosen voice's description (not empty
// once speech has been set up), and the reading dialog's rate and volume.
struct SpeakerSettings {
    QString speaker;
    int rate = 0;
    int volume = 95;

    static SpeakerSettings load();
    // Writes Speaker, Rate and Volume; false when the file refused them.
    bool save() const;

    // The voice with that description; the first voice when none has it, -1
    // when there are no voices.
    static int voiceIndex(const QStringList& voices, const QString& description);
};
