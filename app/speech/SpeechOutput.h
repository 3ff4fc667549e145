#pragma once

#include <QByteArray>
#include <functional>

// Where synthesised speech is heard. play() is called on a thread that may
// wait: it returns once the sound has been played (true) or was cut off
// (false). cancel() cuts off the sound being played, from any thread; end()
// says no more sound follows for a while.
class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;

    // `pcm`: 16-bit mono samples at `rate`. `wanted` is asked just before the
    // sound starts: false (the speech was silenced meanwhile) plays nothing.
    virtual bool play(const QByteArray& pcm, int rate, const std::function<bool()>& wanted) = 0;
    virtual void cancel() = 0;
    // The speaking is over for now (a reading has ended): what was played
    // finishes and the output lets go. Any thread.
    virtual void end() {}
};
