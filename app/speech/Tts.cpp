/*
 * Runs a reading on its own thread. run() takes a source from the opener, cuts it into sentences
 * and has the engine speak each non-blank one, checking the stop test before each sentence is
 * taken and again before it is spoken.
 */
#include "Tts.h"

#include "SentenceCutter.h"
#include "SpeechEngine.h"
#include "TextFile.h"

Tts::Tts(QString text, SpeechEngine& voice, std::function<bool()> stopped,
         std::function<void()> ended)
    : Tts(
          [text = std::move(text)]() mutable -> std::unique_ptr<TextSource> {
              // A fixed string becomes a one-piece source, so both constructors share run().
              return std::make_unique<StringSource>(std::move(text));
          },
          voice, std::move(stopped), std::move(ended)) {}

Tts::Tts(Opener open, SpeechEngine& voice, std::function<bool()> stopped,
         std::function<void()> ended)
    : m_open(std::move(open)), m_voice(voice), m_stopped(std::move(stopped)),
      m_ended(std::move(ended)) {}

void Tts::run() {
    // A null source means nothing is spoken, but endOfReading() and m_ended still run.
    if (std::unique_ptr<TextSource> source = m_open()) {
        SentenceCutter cutter(std::move(source));
        QString sentence;
        while (!m_stopped() && cutter.next(&sentence)) {
            // Taking a sentence may read from the file, so a stop that came meanwhile is checked
            // again here.
            if (m_stopped())
                break;
            if (!SentenceCutter::blank(sentence))
                m_voice.speak(sentence);
        }
    }
    m_voice.endOfReading();
    m_ended();
}
