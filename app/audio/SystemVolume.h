#pragma once

// The system's output volume and mute, so that a bell is heard even when
// somebody turned the computer down or muted it. On this platform the output
// is the sound server's default sink (PulseAudio, or PipeWire's pulse
// server). Without a server nothing happens and nothing is shown.
class SystemVolume {
  public:
    // Line kinds of SetVolumeMute.
    enum LineKind { Speakers = 0, Microphone = 1, WaveOut = 2, Synthesizer = 3 };

    // Applies the initial system volume, setting `Voice` of section System
    // (default 90, above 100 counts as 100), to both channels of the output.
    static void getvoice();
    // Sets the output to `level` (0-254, as getvoice computes it from the
    // setting) of full scale. False when there is no server or no answer.
    static bool setlevel(int level);
    // The level for a `Voice` setting: v × 2.54 truncated, v at most 100.
    static int levelFor(int voice);

    // Sets the mute switch of one line: `value` 0 unmutes, 1 mutes. The
    // speakers and the wave output are the default sink, the microphone the
    // default source; there is no synthesizer line. Returns 0 on success.
    static int SetVolumeMute(int linekind, int value);
};
