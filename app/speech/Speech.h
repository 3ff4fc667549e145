#pragma once

#include <memory>

class MainState;
class Player;
class PlayerSpeechOutput;
class EspeakVoice;
class SpeechEngine;
class TextReader;

// Text reading as the main window has it: its speech object on espeak-ng,
// heard through the player, and the reader behind readtext, connected to the
// player's timed text entries.
class Speech {
  public:
    Speech(Player& player, MainState& state);
    ~Speech();

    TextReader& reader() { return *m_reader; }
    // A speech object of its own (the reading dialog's), heard through the
    // same player; a text it speaks ends when another sound takes the output.
    std::unique_ptr<SpeechEngine> makeVoice();

  private:
    Player& m_player;
    std::unique_ptr<PlayerSpeechOutput> m_output;
    std::unique_ptr<EspeakVoice> m_voice;
    std::unique_ptr<TextReader> m_reader;
};
