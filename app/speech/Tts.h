#pragma once

#include <QString>
#include <QThread>
#include <functional>

class SpeechEngine;

// The reading thread: speaks a text piece by piece (see SentenceCutter),
// each piece heard before the next is taken, until the text is used up or
// `stopped` says so; a stop is seen between pieces. `ended` runs on the
// thread when the reading ends, whatever the way.
class Tts final : public QThread {
  public:
    Tts(QString text, SpeechEngine& voice, std::function<bool()> stopped,
        std::function<void()> ended);

  protected:
    void run() override;

  private:
    QString m_text;
    SpeechEngine& m_voice;
    std::function<bool()> m_stopped;
    std::function<void()> m_ended;
};
