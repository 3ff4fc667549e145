#pragma once

#include <QObject>
#include <QString>
#include <memory>

class MainState;
class Player;
class SpeechEngine;
class Tts;

// readtext of the main window: reads a text file aloud on the reading thread
// through the main window's speech object, for a timed entry (the player's
// readtextRequested) and for the auditions. The voice and rate are the
// reading dialog's choice; the volume is the caller's.
class TextReader : public QObject {
    Q_OBJECT
  public:
    TextReader(Player& player, MainState& state, SpeechEngine& voice, QObject* parent = nullptr);
    ~TextReader() override;

    void readtext(const QString& path, bool manual, int volume);

    // The reading dialog's voice (index in its list) and rate slider. Until
    // the dialog gives them, the voice is the one named by Speaker in the
    // settings (the first voice when none has that name) and the rate is Rate.
    void setChoice(int voice, int rate);
    int voiceIndex();
    int rate() const { return m_rate; }

    // A reading thread is running.
    bool reading() const;
    // Tells a running reading to stop and waits for it to end.
    void stop();
    // Waits for a running reading to end by itself.
    void wait();

  private:
    Player& m_player;
    MainState& m_state;
    SpeechEngine& m_voice;
    QString m_speaker; // whose index is still to be found
    int m_voiceIndex = -1;
    int m_rate = 0;
    std::unique_ptr<Tts> m_thread;
};
