/*
 * Parses an entry's volume text, clamping numbers to 0-100 and defaulting to 100.
 */
#include "PlayEntry.h"

#include <algorithm>

int entryvolume(const QString& voice) {
    bool ok = false;
    const int v = voice.trimmed().toInt(&ok);
    return ok ? std::clamp(v, 0, 100) : 100;
}
