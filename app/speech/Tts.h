#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class SpeechEngine;
class TextSource;

// The reading thread: speaks a text piece by piece (see SentenceCutter),
// each piece heard before the next is taken, until the text is used up or
// `stopped` says so; a stop is seen between pieces. `ended` runs on the
// thread when the reading ends, whatever the way.
class Tts final : public QThread {
  public:
    // Gives the text on the reading thread (a file is read there, a piece
    // at a time); nullptr: there is nothing to read.
    using Opener = std::function<std::unique_ptr<TextSource>()>;

    Tts(QString text, SpeechEngine& voice, std::function<bool()> stopped,
        std::function<void()> ended);
    Tts(Opener open, SpeechEngine& voice, std::function<bool()> stopped,
        std::function<void()> ended);

  protected:
    void run() override;

  private:
    Opener m_open;
    SpeechEngine& m_voice;
    std::function<bool()> m_stopped;
    std::function<void()> m_ended;
};
