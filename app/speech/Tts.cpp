#include "Tts.h"

#include "SentenceCutter.h"
#include "SpeechEngine.h"

Tts::Tts(QString text, SpeechEngine& voice, std::function<bool()> stopped,
         std::function<void()> ended)
    : m_text(std::move(text)), m_voice(voice), m_stopped(std::move(stopped)),
      m_ended(std::move(ended)) {}

void Tts::run() {
    SentenceCutter cutter(std::move(m_text));
    QString sentence;
    while (!m_stopped() && cutter.next(&sentence)) {
        if (m_stopped())
            break;
        if (!SentenceCutter::blank(sentence))
            m_voice.speak(sentence);
    }
    m_ended();
}
