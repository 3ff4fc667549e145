/*
 * Builds the main window's speech chain: a resuming player output, an espeak voice on it, and the
 * text reader on that voice. makeVoice() hands out further voices whose own output does not
 * resume.
 */
#include "Speech.h"

#include "EspeakVoice.h"
#include "PlayerSpeechOutput.h"
#include "TextReader.h"
#include "audio/Player.h"

namespace {

// An espeak-ng speech object with an output of its own.
class OwnVoice final : public SpeechEngine {
  public:
    // m_output is declared before m_voice, so it is built first and outlives the voice that holds
    // a reference to it.
    explicit OwnVoice(Player& player) : m_output(player, false), m_voice(m_output) {}
    ~OwnVoice() override { m_voice.silence(); }

    QString startError() override { return m_voice.startError(); }
    QStringList voices() override { return m_voice.voices(); }
    bool setVoice(int index) override { return m_voice.setVoice(index); }
    void setRate(int rate) override { m_voice.setRate(rate); }
    void setVolume(int volume) override { m_voice.setVolume(volume); }
    bool speak(const QString& text) override { return m_voice.speak(text); }
    void silence() override { m_voice.silence(); }
    void endOfReading() override { m_voice.endOfReading(); }

  private:
    PlayerSpeechOutput m_output;
    EspeakVoice m_voice;
};

} // namespace

Speech::Speech(Player& player, MainState& state)
    : m_player(player), m_output(std::make_unique<PlayerSpeechOutput>(player, true)),
      m_voice(std::make_unique<EspeakVoice>(*m_output)) {
    // A reading that has been stopped puts nothing more on the output.
    m_output->setAllowed([&player] { return !player.speechstop(); });
    // The reader comes last because it needs the voice, which in turn needs the output.
    m_reader = std::make_unique<TextReader>(player, state, *m_voice);
}

Speech::~Speech() {
    // Defined here, where the types held by the unique_ptr members are complete, as their deleters
    // require.
    m_reader.reset();
}

std::unique_ptr<SpeechEngine> Speech::makeVoice() {
    // Each call makes a new output on which no allowed check is set.
    return std::make_unique<OwnVoice>(m_player);
}
