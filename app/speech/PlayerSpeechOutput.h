#pragma once

#include "SpeechOutput.h"
#include "audio/AudioEngine.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class Player;

// Speech heard through the player like a bell: each text becomes a WAV file
// in a private folder and plays as the player's current channel, so that the
// stop action, the volume slider and the visualisers act on it as on any
// stream. The speaking thread waits; the player is used only on the
// user-interface thread, which watches the stream until it has played out.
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

  private:
    struct Text {
        QString file;
        std::mutex mutex;
        std::condition_variable cv;
        bool cancelled = false;
        bool done = false;
        bool heard = false;
        // User-interface thread only:
        StreamHandle stream = 0;
        qint64 position = 0; // bytes played when last looked at
    };
    using TextPtr = std::shared_ptr<Text>;

    void begin(const TextPtr& text);
    void watch();
    void finish(const TextPtr& text, bool heard);
    bool allowed() const { return !m_allowed || m_allowed(); }

    Player& m_player;
    const bool m_resume;
    std::function<bool()> m_allowed;
    QTemporaryDir m_dir;
    std::atomic<quint64> m_count{0};
    QTimer m_watch;
    TextPtr m_active; // user-interface thread: the text now on the output
    std::mutex m_mutex;
    TextPtr m_current; // the text a speaking thread waits for
};
