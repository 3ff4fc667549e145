#include "SystemVolume.h"

#include "PulseConnection.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"

#include <algorithm>
#include <cmath>
#include <pulse/volume.h>

namespace {
const QString kDefaultSink = QStringLiteral("@DEFAULT_SINK@");
const QString kDefaultSource = QStringLiteral("@DEFAULT_SOURCE@");
} // namespace

int SystemVolume::levelFor(int voice) {
    const int v = std::clamp(voice, 0, 100);
    return v * 254 / 100; // v × 2.54 without the rounding error of a double
}

void SystemVolume::getvoice() {
    const IniFile ini(IniFile::settingsPath());
    setlevel(levelFor(ini.readInteger(QStringLiteral("System"), QStringLiteral("Voice"), 90)));
}

bool SystemVolume::setlevel(int level) {
    // The level goes to each 16-bit channel as level × 256 (of 0xFFFF), the
    // same fraction of the sink's 100 % as it was of the wave output's range.
    const double fraction = std::clamp(level, 0, 254) * 256.0 / 65535.0;
    const unsigned volume = unsigned(std::lround(fraction * PA_VOLUME_NORM));
    PulseConnection pulse;
    const int channels = pulse.sinkChannels(kDefaultSink);
    return channels > 0 && pulse.setSinkVolume(kDefaultSink, channels, volume);
}

int SystemVolume::SetVolumeMute(int linekind, int value) {
    const bool source = linekind == Microphone;
    if (linekind != Speakers && linekind != WaveOut && !source)
        return 1; // no such line
    PulseConnection pulse;
    if (!pulse.connected())
        return 2; // no mixer: nothing changes, nothing is shown
    const int channels =
        source ? pulse.sourceChannels(kDefaultSource) : pulse.sinkChannels(kDefaultSink);
    if (channels <= 0)
        return 3; // the line was not found
    const bool ok = source ? pulse.setSourceMute(kDefaultSource, value != 0)
                           : pulse.setSinkMute(kDefaultSink, value != 0);
    if (!ok) {
        showinfo(QStringLiteral("SetControlDetails Error"));
        return 4;
    }
    return 0;
}
