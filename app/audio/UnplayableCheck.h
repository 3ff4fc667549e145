#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

class AudioEngine;
class Player;

// The check for sound files that the audio engine cannot open: every MP3 and
// WAV file of a folder is opened as a stream and released again. The files
// are tried on a thread of its own, so the dialog stays responsive and shows
// which file is being tried; the results arrive through the event loop.
//
// The engine must allow streams to be made and released from another thread.
class UnplayableCheck : public QObject {
    Q_OBJECT
  public:
    UnplayableCheck(AudioEngine& engine, Player* player, QObject* parent = nullptr);
    ~UnplayableCheck() override;

    // The folder's files whose names end in .mp3 or .wav (any case), in name
    // order: what the dialog's file list shows.
    static QStringList soundfiles(const QString& folder);
    // The result line for a check that found `unplayable` files or none.
    static QString resultText(bool unplayable);

    bool running() const { return m_running; }
    // Tries `names` (file names in `folder`). Silences the player first, as a
    // check always has. Does nothing for an empty list or while a check runs.
    void start(const QString& folder, const QStringList& names);

  Q_SIGNALS:
    void testing(const QString& path);
    void unplayable(const QString& path);
    void finished(const QStringList& unplayable);

  private:
    void run(QStringList paths);

    AudioEngine& m_engine;
    Player* m_player;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
