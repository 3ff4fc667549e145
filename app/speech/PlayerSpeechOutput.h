#pragma once

#include "SpeechOutput.h"
#include "audio/AudioEngine.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>

class Player;

// Speech heard through the player like a bell: a reading's texts go one after
// another into one stream fed with their samples, the player's current
// channel, so that the stop action, the volume slider and the visualisers act
// on it as on any stream. The speaking thread waits; the player is used only
// on the user-interface thread, which watches each text until it has been
// heard. When the reading ends the stream plays out and stops.
//
// A stream that another start takes off the output ends the text, unless the
// output resumes: then the text waits until that sound has been released or
// has played out, and goes on from where it was cut (a timed reading keeps
// its announcement when a bell rings over it).
class PlayerSpeechOutput final : public QObject, public SpeechOutput {
    Q_OBJECT
  public:
    PlayerSpeechOutput(Player& player, bool resume, QObject* parent = nullptr);
    ~PlayerSpeechOutput() override;

    // Asked on the user-interface thread before a text starts or resumes:
    // false plays nothing more (the reading was stopped).
    void setAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }

    bool play(const QByteArray& pcm, int rate, const std::function<bool()>& wanted) override;
    void cancel() override;
    void end() override;

  private:
    struct Text {
        QByteArray pcm;
        int rate = 0;
        std::mutex mutex;
        std::condition_variable cv;
        bool cancelled = false;
        bool done = false;
        bool heard = false;
        // User-interface thread only:
        StreamHandle stream = 0;
        qint64 start = 0;  // output bytes of the stream before the text
        qint64 end = 0;    // and up to its end
        qint64 played = 0; // bytes of the text heard when last looked at
    };
    using TextPtr = std::shared_ptr<Text>;

    void begin(const TextPtr& text);
    // Puts the text on the reading's stream, opening one when there is none
    // on the output, and heard from its byte `from`.
    bool put(const TextPtr& text, qint64 from);
    void watch();
    void finish(const TextPtr& text, bool heard);
    void endStream();
    bool allowed() const { return !m_allowed || m_allowed(); }
    bool cancelled(const TextPtr& text);

    Player& m_player;
    const bool m_resume;
    std::function<bool()> m_allowed;
    QTimer m_watch;
    TextPtr m_active;          // user-interface thread: the text now on the output
    StreamHandle m_stream = 0; // user-interface thread: the reading's stream
    int m_rate = 0;
    bool m_ended = false; // its data has ended
    std::mutex m_mutex;
    TextPtr m_current; // the text a speaking thread waits for
};
