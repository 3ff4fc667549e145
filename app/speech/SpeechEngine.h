#pragma once

#include <QString>
#include <QStringList>

// A speech object: the installed voices, and one chosen voice, rate and
// volume with which it speaks one text at a time. Each object keeps its own
// choice; the main window reads with one, the reading dialog with another.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    // Empty when speech synthesis is available (it starts on first use),
    // otherwise what keeps it from starting.
    virtual QString startError() = 0;
    // The descriptions of the installed voices, in the synthesiser's order.
    virtual QStringList voices() = 0;
    // False, and the voice unchanged, for an index that no voice has.
    virtual bool setVoice(int index) = 0;
    // -10 (a third of the normal speed) to 15; 0 is normal.
    virtual void setRate(int rate) = 0;
    // 0 to 100 (full).
    virtual void setVolume(int volume) = 0;

    // Speaks the text and returns once it has been heard: true, or false when
    // it was silenced, taken off the output or could not be spoken.
    virtual bool speak(const QString& text) = 0;
    // Ends what is being spoken at once; any thread may call it. A speak()
    // that begins afterwards speaks again.
    virtual void silence() = 0;
    // A reading has ended: what it said plays out and the output lets go.
    virtual void endOfReading() {}
};
