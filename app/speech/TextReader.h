#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "TextFile.h"

class MainState;
class Player;
class SpeechEngine;
class Tts;

// readtext of the main window: reads a text file aloud on the reading thread
// through the main window's speech object, for a timed entry (the player's
// readtextRequested) and for the auditions. The voice and rate are the
// reading dialog's choice; the volume is the caller's. The caller's thread
// only looks at the file's first bytes: it is read and decoded on the reading
// thread, a piece at a time, so a long file holds up neither the caller nor
// the first sentence.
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

    // How the reading thread gets the text of a file: TextFile::open, or
    // what a test puts in its place. Called on the reading thread.
    using Opener =
        std::function<std::unique_ptr<TextSource>(const QString& path, TextFile::Result* result)>;
    void setOpener(Opener open) { m_open = std::move(open); }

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
    Opener m_open = &TextFile::open;
    std::unique_ptr<Tts> m_thread;
};
